/*
 * Lists employees in a grid and turns the chosen row into the fields one caller needs.
 * pickEmployee runs the window modally; choose stores the result and accepts, so closing the
 * window in another way leaves the result empty. The picker and its narrowing window share the
 * list UniQuery7: both load it through openPickerList, and since the grid shows that same list, a
 * narrowed result needs no handing over.
 */
#include "TfrmPicker.h"

#include "EntryWindowKit.h"
#include "PersonnelSearch.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/ItemCaptions.h"
#include "data/ListModel.h"
#include "ui/DataGrid.h"
#include "ui/EnterChain.h"
#include "ui/Dialogs.h"
#include "data/PersonnelItems.h"
#include "ui/BusyCursor.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qh {

namespace {

// The picker's columns with its own widths; they are also the narrowing
// criteria of "条件查询", under their built-in captions.
struct PickerColumn {
    const char *column;
    int width;
};
// The order matters twice: it is the order of the grid's columns, and the narrowing window uses
// the index chosen in its combo box to look up the column here.
const PickerColumn kPickerColumns[] = {{"BID", 90}, {"Name", 90}, {"Sex", 45}, {"Nation", 80}, {"NativePlace", 100}, {"Address", 200}};

// An empty condition loads the full list. Errors are not handled here, so callers wrap the call in
// runCommand.
void openPickerList(DM_Data &data, const QString &condition, const QVariantList &params)
{
    BusyCursor busy;
    data.UniQuery7().open(data.UniCon1(), pickerListSql(condition), params);
}

} // namespace

// ---------------------------------------------------------------- 查询系统

TfrmPicker::TfrmPicker(DM_Data &data, PickerCaller caller, QWidget *parent) : ModalWindow(parent), m_caller(caller), m_data(data)
{
    setObjectName(QStringLiteral("frmPicker"));
    setWindowTitle(QStringLiteral("查询系统"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grdPersons"));
    // The picker's own widths, the items' captions (renamed ones as renamed).
    QVector<GridColumn> columns;
    QHash<QString, CaptionSetter> captions;
    for (const PickerColumn &picked : kPickerColumns) {
        const PersonnelItem &item = personnelItem(picked.column);
        columns.append({QString::fromLatin1(picked.column), QString::fromUtf8(item.caption), picked.width});
        if (item.captionKey) {
            const int at = int(columns.size()) - 1;
            // The setter keeps the index and not a pointer to the element, because later appends
            // may move the vector's contents. BID gets index 0, Name index 1, and so on. It also
            // refers to the local columns, so it must not be called after the constructor ends.
            captions.insert(QLatin1String(item.captionKey), [&columns, at](const QString &t) { columns[at].caption = t; });
        }
    }
    // Runs before setColumns, since the setters change the local columns that are handed to the
    // grid next.
    ApplyItemCaptions(m_data.UniCon1(), captions);
    m_grid->setColumns(columns);
    m_grid->setList(&m_data.UniQuery7());
    m_grid->setHint(QStringLiteral("请双击鼠标左键或按回车键选定！"));
    layout->addWidget(m_grid);

    QPushButton *choose = namedButton(this, QStringLiteral("选定"), "btnChoose");
    QPushButton *narrow = namedButton(this, QStringLiteral("查询"), "btnNarrow");
    QPushButton *all = namedButton(this, QStringLiteral("显示全部"), "btnShowAll");
    QPushButton *close = namedButton(this, QStringLiteral("关闭"), "btnClose");
    // Push buttons in a dialog are auto-default, which would let Enter press one of them. With
    // that off, Enter is left to keyPressEvent.
    for (QPushButton *b : {choose, narrow, all, close})
        b->setAutoDefault(false);
    layout->addLayout(buttonRow({choose, narrow, all, close}));
    connect(choose, &QPushButton::clicked, this, &TfrmPicker::choose);
    connect(narrow, &QPushButton::clicked, this, &TfrmPicker::narrow);
    connect(all, &QPushButton::clicked, this, &TfrmPicker::showAll);
    connect(close, &QPushButton::clicked, this, &TfrmPicker::reject);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &TfrmPicker::choose);
    releaseOnClose(m_data.UniQuery7());
    m_data.UniQuery7().setFillsInSlices(true); // every current employee: the first screen shows at once
    setProperty(kResizableWindow, true);
    resize(660, 460);
    // Comes last, so that the first load already finds the grid bound and filling in slices
    // switched on.
    showAll();
}

void TfrmPicker::showAll()
{
    runCommand([&] {
        openPickerList(m_data, {}, {});
    }, {QStringLiteral("错误"), {}, this});
}

// The result of the dialog is not needed: a successful search has already reloaded the shared
// list, and a cancelled one has not touched it.
void TfrmPicker::narrow()
{
    TfrmPickerSearch search(m_data, this);
    runModal(&search);
}

void TfrmPicker::choose()
{
    ListModel &list = m_data.UniQuery7();
    // The list may not be open if loading failed. The check also guarantees that row 0, the
    // fallback below, exists.
    if (!list.isOpen() || list.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要选定的记录！"), QStringLiteral("提示"), this);
        return;
    }
    // A negative current row, meaning none is selected, becomes 0, so the first employee is taken.
    // The fields are stored before accept, as pickEmployee reads them once the window has closed.
    m_picked = pickedFieldsFor(m_caller, list, qMax(0, list.currentRow()));
    accept();
}

// Enter is handled only while the table has the focus; other keys, and Enter elsewhere, go to the
// base class.
void TfrmPicker::keyPressEvent(QKeyEvent *event)
{
    // Enter in the grid chooses, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->table()->hasFocus()) {
        choose();
        return;
    }
    ModalWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------- 条件查询

TfrmPickerSearch::TfrmPickerSearch(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmPickerSearch"));
    setWindowTitle(QStringLiteral("条件查询"));
    auto *layout = new QVBoxLayout(this);
    QStringList captions;
    // Added in table order, so that combo index 1 means the second entry, Name; search depends on
    // this.
    for (const PickerColumn &picked : kPickerColumns)
        captions << QString::fromUtf8(personnelItem(picked.column).caption);
    const SearchGroup g = makeSearchGroup(this, captions, 1);
    m_fuzzy = g.fuzzy;
    m_criterion = g.criterion;
    m_text = g.text;
    QGroupBox *group = g.group;
    layout->addWidget(group);
    QPushButton *searchButton = namedButton(this, QStringLiteral("查询(&S)"), "btnSearch");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    layout->addLayout(buttonRow({searchButton, cancel}));
    connect(searchButton, &QPushButton::clicked, this, &TfrmPickerSearch::search);
    connect(cancel, &QPushButton::clicked, this, &TfrmPickerSearch::reject);

    // Enter: list → text box → 查询(&S).
    new EnterChain({m_criterion, m_text}, searchButton, this);
    setMinimumWidth(360);
}

void TfrmPickerSearch::search()
{
    const int index = m_criterion->currentIndex();
    if (index < 0) {
        Msg::info(QStringLiteral("请选择查询依据！"), QStringLiteral("提示"), this);
        m_criterion->setFocus();
        return;
    }
    const SearchMode mode = m_fuzzy->isChecked() ? SearchMode::Fuzzy : SearchMode::Exact;
    // The false says that the criterion is not a date, which holds for all the picker's columns,
    // so both date values are left empty.
    const PersonnelFilter filter =
        searchCondition(QLatin1String(kPickerColumns[index].column), false, mode, {m_text->text(), {}, {}});
    // On failure the window stays open with its entries, so the search can be changed and tried
    // again.
    if (!runCommand([&] {
        openPickerList(m_data, filter.condition, filter.params);
    }, {QStringLiteral("错误"), {}, this}))
        return;
    accept();
}

// picked() refers to a member of the local window; returning by value copies the result before
// that window is destroyed.
std::optional<PickedFields> pickEmployee(DM_Data &data, QWidget *parent, PickerCaller caller)
{
    TfrmPicker picker(data, caller, parent);
    runModal(&picker);
    return picker.picked();
}

} // namespace qh
