/*
 * Answers the version and help options on the console, and otherwise starts the window program and
 * runs it until it ends. The instance lock is taken before the data folder is prepared, and that
 * folder must be set before the data module is created. An answered option or a second start
 * returns 0, a failed preparation 1.
 */
#include "app/AppIcons.h"
#include "app/AppInfo.h"
#include "app/HelpKey.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/TfrmMain.h"
#include "data/AppPaths.h"
#include "data/ProcessGuard.h"
#include "history/HistoryRules.h"
#include "ui/ArchiveBusyWait.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Comes before everything else, so it is already in force when archive data first enters
    // memory.
    qh::forbidCoreDumps();
    // Answered without a display and without touching the data folder.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::printf("qinghe %s\n", QH_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("用法：qinghe\n"
                    "青禾人事档案管理系统的窗口程序：启动后先登录（第一次使用时操作员“管理员”，口令 888，请登录后立即修改）。\n"
                    "档案保存在 ~/.local/share/qinghe/（或环境变量 QINGHE_DATA_DIR 指定的文件夹）；在程序中按 F1 打开使用说明。\n"
                    "命令行操作见 qinghe-cli help。\n"
                    "  --version   显示版本\n"
                    "  --help      显示本说明\n");
        return 0;
    }
    qh::Application app(argc, argv);

    // The path can only be asked for once the application object exists, hence the order of these
    // two lines.
    qh::SingleInstance instance(qh::SingleInstance::lockNameFor(QCoreApplication::applicationFilePath()));
    if (!instance.acquire())
        return 0;

    QApplication::setApplicationName(qh::applicationTitle());
    QGuiApplication::setDesktopFileName(QStringLiteral("qinghe"));
    QApplication::setWindowIcon(QIcon(qh::paths::inDeliveredDir(QStringLiteral("qinghe.png"))));
    qh::applyApplicationFont();
    qh::loadChineseTranslations();
    qh::initialiseIconTheme();
    qh::HelpKey::install();
    qh::installArchiveBusyWait();

    // An installed copy keeps each user's archive in the user's own data folder.
    QString folderError;
    const QString dataFolder = qh::paths::prepareDataFolder(qh::paths::programDir(), &folderError);
    // An empty folder name is the failure signal, and the reason is in folderError.
    if (dataFolder.isEmpty()) {
        qh::Msg::error(folderError);
        return 1;
    }
    qh::paths::setDataFolder(dataFolder);
    qh::installHistoryCaptions();
    const std::unique_ptr<qh::DM_Data> data = qh::createDataModule(qh::paths::appDir());
    if (!data || qh::App::endRequested())
        return 1;

    // Declared after data and so destroyed before it, which keeps the window's reference valid to
    // the end.
    qh::TfrmMain mainWindow(*data);
    QObject::connect(&instance, &qh::SingleInstance::raiseRequested, &mainWindow, &qh::TfrmMain::bringToFront);
    mainWindow.showMaximized();
    return QApplication::exec();
}
