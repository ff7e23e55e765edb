#pragma once

#include "personnel/UpdateImport.h"
#include "data/ListModel.h"
#include "ui/ModalWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qh {

class DataGrid;
class DM_Data;

// "EXCEL更新导入": corrections of current employees from a workbook. The
// chosen sheet is checked whole; every change is listed (编号, 姓名, item, old
// and new value) with the counts, and 确定 writes all of it in one step.
class TfrmUpdateImport : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmUpdateImport(DM_Data &data, QWidget *parent = nullptr);

    // The browse button: choose the workbook, check it and list its changes.
    void chooseFile();
    // 确定(&O); true when the changes were written.
    bool applyChanges();

    const ListModel &changes() const { return m_rows; }

private:
    DM_Data &m_data;
    QLineEdit *m_path;
    QLabel *m_summary;
    DataGrid *m_grid;
    QPushButton *m_ok;
    ListModel m_rows;
    UpdateImportCheck m_check;
    QString m_workbookName;
};

} // namespace qh
