// Scanned documents: the cost of adding, listing and backing them up on an
// archive that holds many (qinghe-gen --documents N), and the memory a large
// file takes on its way in. The lists that never read documents are measured
// by bench_data on the same archive with and without them.

#include "BenchArchive.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/ListModel.h"
#include "data/Transaction.h"
#include "documents/DocumentRules.h"
#include "maintenance/Maintenance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qh;

namespace {

Database &archive()
{
    static std::unique_ptr<Database> db = Database::open(bench::benchArchive(), defaultDatabaseKey());
    return *db;
}

// A 20 MB file added to the employee with the most documents, taken back
// after each run; the counter is how far the process's peak memory rose above
// what it held before.
void BM_AddDocument20MB(benchmark::State &state)
{
    Database &db = archive();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scan.pdf"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk(1024 * 1024, 'x');
        for (int i = 0; i < 20; ++i)
            file.write(chunk);
        file.resize(documents::kMaxFileBytes); // exactly the limit
    }
    const qint64 person = db.scalar(QStringLiteral("select id from baseinfo where sflz=0 order by id limit 1")).toLongLong();
    long growth = 0;
    for (auto _ : state) {
        Transaction takenBack(db);
        bench::resetPeak();
        const long before = bench::statusKilobytes("VmRSS");
        documents::addDocument(db, person, path, {QStringLiteral("其他"), QStringLiteral("扫描件"), {}},
                               QStringLiteral("管理员"), QDate::currentDate());
        growth = qMax(growth, bench::peakKilobytes() - before);
    }
    state.counters["peak_growth_MB"] = double(growth) / 1024.0;
    state.counters["MB/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddDocument20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveDocumentAs(benchmark::State &state)
{
    Database &db = archive();
    const qint64 id = db.scalar(QStringLiteral("select ID from fujian order by ID limit 1")).toLongLong();
    if (id == 0) {
        state.SkipWithError("the archive holds no documents (qinghe-gen --documents N)");
        return;
    }
    QTemporaryDir folder;
    for (auto _ : state)
        documents::saveDocumentAs(db, id, folder.filePath(QStringLiteral("copy.pdf")));
    state.counters["KB"] = double(QFileInfo(folder.filePath(QStringLiteral("copy.pdf"))).size()) / 1024.0;
}
BENCHMARK(BM_SaveDocumentAs)->Unit(benchmark::kMillisecond);

void BM_DocumentListOfOneEmployee(benchmark::State &state)
{
    Database &db = archive();
    const qint64 person =
        db.scalar(QStringLiteral("select PID from fujian group by PID order by count(*) desc limit 1")).toLongLong();
    ListModel list;
    for (auto _ : state)
        documents::openDocumentList(db, list, person);
    state.counters["rows"] = double(list.rowCount());
}
BENCHMARK(BM_DocumentListOfOneEmployee)->Unit(benchmark::kMillisecond);

void BM_ExpiringDocuments(benchmark::State &state)
{
    Database &db = archive();
    ListModel list;
    for (auto _ : state)
        documents::openExpiringList(db, list, QDate::currentDate(), 30);
    state.counters["rows"] = double(list.rowCount());
}
BENCHMARK(BM_ExpiringDocuments)->Unit(benchmark::kMillisecond);

// The whole backup command's copy, with its bytes per second: it should grow
// with the file's size alone.
void BM_Backup(benchmark::State &state)
{
    Database &db = archive();
    QTemporaryDir folder;
    for (auto _ : state)
        backUpInto(db, folder.path(), QDate(2026, 12, 14));
    const double megabytes = double(QFileInfo(db.path()).size()) / (1024.0 * 1024.0);
    state.counters["archive_MB"] = megabytes;
    state.counters["MB/s"] = benchmark::Counter(megabytes * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    changelog::setOperator(QStringLiteral("管理员"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
