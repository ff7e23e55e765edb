#pragma once

#include "ui/ModalWindow.h"

class QAction;

namespace qh {

class DM_Data;

class ListModel;
class PersonForm;

// "人事档案信息录入": registers new employees one after another into the
// personnel list of the main window; each save proposes the next number.
class TfrmAddInfo : public ModalWindow {
    Q_OBJECT
public:
    TfrmAddInfo(DM_Data &data, QWidget *parent = nullptr);

    PersonForm *form() const { return m_form; }
    // Checks and inserts the record; on success the next blank record is shown.
    void save();

signals:
    // A new employee was saved (the head count changed).
    void personSaved();

private:
    DM_Data &m_data;
    ListModel &m_personnel; // the main grid's list
    PersonForm *m_form;
};

} // namespace qh
