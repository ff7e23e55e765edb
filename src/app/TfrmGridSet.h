#pragma once

#include "ui/ModalWindow.h"

class QListWidget;

namespace qh {

class DM_Data;

// "档案资料表格显示设置": moves personnel fields between the shown and the
// not-shown list of the main grid; the change applies at the next start.
class TfrmGridSet : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmGridSet(DM_Data &data, QWidget *parent = nullptr);

    QListWidget *shownList() const { return m_shown; }
    QListWidget *hiddenList() const { return m_hidden; }

    void moveToHidden();
    void moveToShown();
    void tickAll(bool ticked);

private:
    void okClicked();

    QListWidget *m_shown;
    QListWidget *m_hidden;
    DM_Data &m_data;
};

} // namespace qh
