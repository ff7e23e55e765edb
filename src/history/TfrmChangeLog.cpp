/*
 * Shows the change log a page at a time, with search, Excel export, printing and a check of the
 * log's chain. search() reads the boxes into m_filter, counts the matches into m_total and loads
 * the first page; paging then reuses that filter until the next search. m_pageStarts is a stack of
 * the id bounds of the pages walked through, its last element belonging to the page on screen, and
 * the page text and buttons are worked out from it. Apart from this, the first showing starts a
 * timer that verifies the chain in slices between the window's other events.
 */
#include "TfrmChangeLog.h"

#include "admin/OperatorRules.h"
#include "data/AppPaths.h"
#include "data/BaseSettings.h"
#include "data/ChangeLog.h"
#include "data/DM_Data.h"
#include "export/TDBGridToExcel.h"
#include "report/TfrmPreview.h"
#include "ui/Application.h"
#include "ui/BusyCursor.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"
#include "ui/OptionalDateBox.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <memory>
#include <QVBoxLayout>

namespace qh {

namespace {

// The grid's columns: field, title, width.
const GridColumn kColumns[] = {
    {QStringLiteral("at"), QStringLiteral("时间"), 135},
    {QStringLiteral("operator"), QStringLiteral("操作员"), 70},
    {QStringLiteral("command"), QStringLiteral("命令"), 130},
    {QStringLiteral("BID"), QStringLiteral("编号"), 70},
    {QStringLiteral("name"), QStringLiteral("姓名"), 70},
    {QStringLiteral("tbl"), QStringLiteral("数据表"), 90},
    {QStringLiteral("field"), QStringLiteral("项目"), 110},
    {QStringLiteral("old_value"), QStringLiteral("原值"), 200, ColumnKind::Text, Qt::AlignLeft | Qt::AlignVCenter},
    {QStringLiteral("new_value"), QStringLiteral("新值"), 200, ColumnKind::Text, Qt::AlignLeft | Qt::AlignVCenter},
};

// This entry carries an empty table name as its data, which the filter takes as no condition.
const QString kAllTables = QStringLiteral("（全部）");

// A date box's day; nullopt (after the message) when its text is no date.
std::optional<QDate> dateOf(OptionalDateBox *box)
{
    // Three outcomes: an empty box gives an invalid QDate, meaning no bound; a proper date gives
    // that day; other text gives nullopt. Callers must therefore test the optional first and
    // isValid() after it.
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return QDate();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        Msg::warning(QStringLiteral("请输入正确的日期格式！如：2008-08-08"), QStringLiteral("提醒"), box->window());
        box->setFocus();
        return std::nullopt;
    }
    return date;
}

} // namespace

TfrmChangeLog::TfrmChangeLog(DM_Data &data, const QString &employee, QWidget *parent)
    : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmChangeLog"));
    setWindowTitle(employee.isEmpty() ? QStringLiteral("变更记录")
                                      : QStringLiteral("变更记录 — %1").arg(employee));

    auto *criteria = new QGroupBox(QStringLiteral("查询条件"), this);
    m_from = new OptionalDateBox(criteria);
    m_from->setObjectName(QStringLiteral("FromDate"));
    m_to = new OptionalDateBox(criteria);
    m_to->setObjectName(QStringLiteral("ToDate"));
    // The empty first entry means any operator; clearSearch relies on it being at index 0.
    m_operator = editableList(criteria, "OperatorBox", QStringList{QString()} + operatorNames(data.UniCon1()));
    m_employee = new QLineEdit(employee, criteria);
    m_employee->setObjectName(QStringLiteral("EmployeeEdit"));
    m_employee->setPlaceholderText(QStringLiteral("编号或姓名"));
    m_table = new QComboBox(criteria);
    m_table->setObjectName(QStringLiteral("TableBox"));
    m_table->addItem(kAllTables, QString());
    // The caption is shown and the stored name kept as the item's data, which is what the filter
    // compares.
    for (const auto &[name, caption] : historyTables())
        m_table->addItem(caption, name);
    m_field = new QLineEdit(criteria);
    m_field->setObjectName(QStringLiteral("FieldEdit"));
    m_field->setPlaceholderText(QStringLiteral("项目名称的一部分"));
    auto *searchButton = namedButton(criteria, QStringLiteral("查询(&Q)"), "SearchBtn");
    auto *clearButton = namedButton(criteria, QStringLiteral("清除条件(&C)"), "ClearBtn");
    searchButton->setDefault(true);

    // Two rows of three labelled boxes, each row ending in its button.
    const std::pair<const char *, QWidget *> boxes[2][3] = {
        {{"日期从：", m_from}, {"到：", m_to}, {"操作员：", m_operator}},
        {{"员　工：", m_employee}, {"数据表：", m_table}, {"项　目：", m_field}},
    };
    QPushButton *const rowButtons[2] = {searchButton, clearButton};
    auto *form = new QGridLayout(criteria);
    // A label goes to column 2 * box and its field to the next one, which takes the spare width:
    // the third pair fills columns 4 and 5, leaving column 6 for the row's button.
    for (int row = 0; row < 2; ++row) {
        for (int box = 0; box < 3; ++box) {
            form->addWidget(new QLabel(QString::fromUtf8(boxes[row][box].first), criteria), row, 2 * box);
            form->addWidget(boxes[row][box].second, row, 2 * box + 1);
            form->setColumnStretch(2 * box + 1, 1);
        }
        form->addWidget(rowButtons[row], row, 6);
    }

    m_chainWarning = new QLabel(this);
    m_chainWarning->setObjectName(QStringLiteral("ChainWarning"));
    m_chainWarning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    m_chainWarning->setWordWrap(true);
    // Hidden until a broken chain is found; chainBroken() reads this very state.
    m_chainWarning->hide();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setHint(QStringLiteral("最新的变更在最上面；点击列头可在本页内排序"));
    m_grid->setColumns(QVector<GridColumn>(std::begin(kColumns), std::end(kColumns)));
    m_grid->setList(&m_list);
    m_grid->setMinimumSize(900, 360);

    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_newer = namedButton(this, QStringLiteral("上一页(&P)"), "NewerBtn");
    m_older = namedButton(this, QStringLiteral("下一页(&N)"), "OlderBtn");
    auto *find = namedButton(this, QStringLiteral("查找(&F)"), "FindBtn");
    auto *exportButton = namedButton(this, QStringLiteral("导出Excel(&E)"), "ExportBtn");
    auto *print = namedButton(this, QStringLiteral("打印(&R)"), "PrintBtn");
    auto *close = namedButton(this, QStringLiteral("关闭(&X)"), "CloseBtn");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pageLabel, 1);
    for (QPushButton *b : {m_newer, m_older, find, exportButton, print, close})
        bottom->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(criteria);
    layout->addWidget(m_chainWarning);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(searchButton, &QPushButton::clicked, this, &TfrmChangeLog::search);
    connect(clearButton, &QPushButton::clicked, this, &TfrmChangeLog::clearSearch);
    connect(m_newer, &QPushButton::clicked, this, &TfrmChangeLog::newerPage);
    connect(m_older, &QPushButton::clicked, this, &TfrmChangeLog::olderPage);
    connect(find, &QPushButton::clicked, m_grid, &DataGrid::openFind);
    connect(exportButton, &QPushButton::clicked, this, &TfrmChangeLog::exportList);
    connect(print, &QPushButton::clicked, this, &TfrmChangeLog::printList);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    QList<QWidget *> tabOrder;
    tabOrder << m_from << m_to << m_operator << searchButton << m_employee << m_table << m_field << clearButton
             << m_grid->table() << m_newer << m_older << find << exportButton << print << close;
    // setTabOrder links two widgets at a time, so the previous one is carried along; the first has
    // nothing to be linked to.
    QWidget *previous = nullptr;
    for (QWidget *w : std::as_const(tabOrder)) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }

    // Must come after the widgets are built: it reads the criteria boxes, fills the list and sets
    // the page label and buttons. An employee passed in is already in its box, so the first page
    // is limited to that person.
    search();
    resize(1100, 640);
}

void TfrmChangeLog::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    // A window can be shown more than once, for instance after being hidden; the chain is checked
    // on the first showing alone.
    if (m_chainChecked)
        return;
    m_chainChecked = true;
    // Once the window shows, a slice at a time on the window's turns, so that
    // the first page can be read and searched while a long history is
    // checked: a broken chain is said in the window and in a message.
    auto verifier = std::make_shared<changelog::ChainVerifier>();
    // The lambda shares ownership of the verifier, which keeps its progress from one slice to the
    // next and goes when the timer is deleted.
    m_chainTimer = new QTimer(this);
    connect(m_chainTimer, &QTimer::timeout, this, [this, verifier] {
        bool more = false;
        // Work of the window's own, not a command: no hourglass over every slice.
        const bool read = reportFailures([&] { more = verifier->step(m_data.UniCon1(), kChainEntriesAStep); });
        // More entries remain, so the timer is left running for the next slice. A failed read ends
        // the check.
        if (read && more)
            return;
        // Stopped and forgotten before the warning opens, so chainCheckRunning() is already false
        // by then. deleteLater is needed because this code runs inside the timer's own signal:
        // deleting it at once would destroy the running lambda.
        m_chainTimer->stop();
        m_chainTimer->deleteLater();
        m_chainTimer = nullptr;
        // A failed read says nothing about the chain, so it leaves the warning hidden, as an
        // intact chain does.
        if (!read || verifier->result().intact())
            return;
        const QString message = changelog::brokenChainMessage(verifier->result());
        m_chainWarning->setText(message);
        m_chainWarning->show();
        Msg::warning(message, QStringLiteral("警告"), this);
    });
    // An interval of 0 fires whenever the event loop has handled what was waiting, so typing and
    // painting get their turn between slices.
    m_chainTimer->start(0);
}

bool TfrmChangeLog::chainCheckRunning() const
{
    // Also false before the first showing, when there is no timer yet.
    return m_chainTimer != nullptr;
}

bool TfrmChangeLog::chainBroken() const
{
    // isHidden() tells whether the label itself was hidden, so the answer does not depend on the
    // window being on screen, as isVisible() would.
    return !m_chainWarning->isHidden();
}

void TfrmChangeLog::search()
{
    // Both dates are checked before anything is changed: after a wrong one the former filter,
    // count and page stay.
    const std::optional<QDate> from = dateOf(m_from);
    if (!from)
        return;
    const std::optional<QDate> to = dateOf(m_to);
    if (!to)
        return;
    // Compared only when both bounds are given. Equal dates are allowed and find the entries of
    // that single day.
    if (from->isValid() && to->isValid() && *from > *to) {
        Msg::warning(QStringLiteral("开始日期不能晚于结束日期！"), QStringLiteral("提醒"), this);
        m_from->setFocus();
        return;
    }
    // The values stand in the order of HistoryFilter's members; a member moved there must be moved
    // here.
    m_filter = {*from, *to, m_operator->currentText().trimmed(), m_employee->text().trimmed(),
                m_table->currentData().toString(), m_field->text().trimmed()};
    // Counted once per search, not per page, so entries written later do not change the total
    // until the next search.
    runCommand([&] { m_total = countHistory(m_data.UniCon1(), m_filter); }, {QStringLiteral("错误"), {}, this});
    // The old bounds belong to the former filter. Emptied first, the stack then receives 0 as the
    // start of the new first page.
    m_pageStarts.clear();
    showPage(0);
}

void TfrmChangeLog::clearSearch()
{
    // The casts give the list one element type, as the date boxes are of a class derived from
    // QLineEdit.
    for (QLineEdit *box : {static_cast<QLineEdit *>(m_from), static_cast<QLineEdit *>(m_to), m_employee, m_field})
        box->clear();
    m_operator->setCurrentIndex(0);
    m_table->setCurrentIndex(0);
    search();
}

void TfrmChangeLog::showPage(qint64 beforeId)
{
    runCommand([&] { openHistoryPage(m_data.UniCon1(), m_list, m_filter, beforeId, kPageSize); },
               {QStringLiteral("错误"), {}, this});
    // Going forward adds a bound; going back finds it already last and adds nothing. From [0], an
    // older page bounded by id 501 makes [0, 501]; newerPage cuts that to [0] and shows 0 again,
    // leaving [0].
    if (m_pageStarts.isEmpty() || m_pageStarts.last() != beforeId)
        m_pageStarts.append(beforeId);
    if (!m_list.isEmpty())
        m_list.setCurrentRow(0);
    updatePaging();
}

void TfrmChangeLog::olderPage()
{
    // A page that is not full has nothing older after it.
    if (m_list.rowCount() < kPageSize)
        return;
    showPage(m_list.integer(m_list.rowCount() - 1, QStringLiteral("id")));
}

void TfrmChangeLog::newerPage()
{
    // With one bound left the newest page is on screen. Otherwise the current page's bound is
    // dropped and the one beneath it loaded anew from the database.
    if (m_pageStarts.size() < 2)
        return;
    m_pageStarts.removeLast();
    showPage(m_pageStarts.last());
}

QString TfrmChangeLog::pageText() const
{
    if (m_total == 0)
        return QStringLiteral("没有符合条件的变更记录");
    // The earlier pages were full, so their number gives the first position. Were a page 100
    // entries, two bounds and 37 rows would give 101 to 137.
    const qint64 first = qint64(m_pageStarts.size() - 1) * kPageSize + 1;
    return QStringLiteral("共 %1 条，显示第 %2–%3 条").arg(m_total).arg(first).arg(first + m_list.rowCount() - 1);
}

void TfrmChangeLog::updatePaging()
{
    m_pageLabel->setText(pageText());
    m_newer->setEnabled(m_pageStarts.size() > 1);
    // A full page alone does not prove that more follow, so the total is asked as well: with pages
    // of 100 and 200 matches, the second page is full, yet 2 * 100 < 200 fails and the button is
    // off.
    m_older->setEnabled(m_list.rowCount() == kPageSize &&
                        qint64(m_pageStarts.size()) * kPageSize < m_total);
}

void TfrmChangeLog::exportList()
{
    if (m_list.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要导出的数据！"));
        return;
    }
    // The list holds the page on screen, so the workbook gets that page's rows and not the whole
    // search result.
    exportShownGrid(this, m_grid, QStringLiteral("变更记录"));
}

void TfrmChangeLog::printList()
{
    if (m_list.isEmpty()) {
        Msg::info(QStringLiteral("没有要打印的数据！"));
        return;
    }
    const QString file = QDir(paths::reportFolder()).filePath(QStringLiteral("changelog.rmf"));
    if (!templateAvailable(file))
        return;
    // The engine is a member used again for each printing, so what the last one left is cleared
    // before the template is loaded.
    m_engine.clear();
    if (!m_engine.load(file)) {
        Msg::error(m_engine.error());
        return;
    }
    {
        // The block ends the hourglass before the preview opens.
        BusyCursor busy;
        const QString unit = readBaseSettings(m_data.UniCon1()).title;
        m_engine.setMemo(QStringLiteral("Meo_Title"), unit);
        m_engine.setAuthor(unit);
        // Bound by address: the report prints the rows of the page now in the list.
        m_engine.bindList(&m_list);
    }
    showReportPreview(m_engine, this);
}

} // namespace qh
