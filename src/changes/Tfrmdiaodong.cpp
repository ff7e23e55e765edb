/*
 * Lets the operator give one employee a new department, work type, position or title, starting
 * from the present values so that only what differs needs editing. The base class shows the old
 * values and owns the save sequence, while this code adds the editable group and the note. On
 * confirm the entries are gathered into a TransferEntry, judged by checkTransfer and written by
 * saveTransfer from within the base's saveChange.
 */
#include "Tfrmdiaodong.h"

#include "codes/CodeTables.h"
#include "codes/TfrmDepartSet.h"
#include "data/DM_Data.h"
#include "personnel/EntryWindowKit.h"
#include "ui/EnterChain.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

Tfrmdiaodong::Tfrmdiaodong(DM_Data &data, const QString &bid, QWidget *parent)
    : TfrmEmployeeChange(data, bid, QStringLiteral("调动日期："), QStringLiteral("调动前信息"), parent)
{
    setObjectName(QStringLiteral("frmdiaodong"));
    setWindowTitle(QStringLiteral("员工调动"));
    const EmployeeNow now = m_employee.value_or(EmployeeNow{});
    Database &db = m_data.UniCon1();

    auto *after = new QGroupBox(QStringLiteral("调动后信息"), this);
    // Qt passes a group's font on to its children, so the captions and entries inside come out
    // bold as well.
    QFont bold = after->font();
    bold.setBold(true);
    after->setFont(bold);
    auto *grid = new QGridLayout(after);
    const DepartmentBox department = makeDepartmentBox(after, [this](QLineEdit *edit) {
        // The department changes only when pickDepartment returns a path; without one the earlier
        // text stays.
        if (const auto path = pickDepartment(m_data, this, DepartmentCaller::Transfer))
            edit->setText(*path);
    });
    m_department = department.edit;
    m_department->setObjectName(QStringLiteral("DeptEdt"));
    m_department->setText(now.department);
    // setText leaves the cursor at the end, which would scroll the start of a long path out of
    // view.
    m_department->setCursorPosition(0);
    m_workType = editableList(after, "WorkTypeCmb", codeValues(db, QStringLiteral("worktype_set"), QStringLiteral("worktype")),
                          now.workType);
    m_business = editableList(after, "BusinessCmb", codeValues(db, QStringLiteral("business_set"), QStringLiteral("business")),
                          now.business);
    m_technical = editableList(after, "TechnicalCmb",
                           codeValues(db, QStringLiteral("technical_set"), QStringLiteral("technical")), now.technical);
    const QList<QPair<QString, QWidget *>> rows = {{QStringLiteral("部    门："), department.widget},
                                                   {QStringLiteral("工    种："), m_workType},
                                                   {QStringLiteral("职    务："), m_business},
                                                   {QStringLiteral("职    称："), m_technical}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first, after), i, 0, Qt::AlignRight);
        grid->addWidget(rows[i].second, i, 1);
    }
    m_layout->addWidget(after);

    auto *memoRow = new QHBoxLayout;
    m_memo = new QLineEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoEdt"));
    memoRow->addWidget(new QLabel(QStringLiteral("说    明："), this));
    memoRow->addWidget(m_memo, 1);
    m_layout->addLayout(memoRow);
    QPushButton *ok = addButtons();
    new EnterChain({m_workType, m_business, m_technical, m_memo}, ok, this);
    connect(ok, &QPushButton::clicked, this, &Tfrmdiaodong::save);
    setMinimumWidth(560);
}

void Tfrmdiaodong::save()
{
    // One snapshot serves both the check and the write, so what is saved is exactly what was
    // checked.
    const TransferEntry entry{m_date->date(),        m_operator->text(),    m_department->text(), m_workType->currentText(),
                              m_business->currentText(), m_technical->currentText(), m_memo->text()};
    // Whatever checkTransfer refuses, the focus goes to the department box.
    saveChange(checkTransfer(entry), m_department, QStringLiteral("没有要调动的人员数据！"),
               [&](const EmployeeNow &employee) {
                   // Both steps run inside saveChange's command, so the grid's key is set only
                   // after saveTransfer has returned without throwing.
                   saveTransfer(m_data.UniCon1(), employee, entry);
                   m_data.UniQuery1().setCurrentKey(employee.rowId); // the main grid's row moves with him
               });
}

} // namespace qh
