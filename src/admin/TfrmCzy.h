#pragma once

#include "ui/ModalWindow.h"

class QLineEdit;
class QPushButton;

namespace qh {

class DM_Data;

class DataGrid;
class ListModel;

// "添加或删除操作员": the operator list with adding and deleting.
class TfrmCzy : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmCzy(DM_Data &data, QWidget *parent = nullptr);

private:
    void addClicked();
    void deleteClicked();

    ListModel &m_list;
    DataGrid *m_grid;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QPushButton *m_add;
    DM_Data &m_data;
};

} // namespace qh
