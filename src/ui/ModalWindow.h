#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

namespace qh {

class ListModel;

// A window opened by one command and destroyed when it closes: fixed border,
// close box only. Whatever way it closes, the shared lists it used are closed.
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalWindow(QWidget *parent = nullptr);
    ~ModalWindow() override;

    // The list is closed when this window closes.
    void releaseOnClose(ListModel &list);

    void done(int result) override;

protected:
    // Runs once when the window closes, before the lists are released.
    virtual void onClosing() {}

private:
    void releaseLists();

    QList<ListModel *> m_lists;
    bool m_closed = false;
};

} // namespace qh
