#include "TfrmMain.h"

#include "AppInfo.h"

namespace qh {

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(applicationTitle());
    setMinimumSize(800, 600);
}

void TfrmMain::bringToFront()
{
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}

} // namespace qh
