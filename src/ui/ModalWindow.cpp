#include "ModalWindow.h"

#include "data/ListModel.h"

namespace qh {

ModalWindow::ModalWindow(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

ModalWindow::~ModalWindow()
{
    // The window's own part is gone by now: what closing the lists signals
    // must not reach its slots (its child widgets, still whole, hear it).
    for (ListModel *list : std::as_const(m_lists))
        QObject::disconnect(list, nullptr, this, nullptr);
    releaseLists();
}

void ModalWindow::releaseOnClose(ListModel &list)
{
    if (!m_lists.contains(&list))
        m_lists.append(&list);
}

void ModalWindow::done(int result)
{
    if (!m_closed) {
        // Set before onClosing(), so a done() called from inside it does not run the hook again.
        m_closed = true;
        onClosing();
        releaseLists();
    }
    QDialog::done(result);
}

void ModalWindow::releaseLists()
{
    for (ListModel *list : std::as_const(m_lists)) {
        if (list->isOpen())
            list->close();
        list->setFillsInSlices(false); // the next window sharing it chooses again
    }
    m_lists.clear();
}

} // namespace qh
