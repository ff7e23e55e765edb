#include "Application.h"

#include "Msg.h"
#include "data/DbError.h"

#include <QLibraryInfo>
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
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Msg::error(failureText(e));
    }
    return false;
}

} // namespace qh
