#pragma once

#include "ui/ModalWindow.h"

class QComboBox;
class QLineEdit;

namespace qh {

class DM_Data;

class DataGrid;
class ListModel;

// "邮编区号查询": provinces and cities with their area and postal codes.
class TfrmYbqh : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmYbqh(DM_Data &data, QWidget *parent = nullptr);

    void search();
    void addRecord();
    void editRecord();
    void deleteRecord();

private:
    ListModel &m_list;
    DataGrid *m_grid;
    QComboBox *m_criterion;
    QLineEdit *m_text;
    DM_Data &m_data;
};

// "添加邮编区号信息" / "修改邮编区号信息".
class TfrmYbqhEdit : public ModalWindow {
    Q_OBJECT
public:
    // Editing when `province`/`city` name the list's current row; adding when both are empty.
    TfrmYbqhEdit(ListModel &list, const QString &province, const QString &city, QWidget *parent = nullptr);

private:
    void saveClicked();

    ListModel &m_list;
    bool m_editing;
    QString m_oldProvince, m_oldCity;
    QLineEdit *m_province, *m_city, *m_area, *m_post;
};

} // namespace qh
