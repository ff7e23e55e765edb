#include "app/AppIcons.h"
#include "app/AppInfo.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/TfrmMain.h"
#include "data/AppPaths.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qh::Application app(argc, argv);

    qh::SingleInstance instance(qh::SingleInstance::lockNameFor(QCoreApplication::applicationFilePath()));
    if (!instance.acquire())
        return 0;

    QApplication::setApplicationName(qh::applicationTitle());
    qh::applyApplicationFont();
    qh::loadChineseTranslations();
    qh::initialiseIconTheme();

    const std::unique_ptr<qh::DM_Data> data = qh::createDataModule(qh::paths::appDir());
    if (!data || qh::App::endRequested())
        return 1;

    qh::TfrmMain mainWindow(*data);
    QObject::connect(&instance, &qh::SingleInstance::raiseRequested, &mainWindow, &qh::TfrmMain::bringToFront);
    mainWindow.showMaximized();
    return QApplication::exec();
}
