/*
 * Shows one employee's present values read-only and runs the check-then-write sequence behind a
 * confirm button. The constructor reads the employee once into m_employee, and saveChange later
 * hands that same copy to the caller's write function, so a save works from what the window
 * displayed. A derived constructor appends its own widgets to m_layout and then calls addButtons,
 * because the layout stacks from top to bottom in the order of the calls.
 */
#include "TfrmEmployeeChange.h"

#include "admin/Session.h"
#include "data/DM_Data.h"
#include "data/Values.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

namespace {

// The employee's values, wide enough for a department path.
QLineEdit *valueBox(QWidget *parent, const QString &name, const QString &value)
{
    QLineEdit *edit = readOnlyBox(parent, name, value);
    edit->setMinimumWidth(170);
    return edit;
}

void addRow(QGridLayout *grid, int row, int column, const QString &caption, QWidget *widget)
{
    // Each logical column takes two grid columns, caption then box: column 1 puts the caption in
    // grid column 2 and the widget in grid column 3.
    grid->addWidget(new QLabel(caption, widget->parentWidget()), row, column * 2, Qt::AlignRight);
    grid->addWidget(widget, row, column * 2 + 1);
}

} // namespace

TfrmEmployeeChange::TfrmEmployeeChange(DM_Data &data, const QString &bid, const QString &dateCaption,
                                       const QString &beforeCaption, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_employee(currentEmployeeNow(data.UniCon1(), bid))
{
    // When no employee was found the boxes are filled from an empty EmployeeNow, so the window can
    // still be built; saveChange reports the absence.
    const EmployeeNow now = m_employee.value_or(EmployeeNow{});
    m_layout = new QVBoxLayout(this);

    auto *top = new QGroupBox(this);
    auto *topGrid = new QGridLayout(top);
    m_date = datePicker(top, QDate::currentDate(), QStringLiteral("DateDTP"));
    m_operator = valueBox(top, QStringLiteral("OperatorEdt"), session().currentOperator);
    addRow(topGrid, 0, 0, QStringLiteral("编    号："), valueBox(top, QStringLiteral("IDEdt"), now.bid));
    addRow(topGrid, 0, 1, QStringLiteral("姓    名："), valueBox(top, QStringLiteral("NameEdt"), now.name));
    addRow(topGrid, 1, 0, QStringLiteral("登 记 人："), m_operator);
    addRow(topGrid, 1, 1, dateCaption, m_date);
    m_layout->addWidget(top);

    auto *before = new QGroupBox(beforeCaption, this);
    auto *beforeGrid = new QGridLayout(before);
    addRow(beforeGrid, 0, 0, QStringLiteral("部    门："), valueBox(before, QStringLiteral("OldDeptEdt"), now.department));
    addRow(beforeGrid, 0, 1, QStringLiteral("工    种："), valueBox(before, QStringLiteral("OldWorkTypeEdt"), now.workType));
    addRow(beforeGrid, 1, 0, QStringLiteral("职    务："), valueBox(before, QStringLiteral("OldBusinessEdt"), now.business));
    addRow(beforeGrid, 1, 1, QStringLiteral("职    称："), valueBox(before, QStringLiteral("OldTechnicalEdt"), now.technical));
    m_layout->addWidget(before);
}

QPushButton *TfrmEmployeeChange::addButtons()
{
    auto *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    m_layout->addLayout(buttonRow({ok, cancel}));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The confirm button is returned unconnected, since what to save is known only to the derived
    // window.
    return ok;
}

bool TfrmEmployeeChange::saveChange(const std::optional<RecordRefusal> &refusal, QWidget *focus,
                                    const QString &noEmployee, const std::function<void(const EmployeeNow &)> &write)
{
    if (refusal) {
        Msg::show(refusal->icon, refusal->caption, refusal->text, this);
        focus->setFocus();
        return false;
    }
    if (!runCommand([&] {
        // Throwing inside the command sends a missing employee down the same path as a failed
        // write: runCommand returns false and the window stays open.
        if (!m_employee)
            throw DbError(noEmployee);
        write(*m_employee);
    }))
        return false;
    Msg::info(QStringLiteral("保存成功！"));
    accept();
    return true;
}

} // namespace qh
