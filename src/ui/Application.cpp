#include "Application.h"

#include "Msg.h"
#include "data/DbError.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>

#include <new>

namespace qh {

namespace {

QString failureText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("内存不足，操作没有完成。");
    return QString::fromLocal8Bit(e.what());
}

// An Alt+letter that no shortcut of the window took would otherwise be typed
// into the focused box as a plain letter: a mistyped "保存(&S)" must never
// change a number or a name. (AltGr characters carry no Alt modifier here.)
bool isUnclaimedAltLetter(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier) || key->text().isEmpty() ||
        !key->text().at(0).isPrint())
        return false;
    return qobject_cast<QLineEdit *>(receiver) || qobject_cast<QTextEdit *>(receiver) ||
           qobject_cast<QPlainTextEdit *>(receiver) || qobject_cast<QAbstractSpinBox *>(receiver) ||
           qobject_cast<QComboBox *>(receiver);
}

} // namespace

bool reportFailures(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        Msg::error(failureText(e));
    }
    return false;
}

QList<QTranslator *> loadChineseTranslations()
{
    // The program speaks Chinese only: month and day names in the calendars,
    // sizes and dates in the file dialogs follow, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QList<QTranslator *> installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtmultimedia"}) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(QLatin1String(catalogue) + QStringLiteral("_zh_CN"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed << translator;
        } else {
            delete translator;
        }
    }
    return installed;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    if (isUnclaimedAltLetter(receiver, event))
        return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Msg::error(failureText(e));
    }
    return false;
}

} // namespace qh
