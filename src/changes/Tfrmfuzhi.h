#pragma once

#include "ChangeRules.h"
#include "ui/ModalWindow.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qh {

class DataGrid;
class DM_Data;
class ListModel;

// "员工复职": finds a resigned employee (exact number or name), offers the
// values at leaving for the return and brings the employee back. The window
// stays open for the next one.
class Tfrmfuzhi : public ModalWindow {
    Q_OBJECT
public:
    explicit Tfrmfuzhi(DM_Data &data, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // 全部(&A): every resigned employee, today's date, fresh lists.
    void showAll();
    // 查询(&S): exact number or name.
    void search();
    // Fills the entries from a row of the list (the highlighted one).
    void chooseRow(int row);
    // 确定(&O); false when nothing was saved.
    bool save();

signals:
    // The personnel list was read again: the head count changes.
    void personnelChanged();

private:
    void refillLists();
    void clearEntries();

    DM_Data &m_data;
    ListModel &m_list;
    DataGrid *m_grid;
    QLineEdit *m_searchText;
    QLineEdit *m_number;
    QLineEdit *m_name;
    QLineEdit *m_department;
    QComboBox *m_workType;
    QComboBox *m_technical;
    QComboBox *m_business;
    QDateEdit *m_date;
    QLineEdit *m_operator;
    QLineEdit *m_reason;
    // Whom the save acts on: the highlighted row, read when it was highlighted.
    std::optional<ResignedEmployee> m_chosen;
};

} // namespace qh
