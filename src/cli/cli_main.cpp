// qinghe-cli: the archive's headless operations for scripts.

#include "cli/CliCommands.h"
#include "data/AppPaths.h"
#include "data/ProcessGuard.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

namespace {

QtMessageHandler g_nextHandler = nullptr;

// A job run from cron has no session runtime folder; Qt's remark about it
// would be mailed with every job although nothing is wrong.
void quietAboutTheRuntimeFolder(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qh::forbidCoreDumps();
    g_nextHandler = qInstallMessageHandler(quietAboutTheRuntimeFolder);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream in(stdin), out(stdout), err(stderr);
    QString folderError;
    const QString dataFolder = qh::paths::prepareDataFolder(qh::paths::programDir(), &folderError);
    if (dataFolder.isEmpty()) {
        err << folderError << "\n";
        return 1;
    }
    qh::paths::setDataFolder(dataFolder);
    qh::cli::CliContext context{qh::paths::appDir(), &in, &out, &err, isatty(STDIN_FILENO) != 0};
    const int status = qh::cli::runCli(app.arguments().mid(1), context);
    out.flush();
    err.flush();
    return status;
}
