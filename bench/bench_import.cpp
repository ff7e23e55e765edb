// Excel import of 10,000 employees from .xlsx and from .xls (the checking pass,
// which reads the sheet once into compact rows, and the import pass over those
// rows, as the window runs them) next to its floors: the bare insert of the
// same rows in one transaction, and reading the sheet. Peak memory is printed
// for reading 10,000 and 100,000 rows and for checking them, whose rows are kept.

#include "BenchArchive.h"

#include "personnel/ExcelImport.h"
#include "records/RecordImport.h"
#include "data/Statement.h"
#include "workbooks/SheetReader.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

using namespace qh;

namespace {

// The workbook of `rows` employees (plus the header), written once per run.
QString workbook(const char *suffix, int rows)
{
    const QString file = QDir::temp().filePath(QStringLiteral("qinghe-import-%1.%2").arg(rows).arg(QLatin1String(suffix)));
    if (!QFile::exists(file)) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/make_big_sheet.py"), file,
                                                         QString::number(rows + 1), QStringLiteral("people")});
        python.waitForFinished(-1);
        if (python.exitCode() != 0)
            qFatal("cannot write %s: %s", qPrintable(file), python.readAllStandardError().constData());
    }
    return file;
}

// A fresh copy of the delivered archive for each round, so that every import starts alike.
std::unique_ptr<Database> freshArchive()
{
    const QString file = QDir::temp().filePath(QStringLiteral("qinghe-import-bench.mdb"));
    QFile::remove(file);
    QFile::copy(QStringLiteral(QH_APP_DIR "/persondata.mdb"), file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Database::open(file, defaultDatabaseKey());
}

void importBook(benchmark::State &state, const char *suffix)
{
    const int rows = int(state.range(0));
    const QString file = workbook(suffix, rows);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Database> db = freshArchive();
        state.ResumeTiming();
        const ImportCheck check = checkImportFile(*db, file);
        if (check.refusal)
            state.SkipWithError(qPrintable(*check.refusal));
        const ImportOutcome outcome = importChecked(*db, check, QFileInfo(file).fileName(), tableInserter(*db));
        benchmark::DoNotOptimize(outcome.imported);
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ImportXlsx(benchmark::State &state)
{
    importBook(state, "xlsx");
}
BENCHMARK(BM_ImportXlsx)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportXls(benchmark::State &state)
{
    importBook(state, "xls");
}
BENCHMARK(BM_ImportXls)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// `count` history entries like `like`, each for another employee, in the caller's transaction.
void appendEntries(Database &db, int count, changelog::Entry like)
{
    changelog::Writer history(db);
    for (int i = 0; i < count; ++i) {
        like.rowKey = QString::number(i + 1);
        like.bid = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        like.name = QStringLiteral("员工");
        history.append(like);
    }
}

// What the change history adds to an import: one entry per imported employee,
// appended in the import's transaction (rolled back here).
void BM_ImportHistoryEntries(benchmark::State &state)
{
    std::unique_ptr<Database> db = freshArchive();
    changelog::Entry imported;
    imported.command = QStringLiteral("Excel导入");
    imported.table = QStringLiteral("baseinfo");
    imported.newValue = QStringLiteral("从“qinghe-import-10000.xlsx”导入");
    for (auto _ : state) {
        Transaction scope(*db);
        appendEntries(*db, int(state.range(0)), imported);
    }
}
BENCHMARK(BM_ImportHistoryEntries)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The chain check over a history of `rows` entries (what the start and the
// archive check pay for it).
void BM_VerifyHistoryChain(benchmark::State &state)
{
    std::unique_ptr<Database> db = freshArchive();
    {
        Transaction filling(*db);
        changelog::Entry edited;
        edited.command = QStringLiteral("档案修改");
        edited.table = QStringLiteral("baseinfo");
        edited.field = QStringLiteral("部门");
        edited.oldValue = QStringLiteral("技术部/软件组");
        edited.newValue = QStringLiteral("财务部");
        appendEntries(*db, int(state.range(0)), edited);
        filling.commit();
    }
    for (auto _ : state) {
        const changelog::ChainCheck check = changelog::verifyChangeChain(*db);
        if (!check.intact())
            state.SkipWithError("the chain does not hold");
    }
    state.counters["entries_per_s"] =
        benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyHistoryChain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same records, read beforehand, inserted in one transaction.
void BM_ImportFloor_BareInsert(benchmark::State &state)
{
    const int rows = int(state.range(0));
    std::unique_ptr<Database> reading = freshArchive();
    QList<Record> records;
    importFile(*reading, workbook("xlsx", rows), [&records](const Record &r) { records << r; });
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Database> db = freshArchive();
        state.ResumeTiming();
        Transaction transaction(*db);
        const PersonInserter insert = tableInserter(*db);
        qint64 id = db->nextId(QStringLiteral("baseinfo"), QStringLiteral("id"));
        for (Record record : records) {
            record[0].second = id++;
            insert(record);
        }
        transaction.commit();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportFloor_BareInsert)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading alone (the checking pass reads the sheet once; counting keeps no row), and the peak memory it leaves.
void BM_ReadXlsxSheet(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString file = workbook("xlsx", rows);
    bench::resetPeak(); // the peak of this reading, not of the benchmarks before it
    const long before = bench::peakKilobytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(countImportRows(file));
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_growth_kb"] = double(bench::peakKilobytes() - before);
}
BENCHMARK(BM_ReadXlsxSheet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadXlsSheet(benchmark::State &state)
{
    const QString file = workbook("xls", int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(countImportRows(file));
    state.counters["rows_per_s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadXlsSheet)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The checking pass with the rows it keeps for the import pass, and its peak memory.
void BM_CheckXlsxSheet(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString file = workbook("xlsx", rows);
    std::unique_ptr<Database> db = freshArchive();
    bench::resetPeak();
    const long before = bench::peakKilobytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkImportFile(*db, file).rows);
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_growth_kb"] = double(bench::peakKilobytes() - before);
}
BENCHMARK(BM_CheckXlsxSheet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- side records

// An archive of 2,000 current employees and a salary workbook of `rows` rows
// for them (a row per employee and month), written once per run.
constexpr int kSalaryEmployees = 2000;

QString salaryArchive()
{
    const QString file = QDir::temp().filePath(QStringLiteral("qinghe-salary-archive.mdb"));
    if (!QFile::exists(file)) {
        std::unique_ptr<Database> db = freshArchive();
        Transaction filling(*db);
        for (int i = 1; i <= kSalaryEmployees; ++i)
            db->exec(QStringLiteral("insert into baseinfo (id, BID, Name, sflz) values (?, ?, ?, 0)"),
                     {i, QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(i)});
        filling.commit();
        db.reset();
        QFile::copy(QDir::temp().filePath(QStringLiteral("qinghe-import-bench.mdb")), file);
    }
    return file;
}

std::unique_ptr<Database> freshSalaryArchive()
{
    const QString file = QDir::temp().filePath(QStringLiteral("qinghe-salary-bench.mdb"));
    QFile::remove(file);
    QFile::copy(salaryArchive(), file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Database::open(file, defaultDatabaseKey());
}

QString salaryBook(int rows)
{
    const QString file = QDir::temp().filePath(QStringLiteral("qinghe-salaries-%1.xlsx").arg(rows));
    if (QFile::exists(file))
        return file;
    const RecordKind &salaries = *findRecordKind(QStringLiteral("gongzi"));
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    int column = 0;
    for (const RecordImportHeader &h : recordImportHeaders(salaries))
        worksheet_write_string(sheet, 0, lxw_col_t(column++), h.caption.toUtf8().constData(), nullptr);
    for (int r = 1; r <= rows; ++r) {
        const int employee = (r - 1) % kSalaryEmployees + 1;
        worksheet_write_string(sheet, lxw_row_t(r), 0, QStringLiteral("%1").arg(employee, 5, 10, QLatin1Char('0')).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 1, QStringLiteral("员工%1").arg(employee).toUtf8().constData(), nullptr);
        for (int c = 2; c < column; ++c) {
            if (salaries.fields[c - 2].kind == EntryKind::Money)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), 3000 + r + c / 100.0, nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), QStringLiteral("%1年").arg(2000 + r % 27).toUtf8().constData(), nullptr);
        }
    }
    workbook_close(book);
    return file;
}

// The salary sheet checked whole and written, on a fresh copy each round.
void BM_ImportSalaries(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString file = salaryBook(rows);
    const RecordKind &salaries = *findRecordKind(QStringLiteral("gongzi"));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Database> db = freshSalaryArchive();
        state.ResumeTiming();
        const RecordImportCheck check = checkRecordImport(*db, salaries, file);
        if (check.refusal)
            state.SkipWithError(qPrintable(*check.refusal));
        benchmark::DoNotOptimize(importRecords(*db, salaries, check, QFileInfo(file).fileName()));
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportSalaries)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floors: reading the sheet's rows, and the bare insert of the same rows in one transaction.
void BM_ReadSalarySheet(benchmark::State &state)
{
    const QString file = salaryBook(int(state.range(0)));
    for (auto _ : state) {
        const std::unique_ptr<SheetReader> reader = openFirstSheet(file);
        int row = 0;
        QStringList cells;
        while (reader->nextRow(row, cells))
            benchmark::DoNotOptimize(cells.size());
    }
}
BENCHMARK(BM_ReadSalarySheet)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SalaryFloor_BareInsert(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const RecordKind &salaries = *findRecordKind(QStringLiteral("gongzi"));
    QStringList columns{QStringLiteral("ID"), QStringLiteral("BID")};
    for (const RecordField &f : salaries.fields)
        columns << QLatin1String(f.column);
    const QString sql = QStringLiteral("insert into gongzi (%1) values (%2)")
                            .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Database> db = freshSalaryArchive();
        state.ResumeTiming();
        Transaction transaction(*db);
        Statement insert(*db, sql);
        for (int r = 1; r <= rows; ++r) {
            QVariantList values{r, QStringLiteral("%1").arg((r - 1) % kSalaryEmployees + 1, 5, 10, QLatin1Char('0'))};
            for (int c = 2; c < columns.size(); ++c)
                values << (salaries.fields[c - 2].kind == EntryKind::Money ? QVariant(3000.5 + c) : QVariant(QStringLiteral("2001年")));
            insert.reset();
            insert.bindAll(values);
            insert.step();
        }
        transaction.commit();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SalaryFloor_BareInsert)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check of a salary sheet of 100,000 rows keeps every row for the import: its peak memory.
void BM_CheckSalarySheet(benchmark::State &state)
{
    const QString file = salaryBook(int(state.range(0)));
    std::unique_ptr<Database> db = freshSalaryArchive();
    const RecordKind &salaries = *findRecordKind(QStringLiteral("gongzi"));
    bench::resetPeak();
    const long before = bench::peakKilobytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkRecordImport(*db, salaries, file).entries.size());
    state.counters["peak_growth_kb"] = double(bench::peakKilobytes() - before);
}
BENCHMARK(BM_CheckSalarySheet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // .xls workbooks are read by the helper beside the program.
    if (qEnvironmentVariableIsEmpty("QINGHE_XLSREAD"))
        qputenv("QINGHE_XLSREAD", QH_APP_DIR "/qinghe-xlsread");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
