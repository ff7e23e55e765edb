#pragma once

#include "personnel/PickerCallers.h"
#include "ui/ModalWindow.h"

#include <QList>
#include <QPair>
#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qh {

class DM_Data;

class DataGrid;
class ListModel;

// "查询系统": lists the current employees and hands one of them to the caller.
class TfrmPicker : public ModalWindow {
    Q_OBJECT
public:
    TfrmPicker(DM_Data &data, PickerCaller caller, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    void showAll();
    void narrow();
    // 选定: the current row's fields for the caller; closes the window.
    void choose();
    const std::optional<PickedFields> &picked() const { return m_picked; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PickerCaller m_caller;
    DataGrid *m_grid;
    std::optional<PickedFields> m_picked;
    DM_Data &m_data;
};

// "条件查询": narrows the picker's list by one criterion.
class TfrmPickerSearch : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmPickerSearch(DM_Data &data, QWidget *parent = nullptr);
    void search();

private:
    QRadioButton *m_fuzzy;
    QComboBox *m_criterion;
    QLineEdit *m_text;
    DM_Data &m_data;
};

// Opens the picker for a caller; the chosen employee's fields, or nothing.
std::optional<PickedFields> pickEmployee(DM_Data &data, QWidget *parent, PickerCaller caller);

} // namespace qh
