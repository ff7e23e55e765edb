/*
 * Turns one RecordKind into a working list window: the constructor picks tool bar buttons, grid
 * columns and message texts from the kind, so dated records, note books and histories share this
 * code. Button clicks reach the public methods, which test permission and rows as needed and then
 * open a modal form, run a database command or hand the grid or report engine on. The rows live in
 * a list model that DM_Data supplies and this window refers to; loading, searching and the
 * reminder replace its content, and the grid and the return button follow its signals. Printing
 * and designing share one report engine, which loadTemplate() refills for each use.
 */
#include "TfrmRecordList.h"

#include "data/BaseSettings.h"

#include "RecordRules.h"
#include "TfrmRecordEntry.h"
#include "TfrmRecordSearch.h"
#include "admin/CheckPermission.h"
#include "records/RecordImport.h"
#include "export/TDBGridToExcel.h"
#include "data/AppPaths.h"
#include "data/DM_Data.h"
#include "data/ItemCaptions.h"
#include "report/TfrmDesigner.h"
#include "report/TfrmPreview.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/BusyCursor.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <algorithm>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QGuiApplication>
#include <QHash>
#include <QToolBar>
#include <QStandardPaths>
#include <span>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

namespace {

// The tool bar in order; nullptr captions are separators.
struct ToolEntry {
    const char *caption;
    // Serves as key into the constructor's handler table, as the QAction's object name and as the
    // argument of action(), so a renamed button must be changed in each of these places.
    const char *objectName;
};
// Empty captions are the kind's own: its add caption, its return command and its reminder.
const ToolEntry kTools[] = {
    {"", "AddBtn"},         {"修改", "EditBtn"},       {"删除", "DelBtn"},     {nullptr, nullptr},
    {"", "ReturnBtn"},      {"查找", "FindBtn"},       {"刷新", "RefreshBtn"}, {"导出Excel", "ExportBtn"},
    {"导入Excel", "ImportBtn"}, {"", "ExpiryBtn"},      {nullptr, nullptr},        {"报表打印", "PrintBtn"}, {"报表设计", "DesignBtn"},
    {nullptr, nullptr},     {"关闭", "CloseBtn"},
};
// The note books (records of no employee) have their own order and separators.
const ToolEntry kNoteBookTools[] = {
    {"", "AddBtn"},        {"修改", "EditBtn"},     {"删除", "DelBtn"},   {nullptr, nullptr}, {"查找", "FindBtn"},
    {"刷新", "RefreshBtn"}, {nullptr, nullptr},      {"导出Excel", "ExportBtn"}, {"报表打印", "PrintBtn"},
    {nullptr, nullptr},    {"关闭", "CloseBtn"},
};


} // namespace

TfrmRecordList::TfrmRecordList(DM_Data &data, const RecordKind &kind, QWidget *parent)
    : TfrmRecordList(data, kind, Loading::OnOpen, parent)
{
}

// The working constructor. m_kind and m_list are references, so the kind and the DM_Data must
// outlive the window.
TfrmRecordList::TfrmRecordList(DM_Data &data, const RecordKind &kind, Loading loading, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_kind(kind), m_list(data.UniQuery8())
{
    setObjectName(QStringLiteral("frm") + QLatin1String(kind.table));
    setWindowTitle(kindText(kind.listCaption));
    setProperty(kResizableWindow, true);
    releaseOnClose(m_list);
    // While rows are still arriving, rowCount() may be below the final number; code that needs the
    // full count calls completeFill() first, as loadTemplate() does.
    m_list.setFillsInSlices(true); // a year of salaries at 100,000 employees is a million rows

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Maps object names to actions for the plain buttons. ExpiryBtn and ImportBtn are absent
    // because their branches below connect themselves. A new plain button needs an entry: value()
    // returns an empty std::function for an unknown name, and calling that throws. Since the
    // lambdas call loadList() and deleteRecord() at click time, a derived window's overrides are
    // reached.
    const QHash<QString, std::function<void()>> handlers = {
        {QStringLiteral("AddBtn"), [this] { addRecord(); }},         {QStringLiteral("EditBtn"), [this] { editRecord(); }},
        {QStringLiteral("DelBtn"), [this] { deleteRecord(); }},      {QStringLiteral("ReturnBtn"), [this] { returnLeave(); }},
        {QStringLiteral("FindBtn"), [this] { searchRecords(); }},    {QStringLiteral("RefreshBtn"), [this] { loadList(); }},
        {QStringLiteral("ExportBtn"), [this] { exportList(); }},     {QStringLiteral("PrintBtn"), [this] { printList(); }},
        {QStringLiteral("DesignBtn"), [this] { designReport(); }},   {QStringLiteral("CloseBtn"), [this] { reject(); }},
    };
    // The two tables are arrays of different length and so of different type; both are converted
    // to spans to give the conditional one common type.
    const std::span<const ToolEntry> tools = kind.standalone ? std::span<const ToolEntry>(kNoteBookTools)
                                                             : std::span<const ToolEntry>(kTools);
    for (const ToolEntry &tool : tools) {
        // Must stay the first test: a separator has a null caption and a null name, and the
        // caption is dereferenced further down.
        if (!tool.caption) {
            bar->addSeparator();
            continue;
        }
        const QString name = QLatin1String(tool.objectName);
        // Only a kind with a state column can tell an open leave from a returned one, so other
        // kinds get no such button and action("ReturnBtn") gives nullptr for them.
        if (name == QLatin1String("ReturnBtn") && !kind.stateColumn)
            continue;
        if (kind.history && (name == QLatin1String("AddBtn") || name == QLatin1String("EditBtn")))
            continue; // a history is only looked at, searched, printed and thinned out
        // These two also have empty captions, so they must be dealt with before the empty-caption
        // branch below, which takes what is left for the reminder. They bring their own
        // separators: with separatorAfterAdd and a state column the bar runs add | edit, delete |
        // return | find; without separatorAfterAdd the separator stands before add instead of
        // after it.
        if (name == QLatin1String("ReturnBtn") || name == QLatin1String("AddBtn")) {
            const bool add = name == QLatin1String("AddBtn");
            // (The note books' table places its separators itself.)
            if (add && !kind.separatorAfterAdd && !kind.standalone)
                bar->addSeparator();
            QAction *action = bar->addAction(add ? kindText(kind.addCaption) : QStringLiteral("销假"));
            action->setObjectName(name);
            connect(action, &QAction::triggered, this, handlers.value(name));
            m_actions << action;
            if ((!add || kind.separatorAfterAdd) && !kind.standalone)
                bar->addSeparator();
            continue;
        }
        if (*tool.caption == '\0') { // the kind's reminder: a menu, or a plain button for a single item
            if (!kind.expiryButton)
                continue;
            if (kind.expiryItems.size() == 1) {
                QAction *button = bar->addAction(kindText(kind.expiryButton));
                button->setObjectName(name);
                button->setToolTip(kindText(kind.expiryHint));
                // Captures the kind by reference and looks the item up at the click, which again
                // relies on the kind outliving the window.
                connect(button, &QAction::triggered, this, [this, &kind] { showExpiring(kind.expiryItems.first()); });
                m_actions << button;
                continue;
            }
            m_expiryMenu = new QMenu(this);
            m_expiryMenu->setObjectName(QStringLiteral("ExpiryMenu"));
            // Each handler keeps a reference to an element of kind.expiryItems, so that container
            // must not be changed while the window exists.
            for (const ExpiryItem &item : kind.expiryItems)
                m_expiryMenu->addAction(kindText(item.caption), this, [this, &item] { showExpiring(item); });
            QAction *menuAction = bar->addAction(kindText(kind.expiryButton));
            menuAction->setObjectName(QLatin1String(tool.objectName));
            menuAction->setToolTip(kindText(kind.expiryHint));
            menuAction->setMenu(m_expiryMenu);
            // A click has to open the menu at once, because the action itself has no handler
            // connected. The tool bar creates the button for the action, hence the look-up through
            // widgetForAction().
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(menuAction)))
                button->setPopupMode(QToolButton::InstantPopup);
            m_actions << menuAction;
            continue;
        }
        if (name == QLatin1String("DesignBtn") && !kind.designable)
            continue;
        if (name == QLatin1String("ImportBtn")) {
            // The kinds of dated records take new records from a workbook (not the histories).
            if (kind.history || kind.standalone)
                continue;
            m_importMenu = new QMenu(this);
            m_importMenu->setObjectName(QStringLiteral("ImportMenu"));
            m_importMenu->addAction(QStringLiteral("从Excel导入……"), this, &TfrmRecordList::importList)
                ->setObjectName(QStringLiteral("ImportAction"));
            m_importMenu->addAction(QStringLiteral("保存导入模板……"), this, &TfrmRecordList::saveImportTemplate)
                ->setObjectName(QStringLiteral("TemplateAction"));
            QAction *menuAction = bar->addAction(QString::fromUtf8(tool.caption));
            menuAction->setObjectName(name);
            menuAction->setToolTip(QStringLiteral("从Excel工作簿导入新的记录（表头为列表的栏名）"));
            menuAction->setMenu(m_importMenu);
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(menuAction)))
                button->setPopupMode(QToolButton::InstantPopup);
            m_actions << menuAction;
            continue;
        }
        // The print button has a caption in the table, but the kind's printCaption replaces it;
        // the other buttons reaching this point use the table's text.
        const bool print = name == QLatin1String("PrintBtn");
        QAction *action = bar->addAction(kindText(print ? kind.printCaption : tool.caption));
        action->setObjectName(QLatin1String(tool.objectName));
        connect(action, &QAction::triggered, this, handlers.value(name));
        m_actions << action;
    }

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setHint(kind.listHint      ? kindText(kind.listHint)
                    : kind.history ? QStringLiteral("点击列头进行排序")
                                   : QStringLiteral("双击修改，点击列头进行排序"));
    QVector<GridColumn> columns;
    for (const RecordColumn &c : kind.columns) {
        GridColumn column{QLatin1String(c.field), kindText(c.title), c.width, c.kind};
        if (c.kind == ColumnKind::Memo)
            column.alignment = Qt::AlignLeft; // long texts read from the left, over several lines
        columns << column;
    }
    m_grid->setColumns(columns);
    m_grid->setList(&m_list);
    // Histories have no edit button, and leaving out this connection keeps a double click from
    // opening the entry form by another way.
    if (!kind.history)
        connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] { editRecord(); });
    // 销假 is offered for an open leave only, however its row was reached.
    connect(&m_list, &ListModel::currentRowChanged, this, &TfrmRecordList::updateReturnAction);
    // A change of current row alone is not enough: a reload resets the model, and an edit can
    // change the state of the row that stays current.
    connect(&m_list, &QAbstractItemModel::modelReset, this, &TfrmRecordList::updateReturnAction);
    connect(&m_list, &QAbstractItemModel::dataChanged, this, &TfrmRecordList::updateReturnAction);

    m_grid->setMinimumSize(480, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);

    // A derived window that passes ByCaller must do the steps below itself, after setting its
    // columns. It cannot leave them to this constructor, because a virtual call made here runs
    // this class's loadList() and not the override.
    if (loading == Loading::ByCaller)
        return;
    // The footer's cells count and add up whatever the list holds; they are set once.
    setUpFooter();
    loadList();
    // Comes after loading, since the size depends on the row count and on the column titles just
    // read.
    fitToList();
}

// Computes the size from the grid, the bar, the spacing and the margins. With 5 rows it asks for
// room for 16, with 40 rows for 40. Width and height are then capped separately at nine tenths of
// the available screen: on 1920 x 1080 that is 1728 x 972.
void TfrmRecordList::fitToList()
{
    // Wide enough for every column and tall enough for the rows (at least a
    // screenful's worth of room for new ones), as far as the screen allows.
    constexpr int kRowsAtLeast = 16;
    const QSize grid = m_grid->sizeForRows(qMax(m_list.rowCount(), kRowsAtLeast));
    const QMargins margins = layout()->contentsMargins();
    const QWidget *bar = findChild<QToolBar *>();
    QSize wanted(qMax(grid.width(), bar ? bar->sizeHint().width() : 0) + margins.left() + margins.right(),
                 grid.height() + (bar ? bar->sizeHint().height() : 0) + layout()->spacing() + margins.top() +
                     margins.bottom());
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(wanted);
}

// Gives nullptr when the kind has no such button, so callers must test the result. Separators are
// not kept in m_actions.
QAction *TfrmRecordList::action(const char *objectName) const
{
    for (QAction *a : m_actions) {
        if (a->objectName() == QLatin1String(objectName))
            return a;
    }
    return nullptr;
}

// Changes captions only; fields, widths and order stay as the constructor or a derived window set
// them. If there are fewer titles than columns, the remaining columns keep their present caption.
void TfrmRecordList::applyColumnCaptions()
{
    const QStringList titles = recordColumnTitles(m_data.UniCon1(), m_kind);
    QVector<GridColumn> columns = m_grid->gridModel()->columns();
    for (int c = 0; c < columns.size() && c < titles.size(); ++c)
        columns[c].caption = titles[c];
    m_grid->setColumns(columns);
}

// Reads the titles anew on each call, so a refresh also picks up changed captions. No filter is
// passed here, unlike in showExpiring(), so refreshing leaves the narrowed reminder list.
void TfrmRecordList::loadList()
{
    runCommand([&] {
        applyColumnCaptions();
        openRecordList(m_data.UniCon1(), m_list, m_kind);
    });
}

// Gives each column at most one footer cell, with label and count taking precedence over a sum.
// For columns Date, BID, Name, Amount with footerSum on Amount, the label goes to index 1, the
// count to 2 and the sum to 3. Without a BID column, indexes 0 and 1 take label and count even if
// they are marked for summing.
void TfrmRecordList::setUpFooter()
{
    // "合计:" under 编号 and the count under 姓名, wherever the grid puts them;
    // lists without an employee number put them under their first two columns.
    const QVector<GridColumn> &columns = m_grid->gridModel()->columns();
    const bool numbered = std::any_of(columns.cbegin(), columns.cend(),
                                      [](const GridColumn &c) { return c.field == QLatin1String("BID"); });
    for (int c = 0; c < columns.size(); ++c) {
        if (numbered ? columns[c].field == QLatin1String("BID") : c == 0)
            m_grid->setFooter(c, {FooterCell::Text, kindText(m_kind.footerLabel)});
        else if (numbered ? columns[c].field == QLatin1String("Name") : c == 1)
            m_grid->setFooter(c, {FooterCell::Count});
        else if (c < m_kind.columns.size() && m_kind.columns[c].footerSum)
            m_grid->setFooter(c, {FooterCell::Sum});
    }
}

// A list not yet opened counts as empty, so a caller that passes this test may go on to read the
// current row.
bool TfrmRecordList::listEmpty() const
{
    return !m_list.isOpen() || m_list.isEmpty();
}

// Answers true without asking when the kind does not have permissionsInside set. returnLeave() and
// importList() bypass this and call CheckPermission() for whatever kind they serve.
bool TfrmRecordList::permitted(const char *permissionSuffix) const
{
    return !m_kind.permissionsInside || CheckPermission(m_kind.permissionFor(permissionSuffix));
}

// The form lives on the stack, so runModal() must finish with it before this returns. Being
// virtual, this is where a derived window can put another form behind adding and editing.
void TfrmRecordList::runEntry(TfrmRecordEntry::Mode mode)
{
    TfrmRecordEntry entry(m_data, m_kind, mode, this);
    runModal(&entry);
}

void TfrmRecordList::addRecord()
{
    if (permitted("_add"))
        runEntry(TfrmRecordEntry::Mode::Add);
}

// Permission is tested first, so an operator without it does not get the message about an empty
// list.
bool TfrmRecordList::mayActOnCurrent(const char *permissionSuffix, const char *nothingMessage)
{
    if (!permitted(permissionSuffix))
        return false;
    if (listEmpty()) {
        Msg::info(kindText(nothingMessage));
        return false;
    }
    return true;
}

// Reached from the button and from a double click on a row, so both pass the same checks.
void TfrmRecordList::editRecord()
{
    if (mayActOnCurrent("_edit", m_kind.nothingToEdit))
        runEntry(TfrmRecordEntry::Mode::Edit);
}

// Asks only after permission and a current row are certain, because the question may quote that
// row's name.
void TfrmRecordList::deleteRecord()
{
    if (!mayActOnCurrent("_delete", m_kind.nothingToDelete))
        return;
    if (!Msg::ask(deleteQuestion()))
        return;
    runCommand([&] {
        // The qh:: is required: inside the class the plain name finds this member function and
        // hides the free function that deletes the row.
        qh::deleteRecord(m_data.UniCon1(), m_kind, m_list.currentKey().toLongLong());
    });
}

// The placeholder is looked for first because QString::arg() warns when the text has none.
QString TfrmRecordList::deleteQuestion() const
{
    const QString question = kindText(m_kind.deleteQuestion);
    // Most questions name the employee; some ask about "the selected row".
    return question.contains(QLatin1String("%1")) ? question.arg(m_list.fieldText(QStringLiteral("Name"))) : question;
}

// The order of the tests matters: the state column may be null and the list may be empty, and both
// are ruled out before the field is read. The comparison is exact, so stored text must equal
// returnedState.
bool TfrmRecordList::currentIsReturned() const
{
    return m_kind.stateColumn && !listEmpty() &&
           m_list.fieldText(QLatin1String(m_kind.stateColumn)) == QString::fromUtf8(m_kind.returnedState);
}

// Does nothing for kinds without the button. On an empty list the button stays enabled, and
// returnLeave() then answers with its own message.
void TfrmRecordList::updateReturnAction()
{
    if (QAction *returnAction = action("ReturnBtn"))
        returnAction->setEnabled(!currentIsReturned());
}

// Repeats the state test although the button is disabled for a returned leave, since this method
// is public and can be called without the button. It opens the form directly and does not pass
// through runEntry(), so an override of that has no effect here.
void TfrmRecordList::returnLeave()
{
    if (!CheckPermission(m_kind.permissionFor("_xiaojia")))
        return;
    if (listEmpty()) {
        Msg::info(QStringLiteral("没有要销假的请假数据！"));
        return;
    }
    if (currentIsReturned()) {
        Msg::info(QStringLiteral("这条请假记录已经销假，不能再次销假！"));
        return;
    }
    TfrmRecordEntry entry(m_data, m_kind, TfrmRecordEntry::Mode::Return, this);
    runModal(&entry);
}

// Nothing is handed back: the form gets the same DM_Data and puts its result into the list this
// window already shows.
void TfrmRecordList::searchRecords()
{
    TfrmRecordSearch search(m_data, m_kind, this);
    runModal(&search);
}

void TfrmRecordList::exportList()
{
    if (listEmpty()) {
        Msg::info(kindText(m_kind.nothingToExport));
        return;
    }
    // A kind without an exportQuestion exports straight away; the null test also keeps kindText()
    // from being called on it.
    if (m_kind.exportQuestion && !Msg::ask(kindText(m_kind.exportQuestion)))
        return;
    exportShownGrid(this, m_grid, kindText(m_kind.listCaption));
}

// Works in three stages: check the workbook, ask with the number of records found, then write.
// Cancelling the file choice, a failed check, a refusal or a "no" ends it before importRecords()
// is called.
void TfrmRecordList::importList()
{
    if (!CheckPermission(m_kind.permissionFor("_add")))
        return;
    const QString file = Dialogs::openFile(this, QStringLiteral("请选择要导入的Excel文件"),
                                           FileFilter(QStringLiteral("Excel(*.xls *.xlsx)")));
    if (file.isEmpty())
        return;
    // Filled by the first job and handed to the second, so what is imported is the result the
    // operator was asked about, not a second reading of the workbook.
    RecordImportCheck check;
    if (!runLongWork({this, QStringLiteral("正在检查工作表中的数据……"), 0},
                     [&](LongTask &) { check = checkRecordImport(m_data.UniCon1(), m_kind, file); },
                     {QStringLiteral("错误"), {}, this}))
        return;
    if (check.refusal) {
        Msg::error(*check.refusal, QStringLiteral("提示"), this);
        return;
    }
    if (!Msg::ask(QStringLiteral("工作表中共有 %1 条%2记录，确实要导入吗？").arg(check.entries.size()).arg(kindText(m_kind.listCaption)),
                  QStringLiteral("提示"), this))
        return;
    int imported = 0;
    if (!runLongWork({this, QStringLiteral("正在导入……"), 0, false},
                     [&](LongTask &) { imported = importRecords(m_data.UniCon1(), m_kind, check, QFileInfo(file).fileName()); },
                     {QStringLiteral("错误"), {}, this}))
        return;
    Msg::info(recordImportSuccessMessage(m_kind, imported), QStringLiteral("提示"), this);
}

void TfrmRecordList::saveImportTemplate()
{
    // writableLocation() may return an empty string; the home folder then serves as the suggested
    // place.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file = Dialogs::saveFile(this, QStringLiteral("保存导入模板"), FileFilter(QStringLiteral("Excel(*.xlsx)")),
                                           StartPlace(QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                                          .filePath(QStringLiteral("%1导入模板.xlsx").arg(kindText(m_kind.listCaption)))));
    if (file.isEmpty())
        return;
    if (runCommand([&] { writeRecordImportTemplate(m_kind, file); }, {QStringLiteral("错误"), {}, this}))
        Msg::info(QStringLiteral("导入模板已保存到：\n%1").arg(QDir::toNativeSeparators(file)), QStringLiteral("提示"), this);
}

// Replaces the list's rows with those matching the item's filter, using the kind's number of days
// and the date at the click. Both database steps share one runCommand(), so a failure in either
// ends here without the "nothing found" message.
void TfrmRecordList::showExpiring(const ExpiryItem &item)
{
    if (!runCommand([&] {
        const int days = expiryDays(m_data.UniCon1(), m_kind);
        openRecordList(m_data.UniCon1(), m_list, m_kind, expiryFilter(m_kind, item, QDate::currentDate(), days));
    }))
        return;
    if (m_list.isEmpty())
        Msg::info(kindText(item.emptyMessage));
}

QString TfrmRecordList::templateFile() const
{
    return QDir(paths::reportFolder()).filePath(QLatin1String(m_kind.reportTemplate));
}

// Prepares m_engine for printing and for the designer alike. The engine is a member used again and
// again, so it is cleared before each load. Memos are set after loading, because they overwrite
// texts of the loaded template; one whose caption key is not found keeps the template's text.
bool TfrmRecordList::loadTemplate()
{
    m_engine.clear();
    if (!m_engine.load(templateFile())) {
        Msg::error(m_engine.error());
        return false;
    }
    const auto captions = readItemCaptions(m_data.UniCon1());
    for (const ReportCaptionMemo &memo : m_kind.reportMemos) {
        const QString key = QLatin1String(memo.captionKey);
        if (captions.contains(key))
            m_engine.setMemo(QLatin1String(memo.memo), captions.value(key).caption);
    }
    m_list.completeFill(); // the count and the printout cover every row
    // The text is the prefix directly followed by the number, so 120 rows give the prefix and then
    // 120.
    if (m_kind.countMemo)
        m_engine.setMemo(QLatin1String(m_kind.countMemo), kindText(m_kind.countPrefix) + QString::number(m_list.rowCount()));
    return true;
}

// The rows are tested first, then the template file, and only then is the template loaded; each
// failure stops before the engine is bound to the list.
void TfrmRecordList::printList()
{
    if (listEmpty()) {
        Msg::info(kindText(m_kind.nothingToPrint));
        return;
    }
    if (!templateAvailable(templateFile()) || !loadTemplate())
        return;
    {
        // Its block ends before the preview opens, so the busy cursor does not stay on while the
        // operator looks at the pages.
        BusyCursor busy;
        // The heading names the unit, as every printout of the system does (only
        // for printing: the designer keeps the template's own text).
        const QString unit = readBaseSettings(m_data.UniCon1()).title;
        // A template without this object is still printed; the unit then appears only as the
        // document's author.
        if (m_engine.findObject(QStringLiteral("Meo_Title")))
            m_engine.setMemo(QStringLiteral("Meo_Title"), unit);
        m_engine.setAuthor(unit);
        m_engine.bindList(&m_list);
    }
    showReportPreview(m_engine, this);
}

void TfrmRecordList::designReport()
{
    // The template is tested before the permission.
    if (!templateAvailable(templateFile()))
        return;
    // Permission comes before loading, so a refusal leaves the engine's content untouched.
    if (!permitted("_edit_report") || !loadTemplate())
        return;
    // The designer needs no rows: with a list that is not open it gets an empty set of column
    // names.
    TfrmDesigner designer(m_engine, m_list.isOpen() ? m_list.columns() : QStringList(), this);
    runModal(&designer);
}

} // namespace qh
