#pragma once

#include <QMainWindow>

namespace qh {

// The main frame window of the archive. Its first show runs the login.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // Brings the window forward when a second start asks for it.
    void bringToFront();

signals:
    // The operator logged in; the window's content is loaded after this.
    void loggedIn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runLogin();

    bool m_loginStarted = false;
};

} // namespace qh
