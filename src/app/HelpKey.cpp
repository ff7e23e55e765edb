#include "HelpKey.h"

#include "TfrmHelp.h"

#include "data/AppPaths.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

namespace qh {

namespace {

QString manualFile()
{
    return paths::inDeliveredDir(QStringLiteral("help/index.html"));
}

// The ids of the manual's sections, read from the file each time (it is small).
QSet<QString> manualSections()
{
    QFile file(manualFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    QSet<QString> ids;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = id.globalMatch(text); it.hasNext();)
        ids.insert(it.next().captured(1));
    return ids;
}

} // namespace

void openManual(const QString &section)
{
    const QString file = manualFile();
    if (!QFileInfo::exists(file)) {
        Msg::error(QStringLiteral("找不到帮助文件“%1”，重新安装软件可能会解决问题。").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // The program's own window: a desktop browser may drop the section of a file address.
    TfrmHelp::showManual(file, section);
}

QString manualSectionOf(QWidget *window)
{
    const QSet<QString> sections = manualSections();
    // A window without a section of its own (an entry form, say) shows the
    // section of the window that opened it.
    for (QWidget *top = window ? window->window() : nullptr; top;
         top = top->parentWidget() ? top->parentWidget()->window() : nullptr) {
        if (sections.contains(top->objectName()))
            return top->objectName();
    }
    return QString();
}

void HelpKey::install()
{
    static HelpKey key;
    qApp->installEventFilter(&key);
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    QWidget *window = widget->window();
    // The main window's F1 is its menu command 使用说明.
    if (window->objectName() == QLatin1String("frmMain"))
        return false;
    openManual(manualSectionOf(window));
    return true;
}

} // namespace qh
