// qinghe-cli: the archive's headless operations for scripts.

#include "cli/CliCommands.h"
#include "data/AppPaths.h"
#include "data/OutputFile.h"
#include "data/ProcessGuard.h"

#include <QGuiApplication>
#include <csignal>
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

// Ctrl+C, a kill or a closed terminal: no hidden partial file stays behind,
// and a password prompt gives the terminal its echo back.
void endOnSignal(int signal)
{
    qh::OutputFile::removeUnfinishedNow();
    qh::cli::restoreTerminalNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char **argv)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, endOnSignal);
    qh::forbidCoreDumps();
    g_nextHandler = qInstallMessageHandler(quietAboutTheRuntimeFolder);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream in(stdin), out(stdout), err(stderr);
    qh::cli::CliContext context;
    context.in = &in;
    context.out = &out;
    context.err = &err;
    context.interactive = isatty(STDIN_FILENO) != 0;
    context.progressShown = isatty(STDERR_FILENO) != 0;
    // Made on demand: help, --version, idcard and lunar leave HOME alone.
    context.prepareAppDir = [](QString *error) {
        const QString dataFolder = qh::paths::prepareDataFolder(qh::paths::programDir(), error);
        if (!dataFolder.isEmpty())
            qh::paths::setDataFolder(dataFolder);
        return dataFolder.isEmpty() ? QString() : qh::paths::appDir();
    };
    const int status = qh::cli::runCli(app.arguments().mid(1), context);
    out.flush();
    err.flush();
    return status;
}
