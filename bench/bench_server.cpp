// The everyday work on an archive on a PostgreSQL server over the loopback
// (a Unix socket), each next to bare libpq doing the same work in the same
// run: the main list, a side-record save with its history (also while two
// other clerks write, as the list is), a colleague's commit reaching an open
// list, the thirteen statistics, the list's export, and the backup (floor: pg_dump of the same data) and restore
// (floor: pg_restore of that dump).
//
// The server is a throw-away one of this run (tests/support/PgServer); the
// archive is the benchmark archive copied onto it first.

#include "BenchArchive.h"
#include "ExportColumns.h"
#include "support/PgServer.h"

#include "data/ArchiveTransfer.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/ServerLocks.h"
#include "data/SqlCipher.h"
#include "export/TDBGridToExcel.h"
#include "personnel/PersonnelColumns.h"
#include "maintenance/DatabaseBuilder.h"
#include "maintenance/Maintenance.h"
#include "maintenance/ServerArchive.h"
#include "personnel/PersonnelList.h"
#include "records/RecordRules.h"
#include "stats/Statistics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <xlsxwriter.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace qh;

namespace {

// Times work on a PostgreSQL archive through the program's own code, with floors that do
// comparable work through libpq, SQLite or the PostgreSQL tools. All the benchmarks share one
// lazily built ServerBench: a running server, the program's connection to the copied archive, and
// a separate bare libpq connection for the floors. The floors pull rows through forEachBareRow,
// which must drain a statement before the connection can take another. Rows written by the save
// benchmarks stay, so the order in which benchmarks are registered decides what the later ones
// read. main builds the shared state before it runs anything, and a null db tells each benchmark
// to skip itself.
struct ServerBench {
    ServerBench()
    {
        if (!server.isRunning()) {
            std::fprintf(stderr, "no server: %s\n", qPrintable(server.failure()));
            // Leaves db and bare null; each benchmark tests db before it touches either.
            return;
        }
        QElapsedTimer clock;
        clock.start();
        // The source is opened read-only and closed when the constructor ends, so the benchmark
        // archive itself is never changed.
        const std::unique_ptr<Database> file = Database::openReadOnly(bench::benchArchive(), defaultDatabaseKey());
        db = Database::openServer(server.connectionString());
        uploadArchive(*file, *db);
        // Gives the planner fresh statistics for the rows just loaded, so that the first queries
        // are not planned blind. VACUUM is refused inside a transaction block, so no transaction
        // may be open here.
        db->execScript(QStringLiteral("VACUUM ANALYZE"));
        std::fprintf(stderr, "archive copied to the server in %.1f s\n", clock.elapsed() / 1000.0);
        const QByteArray info = server.connectionString().toUtf8();
        // A session of its own, so the floors share no connection state with db. It is opened
        // after the copy, which keeps it out of the upload.
        bare = PQconnectdb(info.constData());
    }
    // PQfinish accepts null, so this also holds when the server never started.
    ~ServerBench() { PQfinish(bare); }

    // Declared first and so destroyed last: the destructor's body ends the bare connection, then
    // db goes, and the server object only after both.
    qh::test::PgServer server;
    std::unique_ptr<Database> db;
    PGconn *bare = nullptr;
};

ServerBench &serverBench()
{
    // Built on the first call and kept until the program exits. Initialisation of a local static
    // is thread-safe, so the clerk threads may call this too.
    static ServerBench made;
    return made;
}

// Bare libpq: the statement in single-row mode, `row` given each row as it comes.
template<typename Row>
qint64 forEachBareRow(const char *sql, Row row, int params = 0, const char *const *values = nullptr)
{
    PGconn *conn = serverBench().bare;
    // Null parameter types leave the server to infer them, and the last 0 asks for text results,
    // so callbacks get numbers as strings and have to parse them.
    PQsendQueryParams(conn, sql, params, nullptr, values, nullptr, nullptr, 0);
    // Has to come straight after the send and before the first PQgetResult; otherwise libpq
    // gathers the whole result in memory before handing over a row.
    PQsetSingleRowMode(conn);
    qint64 rows = 0;
    // Runs until PQgetResult returns null, since the connection takes no new command before that.
    // A select of 3 rows gives 4 results: three with one row each, which are counted, and a
    // closing one without rows, which is only cleared.
    while (PGresult *result = PQgetResult(conn)) {
        if (PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
            row(result);
            ++rows;
        }
        // Frees the row's values, so a callback must copy whatever it wants to keep past its
        // return.
        PQclear(result);
    }
    return rows;
}

// The statement's rows, every value touched, nothing kept.
qint64 stepBare(const char *sql)
{
    return forEachBareRow(sql, [](PGresult *result) {
        // The row index is 0 because in single-row mode each result holds exactly one row.
        for (int c = 0; c < PQnfields(result); ++c)
            benchmark::DoNotOptimize(PQgetlength(result, 0, c));
    });
}

// The main list loaded again and again, as a clerk opens it.
void loadTheListRepeatedly(benchmark::State &state)
{
    // One model serves all iterations, so each load after the first replaces a list that is
    // already filled.
    ListModel list;
    for (auto _ : state) {
        loadPersonnelList(*serverBench().db, list);
        // Brings in the rows still outstanding, so that an iteration covers the whole list as the
        // floor does, not just its first rows.
        list.completeFill();
    }
    state.counters["rows"] = double(list.rowCount());
}

void BM_ServerPersonnelList_Floor(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    // Lower-cases the whole statement, quoted names included, because PostgreSQL matches quoted
    // names exactly and the floor reads lower-case ones. String literals are lowered with it, so
    // this suits only a statement whose literals do not depend on case.
    const QByteArray sql = personnelListSql(QString()).toLower().toUtf8();
    qint64 rows = 0;
    for (auto _ : state)
        rows = stepBare(sql.constData());
    state.counters["rows"] = double(rows);
}

void BM_ServerPersonnelList(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    loadTheListRepeatedly(state);
}

// Builds the entry that the save benchmarks repeat: the 778th employee by id among those with
// sflz=0 (the offset skips 777), with fixed dates. It queries the server, so callers make it
// before their timed loop.
RecordEntry aContract()
{
    Database &db = *serverBench().db;
    const QString bid = db.scalar(QStringLiteral("select BID from baseinfo where sflz=0 order by id limit 1 offset 777")).toString();
    const QString name = db.scalar(QStringLiteral("select Name from baseinfo where BID=?"), {bid}).toString();
    return {bid, name, {{QStringLiteral("StartDate"), QStringLiteral("2027-01-01")}, {QStringLiteral("EndDate"), QStringLiteral("2029-12-31")}}};
}

// The bare insert round trip of the same contract. The contracts stay, as a
// clerk's do (one taken back at once would leave the newest keys dead in the
// index, which every next key is read past).
void BM_ServerSideRecordSave_Floor(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    const RecordEntry entry = aContract();
    const QByteArray bid = entry.bid.toUtf8();
    // The first pointer looks into bid's buffer, so bid must stay alive and unchanged throughout
    // the loop.
    const char *values[] = {bid.constData(), "2027-01-01", "2029-12-31"};
    // Sent outside a transaction block, each insert commits by itself, so the commit is part of
    // the measured round trip. "returning id" makes the server send the new key back as well.
    for (auto _ : state)
        PQclear(PQexecParams(serverBench().bare,
                             "insert into ldht (bid, startdate, enddate) values ($1, $2, $3) returning id", 3, nullptr,
                             values, nullptr, nullptr, 0));
}

void BM_ServerSideRecordSave(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    // The pointer is dereferenced unchecked, so "ldht" has to remain a known record kind.
    const RecordKind &contracts = *findRecordKind(QStringLiteral("ldht"));
    const RecordEntry entry = aContract();
    // Every iteration adds the same contract again, so the table grows by one row each time, as it
    // does in the floor.
    for (auto _ : state)
        benchmark::DoNotOptimize(addRecord(*serverBench().db, contracts, entry));
}

// Two other clerks writing all along: each its own connection, saving a
// contract under the archive's write lock every few milliseconds, as the
// program does.
class OtherClerks {
public:
    // The threads start here and work on this object's members, so it must stay in place until the
    // destructor has joined them.
    explicit OtherClerks(int count)
    {
        for (int n = 0; n < count; ++n) {
            m_threads.emplace_back([this] {
                const QByteArray info = serverBench().server.connectionString().toUtf8();
                // A libpq connection may not be used by two threads at once, so each clerk opens
                // and closes its own.
                PGconn *conn = PQconnectdb(info.constData());
                const QByteArray lock = QByteArray::number(server::kWriteLock);
                const char *values[] = {lock.constData()};
                // The flag is read only between rounds, so a clerk always finishes its transaction
                // before it leaves and never stops holding the lock.
                while (!m_stop) {
                    PQclear(PQexec(conn, "BEGIN"));
                    // Waits until no other session holds this key. The lock belongs to the
                    // transaction, so the COMMIT below releases it and no unlock call is needed.
                    PQclear(PQexecParams(conn, "select pg_advisory_xact_lock($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0));
                    PQclear(PQexec(conn, "insert into ldht (bid, startdate) values ('0001', '2027-01-01')"));
                    PQclear(PQexec(conn, "COMMIT"));
                    // Counted once the COMMIT has returned, so a round still waiting for the lock
                    // is not included.
                    ++m_saves;
                    // Sleeps with the lock released, which leaves room for the other clerk and the
                    // timed saves.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                PQfinish(conn);
            });
        }
    }
    ~OtherClerks()
    {
        // The flag goes first, or the joins would never return. The joins are needed because
        // destroying a running std::thread ends the program, and because the threads still use the
        // members.
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    qint64 saves() const { return m_saves; }

private:
    // The flag and the counter are declared before the threads, so both are initialised when the
    // first thread reads them. They are atomic because the benchmark's thread uses them at the
    // same time.
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_saves{0};
    std::vector<std::thread> m_threads;
};

void BM_ServerSideRecordSaveWhileTwoOthersWrite(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    const RecordKind &contracts = *findRecordKind(QStringLiteral("ldht"));
    const RecordEntry entry = aContract();
    // Started after the entry has been looked up and stopped when the function returns, so the
    // clerks write throughout the timed loop.
    OtherClerks others(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(addRecord(*serverBench().db, contracts, entry));
    // Read while the clerks are still running; it shows how much competing work went on beside the
    // timed saves.
    state.counters["others_saves"] = double(others.saves());
}

void BM_ServerPersonnelListWhileTwoOthersWrite(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    // Lives until the loads have returned, so every one of them runs beside the writers.
    OtherClerks others(2);
    loadTheListRepeatedly(state);
}

// A colleague's commit until my open list shows the row: the time from the
// commit's return to the list's change, one sample per iteration.
void BM_ServerColleaguesCommitToMyList(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    Database &mine = *serverBench().db;
    // A second connection, so that the new row reaches the list from another session and not
    // through the list's own database object.
    const std::unique_ptr<Database> colleague = Database::openServer(serverBench().server.connectionString());
    ListModel list;
    list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
    list.open(mine, QStringLiteral("select id, DailyTitle from daily order by id"));
    // Ids are given explicitly and start well above the next free one: if nextId returns 51, next
    // is 1051 and the first row gets 1052.
    qint64 next = colleague->nextId(QStringLiteral("daily")) + 1000;
    std::vector<double> samples;
    for (auto _ : state) {
        const int before = list.rowCount();
        // Done before the clock starts, so the insert's own cost is not part of the sample.
        insertRow(*colleague, QStringLiteral("daily"), QStringLiteral("id"),
                  {{QStringLiteral("id"), ++next}, {QStringLiteral("DailyTitle"), QStringLiteral("同事的记事")}});
        QElapsedTimer clock;
        clock.start();
        // The list can change only while events are processed, so the loop keeps turning them for
        // up to about 1 ms at a time. After 5 s without a change it gives up, and the sample then
        // stands at about 5000 ms.
        while (list.rowCount() == before && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        // Manual time is given in seconds, hence the division.
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    // Needs at least one sample. With the 200 iterations registered below, this is index 100, the
    // upper of the two middle values.
    state.counters["median_ms"] = samples[samples.size() / 2];
    // For 200 samples the index is 200 * 99 / 100 = 198, the second largest. The min keeps the
    // index within the vector.
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

void BM_ServerStatistics_Floor(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    // Reads the thirteen columns in one pass and counts nothing, so it measures only the cost of
    // fetching the data.
    for (auto _ : state)
        stepBare("select sex, nation, polity, marriage, literacy, specialty, gl, department, technical, business, worktype, "
                 "bdwgl, birthdate from baseinfo where sflz=0");
}

void BM_ServerStatistics(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    for (auto _ : state)
        benchmark::DoNotOptimize(computeAllStatistics(*serverBench().db));
}

// The personnel list from the server into a workbook, against bare libpq
// streaming the same select into bare libxlsxwriter.
void BM_ServerExport_Floor(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    const QByteArray sql = personnelListSql(QString()).toLower().toUtf8();
    QTemporaryDir folder;
    const QByteArray file = QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("floor.xlsx")));
    // Result column for each sheet column, looked up at the first row and kept for later
    // iterations, since the statement stays the same.
    std::vector<int> sources;
    std::string text;
    qint64 rows = 0;
    for (auto _ : state) {
        lxw_workbook_options options = {};
        // Writes rows out as they are finished instead of keeping the sheet in memory. Cells must
        // then arrive in row order, which the loop below respects.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
        lxw_format *format = workbook_add_format(workbook);
        format_set_num_format(format, "@");
        lxw_worksheet *sheet = nullptr;
        // Starts at the limit so that the first row opens the first sheet.
        int sheetRow = 65536;
        rows = 0;
        forEachBareRow(sql.constData(), [&](PGresult *result) {
            if (sources.empty()) {
                // PQfnumber gives -1 for a field the select does not return; such a column keeps
                // its place in the sheet but stays empty.
                for (const GridColumn &c : personnelDesignColumns())
                    sources.push_back(PQfnumber(result, c.field.toLower().toUtf8().constData()));
            }
            // Rows 1 to 65535 of a sheet are filled and row 0 is left blank. 70,000 rows give one
            // sheet of 65,535 and a second of 4,465.
            if (sheetRow >= 65536) {
                sheet = workbook_add_worksheet(workbook, nullptr);
                sheetRow = 1;
            }
            for (size_t c = 0; c < sources.size(); ++c) {
                const int column = sources[c];
                if (column < 0 || PQgetisnull(result, 0, column))
                    continue;
                const Oid type = PQftype(result, column);
                // Columns of these types are parsed and stored as numbers; everything else goes in
                // as text with the "@" format.
                if (type == 20 || type == 21 || type == 23 || type == 701) {
                    worksheet_write_number(sheet, lxw_row_t(sheetRow), lxw_col_t(c),
                                           std::strtod(PQgetvalue(result, 0, column), nullptr), nullptr);
                } else {
                    text.assign(PQgetvalue(result, 0, column), size_t(PQgetlength(result, 0, column)));
                    worksheet_write_string(sheet, lxw_row_t(sheetRow), lxw_col_t(c), text.c_str(), format);
                }
            }
            ++sheetRow;
            ++rows;
        });
        // Finishes the file and frees the workbook with its sheets and format, so it belongs to
        // the timed work and none of those pointers may be used afterwards.
        workbook_close(workbook);
    }
    state.counters["rows"] = double(rows);
}

void BM_ServerExport(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    const bench::ExportColumns columns = bench::personnelExportColumns();
    QTemporaryDir folder;
    int rows = 0;
    for (auto _ : state) {
        // A fresh list each time: loading from the server is part of the measurement, as the
        // select is in the floor.
        ListModel list;
        loadPersonnelList(*serverBench().db, list);
        // The exporter walks the list, so all rows have to be in before it starts.
        list.completeFill();
        TDBGridToExcel exporter;
        exporter.Grid = true;
        exporter.FileName = QDir(folder.path()).filePath(QStringLiteral("export.xlsx"));
        rows = exporter.ExportDataSet(list, columns.fields, columns.widths, columns.captions);
    }
    state.counters["rows"] = double(rows);
}

// pg_dump of the same database in its custom format, uncompressed.
void BM_ServerBackup_Floor(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    QTemporaryDir folder;
    for (auto _ : state) {
        QProcess dump;
        dump.start(QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"),
                   {QStringLiteral("-Fc"), QStringLiteral("-Z0"), QStringLiteral("-f"), QDir(folder.path()).filePath(QStringLiteral("dump")),
                    QStringLiteral("-d"), serverBench().server.connectionString()});
        // -1 waits without a time limit; the default of 30 s could cut off a long dump.
        dump.waitForFinished(-1);
        if (dump.exitCode() != 0)
            state.SkipWithError(dump.readAllStandardError().constData());
    }
}

// The same rows written by bare libpq and bare sqlite3 into an encrypted file
// of the delivered tables: the work a backup does that pg_dump does not (the
// encrypted file's b-trees). Its indexes are made after the rows, as the
// backup makes them.
void BM_ServerBackup_FloorEncryptedFile(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("floor.mdb"));
    for (auto _ : state) {
        // Preparing the empty file is not timed; the clock runs from opening it to closing it.
        state.PauseTiming();
        QFile::remove(file);
        buildDeliveredDatabase(QStringLiteral(":/deliver"), file, defaultDatabaseKey(), HashCost::Minimal);
        QStringList tables;
        QStringList indexes;
        {
            // The inner scope closes this connection before the file is opened again below, so no
            // second handle is on it while the rows are written.
            const std::unique_ptr<Database> empty = Database::open(file, defaultDatabaseKey());
            tables = empty->tableNames();
            for (const QString &table : std::as_const(tables))
                empty->exec(QStringLiteral("delete from %1").arg(Database::quoteIdentifier(table)));
            // Indexes that SQLite makes itself for primary keys and unique constraints have no sql
            // and cannot be dropped, so they stay and are maintained during the inserts.
            const ResultSet made = empty->query(QStringLiteral("select name, sql from sqlite_master where type='index' and sql is not null"));
            for (int r = 0; r < made.rowCount(); ++r) {
                // The statement is saved before the drop, which removes it from sqlite_master; it
                // is run again after the rows are in.
                indexes << made.text(r, QStringLiteral("sql"));
                empty->execScript(QStringLiteral("DROP INDEX ") + made.text(r, QStringLiteral("name")));
            }
        }
        state.ResumeTiming();
        sqlite3 *out = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &out, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key = defaultDatabaseKey().toUtf8();
        // The key must be set before anything reads the file, because SQLCipher needs it to
        // decrypt the first page.
        sqlite3_key(out, key.constData(), int(key.size()));
        // One transaction spans all tables and indexes up to the COMMIT; without it, each insert
        // would be committed to disk separately.
        sqlite3_exec(out, "PRAGMA cipher_page_size = 4096; BEGIN", nullptr, nullptr, nullptr);
        for (const QString &table : std::as_const(tables)) {
            const QByteArray select = QStringLiteral("select * from %1").arg(table.toLower()).toUtf8();
            sqlite3_stmt *insert = nullptr;
            forEachBareRow(select.constData(), [&](PGresult *result) {
                const int columns = PQnfields(result);
                // Prepared at a table's first row, when the result supplies the column names. An
                // empty table leaves the statement null, which sqlite3_finalize accepts.
                if (!insert) {
                    QStringList names, marks;
                    for (int c = 0; c < columns; ++c) {
                        names << QLatin1Char('"') + QString::fromUtf8(PQfname(result, c)) + QLatin1Char('"');
                        marks << QStringLiteral("?");
                    }
                    const QByteArray sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                               .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                               .toUtf8();
                    sqlite3_prepare_v2(out, sql.constData(), -1, &insert, nullptr);
                }
                // SQLite refuses new bindings on a statement that has been stepped but not reset.
                // Old bindings survive a reset, so every column is bound again below, nulls
                // included.
                sqlite3_reset(insert);
                for (int c = 0; c < columns; ++c) {
                    if (PQgetisnull(result, 0, c)) {
                        // libpq counts columns from 0 and SQLite counts parameters from 1, hence c
                        // + 1 here and below.
                        sqlite3_bind_null(insert, c + 1);
                        continue;
                    }
                    const char *value = PQgetvalue(result, 0, c);
                    switch (PQftype(result, c)) {
                    case 20:
                    case 21:
                    case 23:
                        sqlite3_bind_int64(insert, c + 1, std::strtoll(value, nullptr, 10));
                        break;
                    case 701:
                        sqlite3_bind_double(insert, c + 1, std::strtod(value, nullptr));
                        break;
                    case 17: {
                        size_t length = 0;
                        // Binary values arrive as escaped text. The decoded buffer is libpq's and
                        // is freed right after the bind, so SQLITE_TRANSIENT is needed to make
                        // SQLite take its own copy.
                        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &length);
                        sqlite3_bind_blob(insert, c + 1, bytes, int(length), SQLITE_TRANSIENT);
                        PQfreemem(bytes);
                        break;
                    }
                    default:
                        // No copy is needed here: the text belongs to the result, which lives
                        // until this callback returns, and the insert is stepped before that.
                        sqlite3_bind_text(insert, c + 1, value, PQgetlength(result, 0, c), SQLITE_STATIC);
                    }
                }
                sqlite3_step(insert);
            });
            sqlite3_finalize(insert);
        }
        for (const QString &index : std::as_const(indexes))
            sqlite3_exec(out, index.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(out);
    }
}

void BM_ServerBackup(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    QTemporaryDir folder;
    // The file is written under the same key as the encrypted floor's file, so both include the
    // cost of encryption.
    for (auto _ : state)
        backUpServerArchive(*serverBench().db, QDir(folder.path()).filePath(QStringLiteral("P20270103.mdb")), defaultDatabaseKey());
}

// pg_restore of the dump into an empty database, then the program's restore of its backup.
void BM_ServerRestore_Floor(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    QTemporaryDir folder;
    const QString dumpFile = QDir(folder.path()).filePath(QStringLiteral("dump"));
    // The dump is made once before the loop, so only pg_restore is timed.
    QProcess::execute(QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"),
                      {QStringLiteral("-Fc"), QStringLiteral("-Z0"), QStringLiteral("-f"), dumpFile, QStringLiteral("-d"),
                       serverBench().server.connectionString()});
    static int round = 0; // each repetition makes databases of its own
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = QStringLiteral("restored%1").arg(++round);
        // CREATE DATABASE is refused inside a transaction block and fails if the name exists, so
        // the counter makes restored1, restored2 and so on. The pause keeps the creation out of
        // the time.
        serverBench().db->execScript(QStringLiteral("CREATE DATABASE %1").arg(database));
        state.ResumeTiming();
        QProcess::execute(QStringLiteral("/usr/lib/postgresql/15/bin/pg_restore"),
                          {QStringLiteral("--no-owner"), QStringLiteral("-d"), serverBench().server.connectionString(database), dumpFile});
    }
}

void BM_ServerRestore(benchmark::State &state)
{
    if (!serverBench().db)
        return state.SkipWithError("no server");
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("P20270103.mdb"));
    // The backup is taken and opened before the loop, so the time covers only the restore.
    backUpServerArchive(*serverBench().db, file, defaultDatabaseKey());
    const std::unique_ptr<Database> copy = Database::openReadOnly(file, defaultDatabaseKey());
    // Works on the shared archive itself, not on a new database as the floor does, so whatever
    // runs afterwards would see the restored state.
    for (auto _ : state)
        restoreServerArchive(*serverBench().db, *copy, QStringLiteral("P20270103.mdb"));
}

// By default benchmarks run in the order registered here. All the saves come before the dump and
// the backups, so those handle the same grown tables; the restore into the shared archive comes
// last.
BENCHMARK(BM_ServerPersonnelList_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerPersonnelList)->Unit(benchmark::kMillisecond);
// The count is fixed and equal for the floor and the program's save, so each adds the same number
// of contracts to the table.
BENCHMARK(BM_ServerSideRecordSave_Floor)->Unit(benchmark::kMillisecond)->Iterations(4000);
BENCHMARK(BM_ServerSideRecordSave)->Unit(benchmark::kMillisecond)->Iterations(4000);
BENCHMARK(BM_ServerSideRecordSaveWhileTwoOthersWrite)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_ServerPersonnelListWhileTwoOthersWrite)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library take the values given to SetIterationTime; otherwise the
// colleague's insert would be measured too.
BENCHMARK(BM_ServerColleaguesCommitToMyList)->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();
BENCHMARK(BM_ServerStatistics_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerExport_Floor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ServerExport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ServerBackup_Floor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerBackup_FloorEncryptedFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerBackup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerRestore_Floor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerRestore)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so it has to be set before that. A
    // value already in the environment wins; without one, no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the benchmark library's own flags out of argv, and must come before the run for a
    // filter or repetition count to apply.
    benchmark::Initialize(&argc, argv);
    serverBench(); // the copy onto the server is made before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
