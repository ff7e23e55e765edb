#pragma once

#include <QMainWindow>

namespace qh {

// The main frame window of the archive.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // Brings the window forward when a second start asks for it.
    void bringToFront();
};

} // namespace qh
