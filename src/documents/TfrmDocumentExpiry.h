#pragma once

#include "data/ListModel.h"
#include "ui/ModalWindow.h"

#include <QDate>

namespace qh {

class DataGrid;
class DM_Data;

// "证件到期提醒": the current employees' documents whose expiry falls within
// the contract reminder's days, soonest first, with the employee's documents
// a double click (or 查看附件) away.
class TfrmDocumentExpiry : public ModalWindow {
    Q_OBJECT
public:
    TfrmDocumentExpiry(DM_Data &data, const QDate &today, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    ListModel &list() { return m_list; }
    int days() const { return m_days; }

    void openDocuments();
    void exportList();

private:
    DM_Data &m_data;
    QDate m_today;
    int m_days = 0;
    ListModel m_list;
    DataGrid *m_grid = nullptr;
};

} // namespace qh
