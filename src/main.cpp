/*
 * Starts the program: it takes the single-instance lock, dresses the application, settles the data
 * folder, opens the data module and hands it to the main window. The order matters, since the data
 * folder is set before the data module is created. A second start ends with 0 when the lock is not
 * acquired, a failed start with 1.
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

int main(int argc, char *argv[])
{
    qh::forbidCoreDumps();
    qh::Application app(argc, argv);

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
    // An empty result means failure, with the reason in folderError.
    if (dataFolder.isEmpty()) {
        qh::Msg::error(folderError);
        return 1;
    }
    qh::paths::setDataFolder(dataFolder);
    qh::installHistoryCaptions();
    const std::unique_ptr<qh::DM_Data> data = qh::createDataModule(qh::paths::appDir());
    if (!data || qh::App::endRequested())
        return 1;

    // Declared after the data module it refers to, so the window is destroyed first.
    qh::TfrmMain mainWindow(*data);
    QObject::connect(&instance, &qh::SingleInstance::raiseRequested, &mainWindow, &qh::TfrmMain::bringToFront);
    mainWindow.showMaximized();
    return QApplication::exec();
}
