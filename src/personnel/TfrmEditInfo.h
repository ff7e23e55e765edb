#pragma once

#include "data/RowWrites.h"

#include "report/ReportEngine.h"
#include "ui/ModalWindow.h"

namespace qh {

class DM_Data;

class ListModel;
class PersonForm;

// "人事档案信息修改": edits the current row of the main window's personnel
// list, steps through that list, and prints or designs the record card.
class TfrmEditInfo : public ModalWindow {
    Q_OBJECT
public:
    TfrmEditInfo(DM_Data &data, QWidget *parent = nullptr);

    PersonForm *form() const { return m_form; }
    // The number the shown row had when it was loaded.
    const QString &loadedNumber() const { return m_loadedNumber; }

    // 保存(&S): checks, renumbering of the referring tables and the row in one
    // transaction; closes the window on success.
    void save();
    enum class Move { First, Prior, Next, Last };
    void move(Move where);
    void previewCard();
    void designCard();
    // The card as last prepared for the preview.
    const ReportEngine &cardEngine() const { return m_engine; }

private:
    // The save without closing; false when refused or failed (the row is unchanged).
    bool saveRow();
    void showCurrentRow(bool opening);

    DM_Data &m_data;
    ListModel &m_personnel; // the main grid's list
    PersonForm *m_form;
    QString m_loadedNumber;
    // The row as it was read and as the form showed it: a save writes what
    // the operator changed, onto the row the operator saw.
    Record m_read;
    Record m_shown;
    ReportEngine m_engine;
};

} // namespace qh
