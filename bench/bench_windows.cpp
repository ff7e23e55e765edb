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
#include "history/TfrmChangeLog.h"
#include "personnel/PersonnelList.h"
#include "records/RecordKinds.h"
#include "records/TfrmRecordList.h"
#include "stats/Statistics.h"
#include "stats/TfrmDB_Chart.h"
#include "ui/DataGrid.h"
#include "ui/TestRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <benchmark/benchmark.h>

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

// Turns the event loop until `done` holds (or 60 s have gone by).
template <typename Done>
void spinUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void stepRows(const QString &sql, benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        Statement st(data().UniCon1().handle(), sql);
        std::vector<QByteArray> kept;
        while (st.step())
            kept.push_back(st.encodedRow());
        rows = qint64(kept.size());
    }
    state.counters["rows"] = double(rows);
}

// The rows the main window shows at login, all of them and its first screen,
// read bare into packed rows.
void BM_LoginList_Floor(benchmark::State &state) { stepRows(personnelListSql({}), state); }
void BM_LoginFirstScreen_Floor(benchmark::State &state)
{
    stepRows(personnelListSql({}) + QStringLiteral(" limit %1").arg(ListModel::kFirstScreenRows), state);
}

// Enter on the login window to the first paint of the grid with rows; the
// counters say when the reminders were done and when the last row came.
void BM_LoginToFirstRows(benchmark::State &state)
{
    double remindersMs = 0;
    double filledMs = 0;
    double afterCheckMs = 0;
    int rowsShown = 0;
    for (auto _ : state) {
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
        spinUntil([&] { return loggedIn && painted.ms() >= 0; });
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
    session().currentOperator = QStringLiteral("管理员");
}

// A list window from its creation to the first paint of its grid; the
// counters say how many rows it showed then, when the last row came and the
// process's peak memory with the whole list.
void listWindowFirstScreen(benchmark::State &state, const std::function<QWidget *()> &create)
{
    double filledMs = 0;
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
    }
    state.counters["rows_at_first_paint"] = rowsShown;
    state.counters["all_rows_ms"] = filledMs;
    state.counters["peak_MB"] = double(peakMb);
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
    };
    for (const auto &[name, create] : others) {
        benchmark::RegisterBenchmark((std::string("BM_ListWindowFirstScreen/") + name).c_str(),
                                     [create](benchmark::State &state) { listWindowFirstScreen(state, create); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
}

BENCHMARK(BM_LoginList_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginFirstScreen_Floor)->Unit(benchmark::kMillisecond);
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
