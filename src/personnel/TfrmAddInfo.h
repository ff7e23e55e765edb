#pragma once

#include "ui/ModalWindow.h"

class QAction;

namespace qh {

class ListModel;
class PersonForm;

// "人事档案信息录入": registers new employees one after another into the
// personnel list of the main window; each save proposes the next number.
class TfrmAddInfo : public ModalWindow {
    Q_OBJECT
public:
    TfrmAddInfo(ListModel &personnel, QWidget *parent = nullptr);

    PersonForm *form() const { return m_form; }
    // Checks and inserts the record; on success the next blank record is shown.
    void save();

signals:
    // A new employee was saved (the head count changed).
    void personSaved();

private:
    ListModel &m_personnel;
    PersonForm *m_form;
};

} // namespace qh
