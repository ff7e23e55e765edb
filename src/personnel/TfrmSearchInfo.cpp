/*
 * Builds and runs the two windows that filter the personnel list, one by a single criterion, the
 * other by any ticked combination. Each window is laid out from a table of criteria, and its
 * search reads the same table again to turn the inputs into a PersonnelFilter. Both searches end
 * in applyPersonnelSearch, which reloads the shared list and then calls listChanged; a window
 * accepts itself only after that succeeds. The simple window can open the advanced one and closes
 * with it when that search is accepted. A missing choice or a failed load leaves the window open.
 */
#include "TfrmSearchInfo.h"

#include "EntryWindowKit.h"

#include "admin/OperatorRules.h"
#include "codes/CodeTables.h"
#include "codes/TfrmDepartSet.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/ListModel.h"
#include "data/Values.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

namespace {

} // namespace

bool applyPersonnelSearch(Database &db, ListModel &personnel, const PersonnelFilter &filter, const std::function<void()> &listChanged,
                          QWidget *parent)
{
    // When the load fails, listChanged is not called, so the caller never refreshes for a list
    // that was not loaded.
    if (!runCommand([&] {
        loadPersonnelList(db, personnel, filter);
    }, {QStringLiteral("错误"), {}, parent}))
        return false;
    // The callback may be empty; calling an empty std::function would throw
    // std::bad_function_call.
    if (listChanged)
        listChanged();
    return true;
}

// ---------------------------------------------------------------- 档案资料查询

TfrmSearchInfo::TfrmSearchInfo(DM_Data &data, std::function<void()> listChanged, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_personnel(data.UniQuery1()), m_listChanged(std::move(listChanged))
{
    setObjectName(QStringLiteral("frmSearchInfo"));
    setWindowTitle(QStringLiteral("档案资料查询"));
    auto *layout = new QVBoxLayout(this);
    // The captions keep the order of simpleSearchCriteria(), because search() and
    // criterionChosen() use the combo box's index directly as an index into that list.
    QStringList captions;
    for (const SearchCriterion &c : simpleSearchCriteria())
        captions << QString::fromUtf8(c.caption);
    const SearchGroup g = makeSearchGroup(this, captions, 3);
    QGroupBox *group = g.group;
    QGridLayout *grid = g.grid;
    m_fuzzy = g.fuzzy;
    m_criterion = g.criterion;
    m_text = g.text;
    m_from = datePicker(group, QDate::currentDate().addDays(-7), QStringLiteral("dtpFrom"));
    m_toLabel = new QLabel(QStringLiteral("至"), group);
    m_to = datePicker(group, QDate::currentDate(), QStringLiteral("dtpTo"));
    // The group's own "查询条件：" row: the pickers share the text box's cells.
    grid->addWidget(m_from, 2, 1);
    grid->addWidget(m_toLabel, 2, 2, Qt::AlignCenter);
    grid->addWidget(m_to, 2, 3);
    // The window starts with the text box showing. criterionChosen is connected further down and
    // runs only when the index changes, so the starting state has to be set here.
    m_from->hide();
    m_toLabel->hide();
    m_to->hide();
    layout->addWidget(group);

    m_searchButton = namedButton(this, QStringLiteral("查询(&S)"), "btnSearch");
    QPushButton *advanced = namedButton(this, QStringLiteral("高级查询"), "btnAdvanced");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    layout->addLayout(buttonRow({m_searchButton, advanced, cancel}));
    connect(m_searchButton, &QPushButton::clicked, this, &TfrmSearchInfo::search);
    connect(advanced, &QPushButton::clicked, this, &TfrmSearchInfo::openAdvanced);
    connect(cancel, &QPushButton::clicked, this, &TfrmSearchInfo::reject);
    connect(m_criterion, &QComboBox::currentIndexChanged, this, &TfrmSearchInfo::criterionChosen);
    new EnterChain({m_text}, m_searchButton, this); // Enter in the text box moves to 查询(&S)
    setMinimumWidth(420);
    m_criterion->setFocus(); // the first choice is what to search by
}

// Shows the one input that fits the chosen criterion: the two date pickers with their label, or
// the text box.
void TfrmSearchInfo::criterionChosen(int index)
{
    // With nothing chosen the index is -1; the range test comes first so that the list is never
    // read at -1, and the text box is shown.
    const bool isDate = index >= 0 && simpleSearchCriteria()[index].isDate;
    // Hidden first, so that the window never grows while it swaps the inputs.
    for (QWidget *w : std::initializer_list<QWidget *>{m_text, m_from, m_toLabel, m_to})
        w->hide();
    if (isDate) {
        // The pickers take the text box's place.
        m_from->show();
        m_toLabel->show();
        m_to->show();
    } else {
        m_text->show();
    }
}

SearchMode TfrmSearchInfo::mode() const
{
    return m_fuzzy->isChecked() ? SearchMode::Fuzzy : SearchMode::Exact;
}

// Turns the chosen criterion and its input into a filter and closes the window once the list is
// loaded. After a failure the inputs stay as they are for another try.
void TfrmSearchInfo::search()
{
    const int index = m_criterion->currentIndex();
    if (index < 0) {
        Msg::info(QStringLiteral("请选择查询依据！"), QStringLiteral("提示"), this);
        m_criterion->setFocus();
        return;
    }
    const SearchCriterion &c = simpleSearchCriteria()[index];
    // The text and both dates are passed whichever inputs are visible; c.isDate goes with them to
    // tell which kind the criterion is.
    const PersonnelFilter filter =
        searchCondition(QLatin1String(c.column), c.isDate, mode(), {m_text->text(), m_from->date(), m_to->date()});
    if (applyPersonnelSearch(m_data.UniCon1(), m_personnel, filter, m_listChanged, this))
        accept();
}

void TfrmSearchInfo::openAdvanced()
{
    // The advanced window gets the same data module and a copy of the callback, so it loads the
    // same list and notifies the same caller. Nothing has to be searched again here when it is
    // accepted; when it is cancelled, this window stays open.
    TfrmAdvancedSearch advanced(m_data, m_listChanged, this);
    if (runModal(&advanced) == QDialog::Accepted)
        accept(); // the advanced search closes the simple one with it
}

// ---------------------------------------------------------------- 高级查询

TfrmAdvancedSearch::TfrmAdvancedSearch(DM_Data &data, std::function<void()> listChanged, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_personnel(data.UniQuery1()), m_listChanged(std::move(listChanged))
{
    setObjectName(QStringLiteral("frmAdvancedSearch"));
    setWindowTitle(QStringLiteral("高级查询"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("多条件查询"), this);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    m_fuzzy = addSearchModeRow(grid, group);

    // Text-like criteria three to a row, date ranges two to a row below them.
    int textAt = 0;
    int dateAt = 0;
    int textRows = 0;
    // The text-like criteria are counted before anything is placed, because the date rows start
    // below them and the table may hold the two kinds in any order. The comparison adds 1 for each
    // criterion that is not a date range.
    for (const AdvancedCriterion &c : advancedSearchCriteria())
        textRows += c.input != SearchInput::DateRange;
    // Rounds up to whole rows of three: 6 criteria give 2 rows, 7 give 3.
    textRows = (textRows + 2) / 3;
    for (const AdvancedCriterion &c : advancedSearchCriteria()) {
        const QString column = QLatin1String(c.column);
        auto *check = new QCheckBox(c.caption, group);
        check->setObjectName(QStringLiteral("chk_") + column);
        // The column name is the key that ties a check box to its input; search() looks both up by
        // it.
        m_checks.insert(column, check);
        QWidget *input = buildInput(c);
        if (c.input == SearchInput::DateRange) {
            // Row 0 is left to the search mode. With 7 text-like criteria in rows 1 to 3, the
            // first two date ranges go to row 4 and the third to row 5.
            const int row = 1 + textRows + dateAt / 2;
            // A date range takes three grid columns, one for the check box and two for the
            // pickers, so two ranges fill the same six columns as three text pairs.
            const int col = (dateAt % 2) * 3;
            grid->addWidget(check, row, col);
            grid->addWidget(input, row, col + 1, 1, 2);
            ++dateAt;
        } else {
            // The fifth text-like criterion (textAt 4) lands in row 2, with its check box in
            // column 2 and its input in column 3.
            const int row = 1 + textAt / 3;
            const int col = (textAt % 3) * 2;
            grid->addWidget(check, row, col);
            grid->addWidget(input, row, col + 1);
            ++textAt;
        }
    }
    layout->addWidget(group);
    QPushButton *searchButton = namedButton(this, QStringLiteral("查询(&S)"), "btnSearch");
    searchButton->setDefault(true);
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    layout->addLayout(buttonRow({searchButton, cancel}));
    connect(searchButton, &QPushButton::clicked, this, &TfrmAdvancedSearch::search);
    connect(cancel, &QPushButton::clicked, this, &TfrmAdvancedSearch::reject);
}

// Makes the input for one criterion and registers it under its column name, which is how search()
// finds it again. The returned widget is what goes into the grid; for a department or a date range
// it is a container, not the widget that holds the value.
QWidget *TfrmAdvancedSearch::buildInput(const AdvancedCriterion &c)
{
    const QString column = QLatin1String(c.column);
    QWidget *input = nullptr;
    switch (c.input) {
    case SearchInput::Text:
        input = new QLineEdit(this);
        break;
    case SearchInput::Department: {
        const DepartmentBox department = makeDepartmentBox(this, [this](QLineEdit *edit) {
            // Without a picked department the optional is empty and the text already in the box is
            // kept.
            if (const auto path = pickDepartment(m_data, this, DepartmentCaller::AdvancedSearch))
                edit->setText(*path);
        });
        department.edit->setObjectName(QStringLiteral("in_") + column);
        // The edit is registered rather than the surrounding widget, because search() recognises
        // an input by casting it to QLineEdit or QComboBox. Returning here skips the common
        // registration below, which would store the wrong widget.
        m_inputs.insert(column, department.edit);
        return department.widget;
    }
    case SearchInput::DateRange: {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        QDateEdit *from = datePicker(box, QDate::currentDate().addDays(-30), QStringLiteral("from_") + column);
        QDateEdit *to = datePicker(box, QDate::currentDate(), QStringLiteral("to_") + column);
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("至"), box));
        row->addWidget(to);
        // Date ranges are kept in m_from and m_to and not in m_inputs, so input() returns null for
        // such a column.
        m_from.insert(column, from);
        m_to.insert(column, to);
        return box;
    }
    // The remaining kinds are editable combo boxes that differ only in where their choices come
    // from: two fixed pairs, the operators' names, or the values of the code table named by the
    // criterion.
    default: {
        auto *combo = new QComboBox(this);
        combo->setEditable(true);
        // Typed text serves as a search value only; without this policy Enter would add it to the
        // choices.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (c.input == SearchInput::Sex)
            combo->addItems({QStringLiteral("男"), QStringLiteral("女")});
        else if (c.input == SearchInput::YesNo)
            combo->addItems({QStringLiteral("是"), QStringLiteral("否")});
        else if (c.input == SearchInput::Operator)
            combo->addItems(operatorNames(m_data.UniCon1()));
        else
            combo->addItems(codeValues(m_data.UniCon1(), QLatin1String(c.codeTable), QLatin1String(c.codeColumn)));
        // Filling an empty combo box selects its first item. The selection is cleared so that a
        // criterion starts blank instead of with a value nobody chose.
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        input = combo;
        break;
    }
    }
    input->setObjectName(QStringLiteral("in_") + column);
    input->setMinimumWidth(120);
    m_inputs.insert(column, input);
    return input;
}

// Collects the ticked criteria in table order, builds one filter from them and closes the window
// once the list is loaded.
void TfrmAdvancedSearch::search()
{
    QList<TickedCriterion> ticked;
    for (const AdvancedCriterion &c : advancedSearchCriteria()) {
        const QString column = QLatin1String(c.column);
        // An input whose box is not ticked is ignored even if it holds a value. The constructor
        // makes a check box for every entry of this same table, so the lookup finds one.
        if (!m_checks.value(column)->isChecked())
            continue;
        TickedCriterion t{column, c.input == SearchInput::DateRange, {}};
        if (t.isDate) {
            t.value.from = m_from.value(column)->date();
            t.value.to = m_to.value(column)->date();
        } else if (auto *edit = qobject_cast<QLineEdit *>(m_inputs.value(column))) {
            t.value.text = edit->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(m_inputs.value(column))) {
            t.value.text = combo->currentText();
        }
        ticked << t;
    }
    // Ticks are what counts here: a ticked criterion with a blank text is still passed to the
    // filter.
    if (ticked.isEmpty()) {
        Msg::info(QStringLiteral("请选择查询条件！"), QStringLiteral("提示"), this);
        return;
    }
    const SearchMode mode = m_fuzzy->isChecked() ? SearchMode::Fuzzy : SearchMode::Exact;
    if (applyPersonnelSearch(m_data.UniCon1(), m_personnel, advancedSearchFilter(ticked, mode), m_listChanged, this))
        accept();
}

} // namespace qh
