// The personnel list printout (one record card per row, report/baseinfo.rmf) for
// 10,000 employees: laying the pages out, then writing the PDF. The floor of the
// layout is a pass over the same rows reading every field the card prints.

#include "BenchArchive.h"

#include "personnel/PersonnelColumns.h"
#include "data/DatabaseKey.h"
#include "data/ListModel.h"
#include "report/ReportEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace qh;

namespace {

// Measures the card printout in stages over one shared list of at most this many rows: reading the
// fields, laying out the pages, and writing the PDF. The two report benchmarks each build their
// own engine and follow the same order of load, bind the list, then prepare, with the export
// coming last.
constexpr int kRows = 10000;

ListModel &people()
{
    static std::unique_ptr<Database> db = Database::open(bench::benchArchive(), defaultDatabaseKey());
    static ListModel list;
    // The guard runs the query only on the first call; later calls return the rows already held.
    if (!list.isOpen())
        list.open(*db, QStringLiteral("select * from baseinfo where sflz=0 order by id limit %1").arg(kRows));
    return list;
}

void BM_CardFieldsFloor(benchmark::State &state)
{
    ListModel &list = people();
    for (auto _ : state) {
        qsizetype chars = 0;
        for (int r = 0; r < list.rowCount(); ++r) {
            for (const GridColumn &c : personnelDesignColumns())
                chars += list.text(r, c.field).size();
        }
        // Using the total keeps the compiler from dropping the reads whose cost is being measured.
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_CardFieldsFloor)->Unit(benchmark::kMillisecond);

void BM_PrepareCards(benchmark::State &state)
{
    ReportEngine engine;
    engine.load(QStringLiteral(QH_APP_DIR "/report/baseinfo.rmf"));
    engine.bindList(&people());
    int pages = 0;
    for (auto _ : state)
        pages = engine.prepare();
    // The count comes from the last run; every run prepares the same list again on the same
    // engine.
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrepareCards)->Unit(benchmark::kMillisecond);

void BM_CardsToPdf(benchmark::State &state)
{
    ReportEngine engine;
    engine.load(QStringLiteral(QH_APP_DIR "/report/baseinfo.rmf"));
    engine.bindList(&people());
    // Laying out before the loop leaves only the PDF writing in the time and in the memory growth.
    engine.prepare();
    const QString file = QDir::temp().filePath(QStringLiteral("qinghe-cards.pdf"));
    bench::resetPeak(); // this measurement's own peak
    const long before = bench::peakKilobytes();
    for (auto _ : state)
        engine.exportPdf(file);
    state.counters["pdf_MB"] = double(QFile(file).size()) / 1048576.0;
    state.counters["peak_rss_growth_MB"] = double(bench::peakKilobytes() - before) / 1024.0;
}
BENCHMARK(BM_CardsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Loading here keeps the query out of whichever benchmark runs first, and out of its time.
    people();
    std::fprintf(stderr, "%d rows loaded, peak RSS %.1f MB\n", people().rowCount(), bench::peakKilobytes() / 1024.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "peak RSS at the end %.1f MB\n", bench::peakKilobytes() / 1024.0);
    return 0;
}
