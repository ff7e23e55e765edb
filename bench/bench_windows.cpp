// Windows that do more than their rules: each built and painted offscreen,
// next to the rules' own work as its floor.

#include "BenchArchive.h"

#include "admin/Session.h"
#include "app/TfrmBirthday.h"
#include "app/TfrmMain.h"
#include "changes/Tfrmfuzhi.h"
#include "changes/Tfrmlizhi_history.h"
#include "data/DM_Data.h"
#include "data/DatabaseKey.h"
#include "data/ListModel.h"
#include "documents/TfrmDocumentExpiry.h"
#include "export/TDBGridToExcel.h"
#include "history/TfrmChangeLog.h"
#include "personnel/PersonnelList.h"
#include "personnel/TfrmPicker.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"
#include "records/TfrmRecordEntry.h"
#include "records/TfrmRecordList.h"
#include "stats/Statistics.h"
#include "stats/TfrmDB_Chart.h"
#include "tools/TfrmYbqh.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sodium.h>

using namespace qh;

namespace {

DM_Data &data()
{
    static std::unique_ptr<DM_Data> dm = DM_Data::openFile(bench::benchArchive(), defaultDatabaseKey());
    return *dm;
}

int departmentCategory()
{
    for (int i = 0; i < int(statCategories().size()); ++i) {
        if (qstrcmp(statCategories().at(i).column, "Department") == 0)
            return i;
    }
    return 0;
}

void BM_StatisticsByDepartment_Floor(benchmark::State &state)
{
    qsizetype groups = 0;
    for (auto _ : state)
        groups = computeStatistic(data().UniCon1(), departmentCategory()).groups.size();
    state.counters["groups"] = double(groups);
}

// The statistics window opened on the departments, its chart painted once.
void BM_StatisticsWindowByDepartment(benchmark::State &state)
{
    for (auto _ : state) {
        TfrmDB_Chart window(data(), departmentCategory());
        window.show();
        benchmark::DoNotOptimize(window.chartView()->grab());
    }
}

BENCHMARK(BM_StatisticsByDepartment_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowByDepartment)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- first rows

// The time from start() to the first paint of a grid (with rows, when
// `withRows`): the moment the operator sees them.
class FirstPaint : public QObject {
public:
    FirstPaint(DataGrid *grid, bool withRows) : m_grid(grid), m_withRows(withRows)
    {
        grid->table()->viewport()->installEventFilter(this);
    }
    void start()
    {
        m_clock.start();
        m_ms = -1;
    }
    double ms() const { return m_ms; }
    int rowsThen() const { return m_rows; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_ms < 0 && m_clock.isValid() &&
            (!m_withRows || m_grid->gridModel()->rowCount() > 0)) {
            m_ms = double(m_clock.nsecsElapsed()) / 1e6;
            m_rows = m_grid->gridModel()->rowCount();
        }
        return false;
    }

private:
    DataGrid *m_grid;
    bool m_withRows;
    QElapsedTimer m_clock;
    double m_ms = -1;
    int m_rows = 0;
};

// The longest the window program went without a turn of its event loop
// (without taking input) while it was watched: a timer that fires at every
// turn notes the gaps between them.
class StallWatch {
public:
    StallWatch()
    {
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_last = 0;
        m_clock.start();
        m_tick.start();
    }
    double stop()
    {
        m_tick.stop();
        m_longest = qMax(m_longest, double(m_clock.nsecsElapsed()) / 1e6 - m_last);
        return m_longest;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

// Turns the event loop until `done` holds (or 60 s have gone by).
template <typename Done>
void spinUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The statement's rows read bare into packed rows; their number.
qint64 readRowsBare(const QString &sql)
{
    Statement st(data().UniCon1(), sql);
    ResultSet kept = ResultSet::shapeOf(st);
    while (st.step())
        kept.appendStatementRow(st);
    return kept.rowCount();
}

void stepRows(const QString &sql, benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state)
        rows = readRowsBare(sql);
    state.counters["rows"] = double(rows);
}

// The rows the main window shows at login, all of them and its first screen,
// read bare into packed rows.
void BM_LoginList_Floor(benchmark::State &state) { stepRows(personnelListSql({}), state); }
void BM_LoginFirstScreen_Floor(benchmark::State &state)
{
    stepRows(personnelListSql({}) + QStringLiteral(" limit %1").arg(ListModel::kFirstScreenRows), state);
}
// What the first paint after Enter needs and no more: the operator's stored
// hash read and checked (libsodium's own verification), then one screen of rows.
void BM_LoginFirstScreenWithPassword_Floor(benchmark::State &state)
{
    const QString firstScreen = personnelListSql({}) + QStringLiteral(" limit %1").arg(ListModel::kFirstScreenRows);
    if (sodium_init() < 0) // (the library's fastest code is chosen here, as the program does)
        state.SkipWithError("libsodium did not start");
    qint64 rows = 0;
    for (auto _ : state) {
        Statement stored(data().UniCon1(), QStringLiteral("select userpass from operator where username=?"));
        stored.bindAll({QStringLiteral("管理员")});
        const QByteArray hash = stored.step() ? stored.column(0).toString().toUtf8() : QByteArray();
        benchmark::DoNotOptimize(crypto_pwhash_str_verify(hash.constData(), "888", 3));
        rows = readRowsBare(firstScreen);
    }
    state.counters["rows"] = double(rows);
}

// Enter on the login window to the first paint of the grid with rows; the
// counters say when the reminders were done and when the last row came.
void BM_LoginToFirstRows(benchmark::State &state)
{
    double remindersMs = 0;
    double filledMs = 0;
    double afterCheckMs = 0;
    double stallMs = 0;
    int rowsShown = 0;
    for (auto _ : state) {
        StallWatch stalls;
        ui::TestRecorder recorder;
        recorder.allowUnscripted();
        TfrmMain main(data());
        auto *grid = main.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        FirstPaint painted(grid, true);
        QElapsedTimer sinceEnter;
        FirstPaint paintedAfterCheck(grid, true);
        recorder.onNextDialog([&](QDialog *login) {
            login->findChild<QLineEdit *>(QStringLiteral("PasswordEdt"))->setText(QStringLiteral("888"));
            // The password check (a deliberately slow hash) ends where the window accepts.
            QObject::connect(login, &QDialog::accepted, [&] { paintedAfterCheck.start(); });
            painted.start();
            sinceEnter.start();
            login->findChild<QAbstractButton *>(QStringLiteral("OkBtn"))->click();
        });
        bool loggedIn = false;
        QObject::connect(&main, &TfrmMain::loggedIn, [&] {
            loggedIn = true;
            remindersMs = double(sinceEnter.nsecsElapsed()) / 1e6;
        });
        main.showMaximized();
        // From the first rows on screen until the reminders are in: how long the window took no input.
        spinUntil([&] { return painted.ms() >= 0; });
        stalls.start();
        spinUntil([&] { return loggedIn; });
        stallMs = stalls.stop();
        spinUntil([&] { return !data().UniQuery1().isFilling(); });
        filledMs = double(sinceEnter.nsecsElapsed()) / 1e6;
        state.SetIterationTime(painted.ms() / 1000.0);
        rowsShown = painted.rowsThen();
        afterCheckMs = paintedAfterCheck.ms();
        data().UniQuery1().close();
    }
    state.counters["rows_at_first_paint"] = rowsShown;
    state.counters["after_password_check_ms"] = afterCheckMs;
    state.counters["reminders_done_ms"] = remindersMs;
    state.counters["all_rows_ms"] = filledMs;
    state.counters["longest_stall_after_rows_ms"] = stallMs;
    session().currentOperator = QStringLiteral("管理员");
}

// A list window from its creation to the first paint of its grid; the
// counters say how many rows it showed then, when the last row came and the
// process's peak memory with the whole list.
void listWindowFirstScreen(benchmark::State &state, const std::function<QWidget *()> &create)
{
    double filledMs = 0;
    double footerMs = 0;
    int rowsShown = 0;
    long peakMb = 0;
    for (auto _ : state) {
        bench::resetPeak();
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QWidget> window(create());
        auto *grid = window->findChild<DataGrid *>();
        FirstPaint painted(grid, false);
        painted.start();
        const double built = double(clock.nsecsElapsed()) / 1e6;
        window->show();
        spinUntil([&] { return painted.ms() >= 0; });
        state.SetIterationTime((built + painted.ms()) / 1000.0);
        rowsShown = painted.rowsThen();
        ListModel *list = grid->list();
        spinUntil([&] { return !list->isFilling(); });
        filledMs = double(clock.nsecsElapsed()) / 1e6;
        peakMb = bench::peakKilobytes() / 1024;
        // The footer's counts and totals, worked out once the last row is in.
        grid->setColumns(grid->gridModel()->columns()); // totals worked out afresh
        QElapsedTimer footer;
        footer.start();
        for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
            benchmark::DoNotOptimize(grid->footerText(c));
        footerMs = double(footer.nsecsElapsed()) / 1e6;
    }
    state.counters["rows_at_first_paint"] = rowsShown;
    state.counters["all_rows_ms"] = filledMs;
    state.counters["peak_MB"] = double(peakMb);
    state.counters["footer_ms"] = footerMs;
}

void registerListWindows()
{
    for (const RecordKind &kind : recordKinds()) {
        benchmark::RegisterBenchmark(
            (std::string("BM_ListWindowFirstScreen/") + kind.table).c_str(),
            [&kind](benchmark::State &state) {
                listWindowFirstScreen(state, [&kind] { return new TfrmRecordList(data(), kind); });
            })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    const std::pair<const char *, std::function<QWidget *()>> others[] = {
        {"lizhi_history", [] { return new Tfrmlizhi_history(data()); }},
        {"fuzhi", [] { return new Tfrmfuzhi(data()); }},
        {"changelog", [] { return new TfrmChangeLog(data()); }},
        {"birthday", [] { return new TfrmBirthday(data()); }},
        {"docexpiry", [] { return new TfrmDocumentExpiry(data(), QDate::currentDate()); }},
        {"picker", [] { return new TfrmPicker(data(), PickerCaller::Contract); }},
        {"postcodes", [] { return new TfrmYbqh(data()); }},
    };
    for (const auto &[name, create] : others) {
        benchmark::RegisterBenchmark((std::string("BM_ListWindowFirstScreen/") + name).c_str(),
                                     [create](benchmark::State &state) { listWindowFirstScreen(state, create); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
}

// ---------------------------------------------------------------- windows at work

const RecordKind &contracts()
{
    return *findRecordKind(QStringLiteral("ldht"));
}

// A contract of an employee in the middle of the archive, typed into the entry window.
void typeContract(TfrmRecordEntry *form)
{
    const QString bid = data().UniCon1().scalar(QStringLiteral("select BID from baseinfo where sflz=0 order by id "
                                                               "limit 1 offset 777")).toString();
    form->findChild<QLineEdit *>(QStringLiteral("IDEdt"))->setText(bid);
    form->leaveField(form->field(QStringLiteral("BID")));
    form->findChild<QLineEdit *>(QStringLiteral("StartDateEdt"))->setText(QStringLiteral("2027-01-01"));
    form->findChild<QLineEdit *>(QStringLiteral("EndDateEdt"))->setText(QStringLiteral("2029-12-31"));
}

// 确定 in the contract entry window over the whole contract list: the save,
// its history entry, the message and the list showing the new row.
void BM_SideRecordSaveInWindow(benchmark::State &state)
{
    ui::TestRecorder recorder;
    recorder.allowUnscripted();
    TfrmRecordList window(data(), contracts());
    window.grid()->list()->completeFill();
    for (auto _ : state) {
        double ms = 0;
        recorder.onNextDialog([&](QDialog *dialog) {
            auto *form = static_cast<TfrmRecordEntry *>(dialog);
            typeContract(form);
            QElapsedTimer clock;
            clock.start();
            form->findChild<QAbstractButton *>(QStringLiteral("OkBtn"))->click();
            ms = double(clock.nsecsElapsed()) / 1e6;
            form->reject();
        });
        window.action("AddBtn")->trigger();
        state.SetIterationTime(ms / 1000.0);
        const qint64 added = data().UniCon1().scalar(QStringLiteral("select max(ID) from ldht")).toLongLong();
        if (window.grid()->list()->rowOfKey(added) < 0)
            state.SkipWithError("the list did not show the saved contract");
        deleteRecord(data().UniCon1(), contracts(), added);
    }
    state.counters["list_rows"] = window.grid()->list()->rowCount();
}

// The contract list's export: the writer on the list, and the window's
// 导出 with its question, file chooser and progress window.
void BM_ContractExport_Floor(benchmark::State &state)
{
    ListModel list;
    openRecordList(data().UniCon1(), list, contracts());
    QStringList fields, captions;
    QVector<int> widths;
    for (const RecordColumn &c : contracts().columns) {
        fields << QLatin1String(c.field);
        captions << QString::fromUtf8(c.title);
        widths << c.width / 7;
    }
    int rows = 0;
    for (auto _ : state) {
        TDBGridToExcel exporter;
        exporter.Grid = true;
        exporter.FileName = QDir::temp().filePath(QStringLiteral("qinghe-contracts-floor.xlsx"));
        rows = exporter.ExportDataSet(list, fields, widths, captions);
    }
    state.counters["rows"] = rows;
}

void BM_ContractExportThroughWindow(benchmark::State &state)
{
    ui::TestRecorder recorder;
    recorder.allowUnscripted();
    recorder.setNoDesktopPrograms();
    TfrmRecordList window(data(), contracts());
    window.show();
    window.grid()->list()->completeFill();
    StallWatch stalls;
    double longest = 0;
    for (auto _ : state) {
        recorder.answerNextQuestion(true);
        recorder.answerNextFile(QDir::temp().filePath(QStringLiteral("qinghe-contracts-window.xlsx")));
        stalls.start();
        window.action("ExportBtn")->trigger();
        longest = qMax(longest, stalls.stop());
    }
    state.counters["rows"] = window.grid()->list()->rowCount();
    state.counters["longest_stall_ms"] = longest;
}

BENCHMARK(BM_SideRecordSaveInWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_ContractExport_Floor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContractExportThroughWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// 变更记录 from its creation: the longest the window took no input in its
// first two seconds (while it checks the history's chain).
void BM_ChangeLogWindowStall(benchmark::State &state)
{
    ui::TestRecorder recorder;
    recorder.allowUnscripted();
    double longest = 0;
    for (auto _ : state) {
        StallWatch stalls;
        stalls.start();
        TfrmChangeLog window(data());
        window.show();
        QElapsedTimer watched;
        watched.start();
        spinUntil([&] { return watched.elapsed() >= 2000; });
        longest = stalls.stop();
    }
    state.counters["entries"] = double(data().UniCon1().scalar(QStringLiteral("select count(*) from changelog")).toLongLong());
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_ChangeLogWindowStall)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_LoginList_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginFirstScreen_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginFirstScreenWithPassword_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginToFirstRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    session().currentOperator = QStringLiteral("管理员");
    registerListWindows();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
