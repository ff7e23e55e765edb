// Data layer and personnel list: each operation next to its floor, the bare
// statement stepped through the data layer or the bare sort of the same keys.

#include "BenchArchive.h"

#include "app/NavigationTree.h"
#include "personnel/PersonnelColumns.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/PersonnelRemoval.h"
#include "personnel/PersonRules.h"
#include "data/ChangeLog.h"
#include "data/Transaction.h"
#include "personnel/PersonnelSearch.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"
#include "stats/Statistics.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/ListModel.h"
#include "data/SqlCipher.h"

#include "ui/DataGrid.h"

#include <QApplication>
#include <QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <cstdlib>
#include <unordered_map>
#include <string>
#include <map>

using namespace qh;

namespace {

// Opened on first use and shared by the benchmarks from then on. The first call may also have to
// generate the archive file, which takes far longer than opening it.
Database &archive()
{
    static std::unique_ptr<Database> db = Database::open(bench::benchArchive(), defaultDatabaseKey());
    return *db;
}

// Steps the statement and touches every column's bytes, storing nothing.
void stepBare(Database &db, const QString &sql, const QVariantList &params, benchmark::State &state)
{
    // Set back to zero on each pass, so the counter reports the rows of one pass and not the sum
    // over all iterations.
    qint64 rows = 0;
    for (auto _ : state) {
        // Constructed inside the loop, so preparing the SQL and binding the parameters belong to
        // the measured floor.
        Statement st(db, sql);
        st.bindAll(params);
        rows = 0;
        while (st.step()) {
            // DoNotOptimize keeps the compiler from dropping reads whose results nobody uses.
            for (int c = 0; c < st.columnCount(); ++c)
                benchmark::DoNotOptimize(st.textBytes(c).size());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

void BM_OpenDatabase(benchmark::State &state)
{
    // Asked for outside the loop so that generating a missing archive is not timed. Each iteration
    // opens a connection of its own, and closing it when the temporary dies is part of the figure.
    const QString file = bench::benchArchive();
    for (auto _ : state)
        benchmark::DoNotOptimize(Database::open(file, defaultDatabaseKey()));
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

void BM_PersonnelSelect_Floor(benchmark::State &state)
{
    stepBare(archive(), personnelListSql(QString()), {}, state);
}
BENCHMARK(BM_PersonnelSelect_Floor)->Unit(benchmark::kMillisecond);

void BM_LoadPersonnelList(benchmark::State &state)
{
    // One list is refilled by all iterations, so from the second on the figure includes replacing
    // the previous contents.
    ListModel list;
    for (auto _ : state)
        loadPersonnelList(archive(), list);
    state.counters["rows"] = list.rowCount();
    // qMax keeps the division defined when the list is empty.
    state.counters["bytes_per_row"] = double(list.approximateBytes()) / qMax(1, list.rowCount());
    state.counters["list_MB"] = double(list.approximateBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadPersonnelList)->Unit(benchmark::kMillisecond);

void BM_FilterDepartment_Floor(benchmark::State &state)
{
    // Built once, outside the timing. The condition holds placeholders for params, so the two must
    // be passed on together.
    const PersonnelFilter f = navigationFilter(2, 0, QStringLiteral("技术研发中心"), QString());
    stepBare(archive(), personnelListSql(f.condition), f.params, state);
}
BENCHMARK(BM_FilterDepartment_Floor)->Unit(benchmark::kMillisecond);

void BM_FilterDepartment(benchmark::State &state)
{
    const PersonnelFilter f = navigationFilter(2, 0, QStringLiteral("技术研发中心"), QString());
    ListModel list;
    for (auto _ : state)
        loadPersonnelList(archive(), list, f);
    state.counters["rows"] = list.rowCount();
}
BENCHMARK(BM_FilterDepartment)->Unit(benchmark::kMillisecond);

// Loads only when the list is not open yet, so several benchmarks can share one list without
// reading it again.
ListModel &loadedOnce(ListModel &list)
{
    if (!list.isOpen())
        loadPersonnelList(archive(), list);
    return list;
}

// Sorting and title clicks reorder this list, and each benchmark starts from whatever order the
// one before it left. Code that needs the order of the statement uses readOrderList instead.
ListModel &loadedList()
{
    static ListModel list;
    return loadedOnce(list);
}

// The list as read and never sorted: the floors take their keys in the order
// of the statement, whichever benchmark sorted the shared list before them.
ListModel &readOrderList()
{
    static ListModel list;
    return loadedOnce(list);
}

// Floor of a sort: the same stable sort over the keys alone, already extracted.
void sortKeysFloor(benchmark::State &state, const QString &field)
{
    const ListModel &list = readOrderList();
    // Extracted before the loop, so reading the cells and converting them to UTF-8 stay out of the
    // floor.
    std::vector<QByteArray> keys;
    for (int r = 0; r < list.rowCount(); ++r)
        keys.push_back(list.text(r, field).toUtf8());
    bool descending = false;
    for (auto _ : state) {
        // Each pass sorts a fresh copy in read order, and the copying is timed. QByteArray shares
        // its data, so this copies handles and not the text.
        std::vector<QByteArray> copy = keys;
        // Descending swaps the operands instead of reversing the result, so rows with equal keys
        // keep their read order in both directions.
        std::stable_sort(copy.begin(), copy.end(),
                         [descending](const QByteArray &a, const QByteArray &b) { return descending ? b < a : a < b; });
        benchmark::DoNotOptimize(copy.data());
        // Alternates as sortList does, so that both figures average over the two directions.
        descending = !descending;
    }
}

void sortList(benchmark::State &state, const QString &field)
{
    ListModel &list = loadedList();
    const int column = list.columnIndex(field);
    bool descending = false;
    for (auto _ : state) {
        // The list stays sorted between iterations, so from the second one on each sort meets rows
        // in the opposite order, whereas the floor starts from the read order each time.
        list.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
}

// A title click on the main grid: the sort, the grid following its rows
// (selection, current row) and the repaint of the visible part.
void titleClick(benchmark::State &state, const QString &field)
{
    ListModel &list = loadedList();
    // Built once, on the first call, and shared by both title benchmarks. The lambda may capture
    // the list by reference because the list is itself static.
    static DataGrid *grid = [&list] {
        auto *g = new DataGrid;
        g->setColumns(personnelDesignColumns());
        g->setList(&list);
        g->resize(1200, 800);
        g->show();
        // Gives the grid a selection and a current row to carry through each sort; without them
        // that part of the work would not be measured.
        g->table()->selectRow(10);
        // Lets the pending show and layout events run now, so they do not fall into the first
        // timed click.
        QApplication::processEvents();
        return g;
    }();
    // Looks the field up among the grid's own columns, whose positions can differ from those of
    // the list. If the field is missing, column ends up equal to the column count.
    int column = 0;
    while (column < grid->gridModel()->columnCount() && grid->gridModel()->columns()[column].field != field)
        ++column;
    for (auto _ : state) {
        grid->clickTitle(column);
        // repaint paints at once, so the painting is inside the timing; update would only queue it
        // for an event loop that does not run here.
        grid->table()->viewport()->repaint();
    }
}

void BM_TitleClickByName(benchmark::State &state) { titleClick(state, QStringLiteral("Name")); }
void BM_TitleClickByBirthDate(benchmark::State &state) { titleClick(state, QStringLiteral("BirthDate")); }

// The thirteen statistics, tables and series computed without painting.
void BM_Statistics_Floor(benchmark::State &state)
{
    // One bare pass over the current employees' thirteen columns, every cell
    // counted by its bytes; the ages are worked out once per distinct birth date.
    QStringList columns;
    // The category with an empty column name is the age, which is not stored and is taken from
    // BirthDate.
    for (const StatCategory &c : statCategories())
        columns << (*c.column ? QLatin1String(c.column) : QStringLiteral("BirthDate"));
    const QString sql = QStringLiteral("select %1 from baseinfo where sflz=0").arg(columns.join(QLatin1Char(',')));
    // Relies on the age category being the last one in statCategories. If another came after it,
    // the years would be worked out from the wrong column.
    const int ageColumn = int(columns.size()) - 1;
    const int thisYear = QDate::currentDate().year();
    for (auto _ : state) {
        std::vector<std::unordered_map<std::string, int>> counts(size_t(columns.size()));
        Statement st(archive(), sql);
        while (st.step()) {
            for (int c = 0; c < int(columns.size()); ++c) {
                const QByteArrayView bytes = st.textBytes(c);
                // The view points into memory that SQLite may reuse at the next step, so the key
                // needs a copy of its own.
                ++counts[size_t(c)][std::string(bytes.data(), size_t(bytes.size()))];
            }
        }
        std::map<int, int> ages;
        // Works from the first four characters: in 2026 a date of 1990-05-01 counts under 36.
        // Dates shorter than four characters, empty ones included, are gathered under -1.
        for (const auto &[date, count] : counts[size_t(ageColumn)])
            ages[date.size() >= 4 ? thisYear - std::atoi(date.substr(0, 4).c_str()) : -1] += count;
        benchmark::DoNotOptimize(ages.size());
    }
}
void BM_Statistics(benchmark::State &state)
{
    qint64 groups = 0;
    for (auto _ : state) {
        for (const Statistic &s : computeAllStatistics(archive()))
            groups += s.groups.size();
    }
    // The sum runs over all iterations, so dividing by their number gives the groups of a single
    // run.
    state.counters["groups"] = double(groups) / double(state.iterations());
}
BENCHMARK(BM_Statistics_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);
// One category as the window computes it on selection (its own group-by).
void BM_StatisticByDepartment(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(computeStatistic(archive(), 7).groups.size());
}
BENCHMARK(BM_StatisticByDepartment)->Unit(benchmark::kMillisecond);
// The age statistic next to its bare group-by of the birth dates.
void BM_AgeStatistic_Floor(benchmark::State &state)
{
    // Counts birth dates but works out no ages, so the distance to BM_AgeStatistic includes
    // turning dates into ages and building the groups.
    for (auto _ : state) {
        Statement st(archive(),
                     QStringLiteral("select BirthDate, count(*) from baseinfo where sflz=0 group by BirthDate"));
        while (st.step())
            benchmark::DoNotOptimize(st.columnCount());
    }
}
void BM_AgeStatistic(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(computeStatistic(archive(), kAgeCategory).groups.size());
}
BENCHMARK(BM_AgeStatistic_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgeStatistic)->Unit(benchmark::kMillisecond);

// Each floor names the same field as the sort beside it, so both order the same keys.
void BM_SortByName_Floor(benchmark::State &state) { sortKeysFloor(state, QStringLiteral("Name")); }
void BM_SortByName(benchmark::State &state) { sortList(state, QStringLiteral("Name")); }
void BM_SortByBirthDate_Floor(benchmark::State &state) { sortKeysFloor(state, QStringLiteral("BirthDate")); }
void BM_SortByBirthDate(benchmark::State &state) { sortList(state, QStringLiteral("BirthDate")); }
BENCHMARK(BM_SortByName_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByBirthDate_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByBirthDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleClickByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleClickByBirthDate)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- searches

PersonnelFilter fuzzyNameSearch()
{
    // 张 is one of the generator's surnames, so the search finds rows in a generated archive.
    return searchCondition(QStringLiteral("Name"), false, SearchMode::Fuzzy, {QStringLiteral("张"), {}, {}});
}

PersonnelFilter fiveCriteriaSearch()
{
    // The flag tells which part of a term counts: false goes with the text in the first slot, true
    // with the two dates that bound a range. Both ranges lie within what the generator produces,
    // so the combination narrows the list without being bound to empty it.
    return advancedSearchFilter(
        {{QStringLiteral("Name"), false, {QStringLiteral("张"), {}, {}}},
         {QStringLiteral("Department"), false, {QStringLiteral("技术"), {}, {}}},
         {QStringLiteral("Sex"), false, {QStringLiteral("男"), {}, {}}},
         {QStringLiteral("BirthDate"), true, {{}, QDate(1970, 1, 1), QDate(1990, 12, 31)}},
         {QStringLiteral("EmployDate"), true, {{}, QDate(2000, 1, 1), QDate(2020, 12, 31)}}},
        SearchMode::Fuzzy);
}

void searchFloor(benchmark::State &state, const PersonnelFilter &f)
{
    stepBare(archive(), personnelListSql(f.condition), f.params, state);
}

void searchList(benchmark::State &state, const PersonnelFilter &f)
{
    ListModel list;
    for (auto _ : state)
        loadPersonnelList(archive(), list, f);
    state.counters["rows"] = list.rowCount();
}

void BM_SearchFuzzyName_Floor(benchmark::State &state) { searchFloor(state, fuzzyNameSearch()); }
void BM_SearchFuzzyName(benchmark::State &state) { searchList(state, fuzzyNameSearch()); }
void BM_SearchFiveCriteria_Floor(benchmark::State &state) { searchFloor(state, fiveCriteriaSearch()); }
void BM_SearchFiveCriteria(benchmark::State &state) { searchList(state, fiveCriteriaSearch()); }
BENCHMARK(BM_SearchFuzzyName_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFuzzyName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFiveCriteria_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFiveCriteria)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- deletion and recomputation
// Both run inside an outer transaction that is rolled back, so that every
// iteration meets the same archive; the rollback is part of each figure.

QList<PersonRow> hundredEmployees()
{
    // The fixed order and offset give both deletion benchmarks the same employees. A hundred are
    // found only if the archive has at least 5,100 current ones; with fewer the result is shorter
    // or empty, which the employees counter shows.
    const ResultSet rows =
        archive().query(QStringLiteral("select id, BID from baseinfo where sflz=0 order by id limit 100 offset 5000"));
    QList<PersonRow> picked;
    for (int r = 0; r < rows.rowCount(); ++r)
        picked.append({rows.integer(r, QStringLiteral("id")), rows.text(r, QStringLiteral("BID"))});
    return picked;
}

void BM_Delete100_Floor(benchmark::State &state)
{
    const QList<PersonRow> picked = hundredEmployees();
    // The lists are joined into the SQL instead of being bound. Numbers are quoted because BID is
    // text, where 0007 and 7 differ.
    QStringList ids, numbers;
    for (const PersonRow &p : picked) {
        ids << QString::number(p.id);
        numbers << QLatin1Char('\'') + p.number + QLatin1Char('\'');
    }
    for (auto _ : state) {
        Transaction scope(archive());
        // One statement per table removes all hundred at once, which makes this the floor for
        // removing them through the program's rules.
        archive().exec(QStringLiteral("delete from baseinfo where id in (%1)").arg(ids.join(QLatin1Char(','))));
        for (const QString &table : referringTables())
            archive().exec(QStringLiteral("delete from %1 where BID in (%2)").arg(table, numbers.join(QLatin1Char(','))));
    }
}

void BM_Delete100(benchmark::State &state)
{
    const QList<PersonRow> picked = hundredEmployees();
    for (auto _ : state) {
        Transaction scope(archive());
        // The check that the picked employees still exist is timed together with the removal. It
        // finds them on each pass because the previous deletion was rolled back.
        benchmark::DoNotOptimize(firstMissingPerson(archive(), picked));
        removePersons(archive(), picked);
    }
    state.counters["employees"] = picked.size();
}

void BM_RecomputeSeniority_Floor(benchmark::State &state)
{
    // The bare read of the dates and stored years, and the update of the rows
    // whose years change (as the command writes only those), in one transaction.
    const QDate today = QDate::currentDate();
    // -1 stands for a date that yields no years. It exists only inside this function and is turned
    // back into NULL before it is written.
    const auto years = [&today](const QVariant &date) -> qint64 {
        const auto value = SeniorityYears(date.toString(), today);
        return value ? *value : -1;
    };
    for (auto _ : state) {
        Transaction scope(archive());
        Statement rows(archive(), QStringLiteral("select id, JobDate, EmployDate, gl, bdwgl from baseinfo where sflz=0"));
        Statement update(archive(), QStringLiteral("update baseinfo set gl=?, bdwgl=? where id=?"));
        while (rows.step()) {
            const qint64 seniority = years(rows.column(1));
            const qint64 here = years(rows.column(2));
            const QVariant gl = rows.column(3), bdwgl = rows.column(4);
            // The NULL tests are needed because toLongLong gives 0 for NULL, which would look like
            // a stored zero. A row with a NULL in either column is therefore written on each pass.
            if (!gl.isNull() && gl.toLongLong() == seniority && !bdwgl.isNull() && bdwgl.toLongLong() == here)
                continue;
            update.reset();
            // Runs while the select is still open on the same table. It changes neither id nor
            // sflz, so the rows the select is looking for stay the same.
            update.bindAll({seniority < 0 ? QVariant() : QVariant(seniority), here < 0 ? QVariant() : QVariant(here),
                            rows.column(0)});
            update.step();
        }
    }
}

void BM_RecomputeSeniority(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state) {
        // Without the rollback the first iteration would bring the rows up to date and the later
        // ones would find little left to write.
        Transaction scope(archive());
        rows = recomputeSeniority(archive());
    }
    state.counters["rows"] = rows;
}
// One contract saved from the entry form while the contract list is open
// (the list fetches the new row), next to the bare insert of the same row.
// Each saved row is deleted again outside the timing.
RecordEntry aContract()
{
    // Takes the 778th current employee, so the archive needs at least that many; otherwise the
    // number is empty and the contract belongs to nobody.
    const QString bid = archive().scalar(QStringLiteral("select BID from baseinfo where sflz=0 order by id limit 1 offset 777")).toString();
    const QString name = archive().scalar(QStringLiteral("select Name from baseinfo where BID=?"), {bid}).toString();
    return {bid, name, {{QStringLiteral("StartDate"), QStringLiteral("2027-01-01")}, {QStringLiteral("EndDate"), QStringLiteral("2029-12-31")}}};
}

void BM_SideRecordSave_Floor(benchmark::State &state)
{
    const RecordEntry entry = aContract();
    for (auto _ : state) {
        // Finding the next id is part of the floor. Since the row is deleted after each pass, the
        // same id comes up again and the table does not grow.
        const qint64 id = archive().scalar(QStringLiteral("select max(ID)+1 from ldht")).toLongLong();
        {
            // The inner block ends the transaction before the timer is paused. Unlike the deletion
            // benchmarks this one commits, so the cost of the commit is in the figure.
            Transaction transaction(archive());
            archive().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate) values (?,?,?,?)"),
                           {id, entry.bid, entry.values.value(QStringLiteral("StartDate")), entry.values.value(QStringLiteral("EndDate"))});
            transaction.commit();
        }
        state.PauseTiming();
        archive().exec(QStringLiteral("delete from ldht where ID=?"), {id});
        state.ResumeTiming();
    }
}

void BM_SideRecordSave(benchmark::State &state)
{
    const RecordKind &contracts = *findRecordKind(QStringLiteral("ldht"));
    const RecordEntry entry = aContract();
    ListModel list;
    // Opened before the loop because the benchmark measures a save with the list already on
    // screen; the check below confirms that the list took the row in.
    openRecordList(archive(), list, contracts);
    for (auto _ : state) {
        const qint64 id = addRecord(archive(), contracts, entry);
        state.PauseTiming();
        // A negative row means the key is not in the list. SkipWithError reports the failure but
        // does not leave the loop body, so the saved row is still deleted below.
        if (list.rowOfKey(id) < 0)
            state.SkipWithError("the open list did not show the saved row");
        deleteRecord(archive(), contracts, id);
        state.ResumeTiming();
    }
    state.counters["listRows"] = list.rowCount();
}
// The part of a save that the change history adds: the entry for the new
// contract (the employee's name looked up, the values described, the chain's
// head read, the entry hashed and inserted), rolled back each time.
void BM_SideRecordSave_HistoryPart(benchmark::State &state)
{
    const RecordEntry entry = aContract();
    const Record values{{QStringLiteral("ID"), 1}, {QStringLiteral("BID"), entry.bid},
                        {QStringLiteral("StartDate"), entry.values.value(QStringLiteral("StartDate"))},
                        {QStringLiteral("EndDate"), entry.values.value(QStringLiteral("EndDate"))}};
    for (auto _ : state) {
        // Rolled back at the end of each pass; otherwise the history would gain an entry per
        // iteration. No contract is inserted here, the values only describe one.
        Transaction scope(archive());
        changelog::recordInsert(archive(), QStringLiteral("ldht"), 1, values);
    }
}
BENCHMARK(BM_SideRecordSave_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideRecordSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideRecordSave_HistoryPart)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Delete100_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeSeniority_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeSeniority)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Lets the benchmarks run on a machine without a display, while a platform chosen by the
    // caller is respected. It must be set before QApplication, which loads the platform plugin as
    // it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already removed the arguments it knows from argc and argv, so the benchmark
    // library parses what is left.
    benchmark::Initialize(&argc, argv);
    // Includes the contract list benchmarks defined below main, because BENCHMARK registers at
    // namespace scope, before main begins.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The labour-contract list window: all contracts with their employee, into the list.
void BM_ContractList_Floor(benchmark::State &state)
{
    // The plain join of the same rows, stepped without storing anything.
    stepBare(archive(),
             QStringLiteral("select ldht.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from ldht, baseinfo "
                            "where ldht.BID=baseinfo.BID"),
             {}, state);
}
// Sits between the other two: the distance to the floor is what the program's own statement costs
// beyond the plain join, and the distance to BM_ContractList is what filling the list adds.
void BM_ContractListStatement(benchmark::State &state)
{
    stepBare(archive(), recordListSql(*findRecordKind(QStringLiteral("ldht"))), {}, state);
}
void BM_ContractList(benchmark::State &state)
{
    // Reused by all iterations, so each pass after the first opens a list that already holds the
    // contracts.
    ListModel list;
    for (auto _ : state)
        openRecordList(archive(), list, *findRecordKind(QStringLiteral("ldht")));
    state.counters["rows"] = list.rowCount();
}
BENCHMARK(BM_ContractList_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractListStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractList)->Unit(benchmark::kMillisecond);
