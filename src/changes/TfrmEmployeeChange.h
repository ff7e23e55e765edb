#pragma once

#include "ChangeRules.h"
#include "ui/ModalWindow.h"

#include <functional>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qh {

class DM_Data;

// What the transfer and the resignation windows share: the employee selected
// in the main grid (编号, 姓名, the operator, the date) and the four values the
// employee has now, read-only; the subclasses add what changes.
class TfrmEmployeeChange : public ModalWindow {
    Q_OBJECT
public:
    TfrmEmployeeChange(DM_Data &data, const QString &bid, const QString &dateCaption, const QString &beforeCaption,
                       QWidget *parent);
    bool hasEmployee() const { return m_employee.has_value(); }

protected:
    // Adds the confirm and cancel buttons at the bottom; returns the confirm button.
    QPushButton *addButtons();
    // Shows the refusal (focus to `focus`) or runs `write` on the employee; on
    // success says "保存成功！" and closes. False when nothing was saved.
    bool saveChange(const std::optional<RecordRefusal> &refusal, QWidget *focus, const QString &noEmployee,
                    const std::function<void(const EmployeeNow &)> &write);

    DM_Data &m_data;
    std::optional<EmployeeNow> m_employee;
    QVBoxLayout *m_layout;
    QDateEdit *m_date;
    QLineEdit *m_operator;
};

} // namespace qh
