/*
 * Builds the small form for a document's kind, title and expiry date and checks it when 确定 is
 * pressed. The constructor fills the boxes from the start values and adapts the title box to the
 * purpose. accept() reads the boxes back, stops at the first one that fails and puts the cursor
 * there. Once the checks pass it stores the values and closes the window, so until then details()
 * still returns the start values.
 */
#include "TfrmDocumentDetails.h"

#include "data/Values.h"
#include "ui/Msg.h"
#include "ui/OptionalDateBox.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

TfrmDocumentDetails::TfrmDocumentDetails(const QStringList &kinds, Purpose purpose, const documents::Details &start,
                                         QWidget *parent)
    : QDialog(parent), m_purpose(purpose), m_details(start)
{
    setObjectName(QStringLiteral("frmDocumentDetails"));
    setWindowTitle(purpose == Purpose::Change ? QStringLiteral("修改附件") : QStringLiteral("添加附件"));

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("KindBox"));
    m_kind->addItems(kinds);
    // A kind renamed or removed since keeps its text until another is chosen.
    if (!start.kind.isEmpty() && !kinds.contains(start.kind))
        m_kind->addItem(start.kind);
    if (!start.kind.isEmpty())
        m_kind->setCurrentText(start.kind);
    m_title = new QLineEdit(start.title, this);
    m_title->setObjectName(QStringLiteral("TitleEdit"));
    m_title->setMaxLength(100);
    // One title cannot serve several files, so the box is emptied and locked; accept() skips its
    // title check for this purpose and stores an empty title.
    if (purpose == Purpose::AddSeveral) {
        m_title->clear();
        m_title->setPlaceholderText(QStringLiteral("按各文件的名称"));
        m_title->setEnabled(false);
    }
    m_expiry = new OptionalDateBox(this);
    m_expiry->setObjectName(QStringLiteral("ExpiryDate"));
    m_expiry->setText(values::dateText(start.expiry));
    m_expiry->setToolTip(QStringLiteral("没有有效期的证件留空"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("类　别："), m_kind);
    form->addRow(QStringLiteral("标　题："), m_title);
    form->addRow(QStringLiteral("到期日期："), m_expiry);
    auto *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    ok->setDefault(true);
    // QDialog::accept is virtual, so the click runs the checks in accept() below before the window
    // can close.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({ok, cancel}));
    m_title->setMinimumWidth(280);
    setTabOrder(m_kind, m_title);
    setTabOrder(m_title, m_expiry);
    setTabOrder(m_expiry, ok);
    setTabOrder(ok, cancel);
}

void TfrmDocumentDetails::accept()
{
    const QString kind = m_kind->currentText().trimmed();
    // The box takes no typed text and selects its first entry by itself, so this catches an empty
    // list of kinds or a blank entry.
    if (kind.isEmpty()) {
        Msg::warning(QStringLiteral("请选择附件的类别！"), QStringLiteral("提醒"), this);
        m_kind->setFocus();
        return;
    }
    const QString title = m_title->text().trimmed();
    if (m_purpose != Purpose::AddSeveral && title.isEmpty()) {
        Msg::warning(QStringLiteral("请输入附件的标题！"), QStringLiteral("提醒"), this);
        m_title->setFocus();
        return;
    }
    // An empty box leaves this a null date, meaning no expiry; text that does not parse keeps the
    // window open instead of being taken as none.
    QDate expiry;
    if (const QString typed = m_expiry->text().trimmed(); !typed.isEmpty()) {
        expiry = values::parseDate(typed);
        if (!expiry.isValid()) {
            Msg::warning(QStringLiteral("请输入正确的日期格式！如：2008-08-08"), QStringLiteral("提醒"), this);
            m_expiry->setFocus();
            return;
        }
    }
    m_details = {kind, title, expiry};
    QDialog::accept();
}

} // namespace qh
