/*
 * Finds people who have left and brings the chosen one back with a department, job and date that
 * can be edited first. showAll and search fill the shared list m_list; a change of its current row
 * goes through chooseRow, which copies the row into m_chosen and the entry boxes, or through
 * clearEntries when no row is current. save then works from m_chosen and the boxes rather than
 * from the list. After a save the window resets itself and stays open for another employee.
 */
#include "Tfrmfuzhi.h"

#include "admin/Session.h"
#include "codes/CodeTables.h"
#include "codes/TfrmDepartSet.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "personnel/EntryWindowKit.h"
#include "ui/DataGrid.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qh {

namespace {

// The widths add up to 810, which fits the grid's minimum width of 850 set in the constructor;
// widening a column here may call for raising that minimum too.
QVector<GridColumn> resignedColumns()
{
    return {{QStringLiteral("BID"), QStringLiteral("编号"), 70},
            {QStringLiteral("Name"), QStringLiteral("姓名"), 70},
            {QStringLiteral("LZ_Dept1"), QStringLiteral("部门"), 130},
            {QStringLiteral("LZ_GZ"), QStringLiteral("工种"), 80},
            {QStringLiteral("LZ_ZC"), QStringLiteral("职称"), 80},
            {QStringLiteral("LZ_ZW"), QStringLiteral("职务"), 80},
            {QStringLiteral("LZ_Date"), QStringLiteral("离职日期"), 90, ColumnKind::Date},
            {QStringLiteral("LZ_YY"), QStringLiteral("离职原因"), 140},
            {QStringLiteral("LZ_Reg"), QStringLiteral("登记人"), 70}};
}

} // namespace

Tfrmfuzhi::Tfrmfuzhi(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data), m_list(data.UniQuery7())
{
    setObjectName(QStringLiteral("frmfuzhi"));
    setWindowTitle(QStringLiteral("员工复职"));
    // The list belongs to DM_Data and outlives the window, so it is handed over for release when
    // the window closes.
    releaseOnClose(m_list);

    auto *finder = new QGroupBox(this);
    auto *finderRow = new QHBoxLayout(finder);
    m_searchText = new QLineEdit(finder);
    m_searchText->setObjectName(QStringLiteral("SearchEdt"));
    QPushButton *searchButton = namedButton(finder, QStringLiteral("查询(&S)"), "SearchBtn");
    QPushButton *allButton = namedButton(finder, QStringLiteral("全部(&A)"), "AllBtn");
    finderRow->addWidget(new QLabel(QStringLiteral("已离职员工编号或姓名："), finder));
    finderRow->addWidget(m_searchText, 1);
    finderRow->addWidget(searchButton);
    finderRow->addWidget(allButton);
    new EnterChain({m_searchText}, searchButton, this);

    auto *listGroup = new QGroupBox(QStringLiteral("已离职员工列表"), this);
    auto *listLayout = new QVBoxLayout(listGroup);
    m_grid = new DataGrid(listGroup);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns(resignedColumns());
    m_grid->setList(&m_list);
    m_grid->setMinimumSize(850, 220); // every column without scrolling sideways
    listLayout->addWidget(m_grid);

    auto *after = new QGroupBox(QStringLiteral("员工复职后信息"), this);
    auto *grid = new QGridLayout(after);
    m_number = readOnlyBox(after, QStringLiteral("IDEdt"));
    m_name = readOnlyBox(after, QStringLiteral("NameEdt"));
    const DepartmentBox department = makeDepartmentBox(after, [this](QLineEdit *edit) {
        if (const auto path = pickDepartment(m_data, this, DepartmentCaller::Reinstatement)) {
            edit->setText(*path);
            edit->setCursorPosition(0);
        }
    });
    m_department = department.edit;
    m_department->setObjectName(QStringLiteral("DeptEdt"));
    // The three lists start empty; showAll, at the end of the constructor, fills them through
    // refillLists.
    m_workType = editableList(after, "WorkTypeCmb", {});
    m_technical = editableList(after, "TechnicalCmb", {});
    m_business = editableList(after, "BusinessCmb", {});
    m_date = datePicker(after, QDate::currentDate(), QStringLiteral("DateDTP"));
    m_operator = readOnlyBox(after, QStringLiteral("OperatorEdt"));
    m_reason = new QLineEdit(after);
    m_reason->setObjectName(QStringLiteral("ReasonEdt"));
    const QList<QPair<const char *, QWidget *>> cells = {
        {"编    号：", m_number},    {"姓    名：", m_name},        {"部    门：", department.widget},
        {"工    种：", m_workType},  {"职    称：", m_technical},   {"职    务：", m_business},
        {"复职日期：", m_date},      {"登 记 人：", m_operator},
    };
    // Three caption and field pairs share a row. Cell 4, for example, lands in row 1 with its
    // caption in column 2 and its field in column 3.
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(cells[i].first), after), i / 3, (i % 3) * 2, Qt::AlignRight);
        grid->addWidget(cells[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // The division rounds up to the first free row: 8 cells give (8 + 2) / 3 = 3, below rows 0 to
    // 2. A ninth cell would still give 3, a tenth would give 4.
    const int reasonRow = (int(cells.size()) + 2) / 3;
    grid->addWidget(new QLabel(QStringLiteral("复职原因："), after), reasonRow, 0, Qt::AlignRight);
    // The reason spans columns 1 to 5, the rest of the six-column grid.
    grid->addWidget(m_reason, reasonRow, 1, 1, 5);

    QPushButton *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    new EnterChain({m_workType, m_technical, m_business, m_date, m_reason}, ok, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(finder);
    layout->addWidget(listGroup, 1);
    layout->addWidget(after);
    layout->addLayout(buttonRow({ok, cancel}));

    connect(searchButton, &QPushButton::clicked, this, &Tfrmfuzhi::search);
    connect(allButton, &QPushButton::clicked, this, &Tfrmfuzhi::showAll);
    // The highlighted row is the chosen one, by mouse or keys; none highlighted, none chosen.
    connect(&m_list, &ListModel::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            chooseRow(row);
        else
            clearEntries();
    });
    connect(ok, &QPushButton::clicked, this, &Tfrmfuzhi::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first load comes after the widgets and connections exist, so a row change it causes
    // already reaches the handler above.
    showAll();
}

void Tfrmfuzhi::refillLists()
{
    Database &db = m_data.UniCon1();
    const struct {
        QComboBox *combo;
        const char *table, *column;
    } lists[] = {{m_workType, "worktype_set", "worktype"},
                 {m_technical, "technical_set", "technical"},
                 {m_business, "business_set", "business"}};
    for (const auto &l : lists) {
        // Clearing a combo loses its text and refilling it selects the first item, so the text is
        // kept aside and put back afterwards.
        const QString kept = l.combo->currentText();
        l.combo->clear();
        l.combo->addItems(codeValues(db, QLatin1String(l.table), QLatin1String(l.column)));
        l.combo->setCurrentText(kept);
    }
}

void Tfrmfuzhi::showAll()
{
    // Date and operator are set outside the command, so they are fresh even when reading the lists
    // fails.
    m_date->setDate(QDate::currentDate());
    m_operator->setText(session().currentOperator);
    runCommand([&] {
        // Both reads share one command: if refilling the lists throws, the employees are not read
        // again.
        refillLists();
        openResignedEmployees(m_data.UniCon1(), m_list);
    });
    m_searchText->setFocus();
}

void Tfrmfuzhi::search()
{
    const QString text = m_searchText->text().trimmed();
    if (text.isEmpty()) {
        Msg::info(QStringLiteral("请输入查询条件！"));
        m_searchText->setFocus();
        return;
    }
    if (!runCommand([&] {
        openResignedEmployees(m_data.UniCon1(), m_list, text);
    }))
        return;
    // An empty result clears the entries directly, without waiting for a row change, so no earlier
    // employee stays chosen while the list shows nobody.
    if (m_list.isEmpty())
        clearEntries();
}

void Tfrmfuzhi::clearEntries()
{
    // Dropping m_chosen together with the boxes keeps the two in step. The date and operator are
    // left alone, since they apply to the next employee as well.
    m_chosen.reset();
    for (QLineEdit *edit : {m_number, m_name, m_department, m_reason})
        edit->clear();
    for (QComboBox *combo : {m_workType, m_technical, m_business})
        combo->setCurrentText(QString());
}

void Tfrmfuzhi::chooseRow(int row)
{
    // The method is public, so a row outside the list is ignored and the present choice stays.
    if (row < 0 || row >= m_list.rowCount())
        return;
    m_chosen = resignedEmployeeAt(m_list, row);
    m_number->setText(m_chosen->bid);
    m_name->setText(m_chosen->name);
    m_department->setText(m_chosen->department);
    m_department->setCursorPosition(0);
    m_workType->setCurrentText(m_chosen->workType);
    m_technical->setCurrentText(m_chosen->technical);
    m_business->setCurrentText(m_chosen->business);
    // The reason belongs to one return, so it must not carry over to the next employee
    // highlighted.
    m_reason->clear();
}

bool Tfrmfuzhi::save()
{
    // The values go in by position, and the title comes before the position here, while
    // TransferEntry takes them the other way round. Both are strings, so a swap would compile and
    // be stored in the wrong fields.
    const ReinstatementEntry entry{m_department->text(),    m_workType->currentText(), m_technical->currentText(),
                                   m_business->currentText(), m_date->date(),           m_reason->text(),
                                   m_operator->text()};
    // The code below dereferences m_chosen without another test, so it relies on
    // checkReinstatement refusing when nobody is chosen.
    if (const auto refusal = checkReinstatement(m_chosen, entry)) {
        Msg::show(refusal->icon, refusal->caption, refusal->text, this);
        if (refusal->focusColumn == QLatin1String("List"))
            m_grid->table()->setFocus();
        else if (refusal->focusColumn == QLatin1String("Department"))
            m_department->setFocus();
        else
            m_reason->setFocus();
        return false;
    }
    Database &db = m_data.UniCon1();
    // The number is settled in a command of its own ahead of the write, so the operator learns of
    // a changed number first. The message only informs: the save goes on either way.
    QString number;
    if (!runCommand([&] { number = reinstatementNumber(db, m_chosen->bid); }))
        return false;
    if (number != m_chosen->bid)
        Msg::info(renumberedMessage(m_chosen->bid, number));
    if (!runCommand([&] { saveReinstatement(db, *m_chosen, entry, number); }))
        return false;
    emit personnelChanged();
    Msg::info(QStringLiteral("保存成功！"));
    // The box is emptied before the list is read again, because its text is the filter of that
    // read.
    m_searchText->clear();
    // What the search box now says (all), without the employee who returned;
    // nothing is highlighted, so the entries wait empty for the next one.
    runCommand([&] { openResignedEmployees(m_data.UniCon1(), m_list, m_searchText->text().trimmed()); });
    m_grid->table()->clearSelection();
    // The entries are emptied outright rather than through the row handler, so m_chosen is
    // certainly unset before another save.
    clearEntries();
    // The result is true even if reading the list again failed, because the employee has been
    // saved by then.
    return true;
}

} // namespace qh
