// Windows that do more than their rules: each built and painted offscreen,
// next to the rules' own work as its floor.

#include "BenchArchive.h"

#include "admin/Session.h"
#include "data/DM_Data.h"
#include "data/DatabaseKey.h"
#include "stats/Statistics.h"
#include "stats/TfrmDB_Chart.h"

#include <QApplication>
#include <QChartView>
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    session().currentOperator = QStringLiteral("管理员");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
