#include "TfrmMain.h"

#include "AppInfo.h"
#include "LoginWindows.h"
#include "admin/Session.h"
#include "ui/Dialogs.h"

#include <QTimer>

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

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Showing the window again after the lock window does nothing.
    if (m_loginStarted || session().returnFromLock)
        return;
    m_loginStarted = true;
    // Let the window appear before the login asks for the operator.
    QTimer::singleShot(0, this, &TfrmMain::runLogin);
}

void TfrmMain::runLogin()
{
    TfrmLogin login(this);
    runModal(&login);
    if (session().loginSucceeded)
        emit loggedIn();
}

} // namespace qh
