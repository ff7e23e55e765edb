/*
 * Builds the about window entirely in its constructor: a picture strip on top, then the title, a
 * short description, the web link and the button that closes it. It keeps no state, and its
 * widgets belong to the window through their Qt parent.
 */
#include "TfrmAbout.h"

#include "AppInfo.h"
#include "PictureStrip.h"
#include "ui/Dialogs.h"
#include "ui/WidgetKit.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qh {

TfrmAbout::TfrmAbout(QWidget *parent) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    auto *name = new QLabel(applicationTitle(), this);
    name->setObjectName(QStringLiteral("NameLbl"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    name->setFont(bold);
    auto *text = new QLabel(QStringLiteral("单位人事档案的登记、查询、统计、变动与维护。\n全部数据保存在安装目录中加密的数据库文件内。"), this);
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(makerWebsite()), this);
    link->setObjectName(QStringLiteral("LinkLbl"));
    // This makes the link clickable, but the label does not open it by itself; it emits
    // linkActivated, and the lambda hands the address to openUrl.
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(link, &QLabel::linkActivated, this, [](const QString &url) { openUrl(QUrl(url)); });
    auto *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    // No margin at the sides or top lets the picture reach the edges; the inner layout brings the
    // margins for the rest.
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(new PictureStrip(this));
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(16, 6, 16, 0);
    inner->addWidget(name);
    inner->addWidget(text);
    inner->addWidget(link);
    inner->addWidget(ok, 0, Qt::AlignRight);
    layout->addLayout(inner);
}

} // namespace qh
