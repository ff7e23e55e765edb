// Excel export of the personnel list (100,000 rows x the 47 grid columns) next to
// its floor: libxlsxwriter writing the same cells in a bare loop.

#include "BenchArchive.h"
#include "ExportColumns.h"

#include "personnel/PersonnelColumns.h"
#include "export/TDBGridToExcel.h"
#include "data/DatabaseKey.h"
#include "data/ListModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

using namespace qh;

namespace {

// Both benchmarks share this one list, loaded on the first call and reused while it stays open.
// The database is declared before the list, so at exit it is destroyed after it.
ListModel &personnel()
{
    static std::unique_ptr<Database> db = Database::open(bench::benchArchive(), defaultDatabaseKey());
    static ListModel list;
    if (!list.isOpen())
        loadPersonnelList(*db, list);
    return list;
}

QString target(const char *name)
{
    return QDir::temp().filePath(QString::fromLatin1(name));
}


void BM_ExportFloor_BareLibxlsxwriter(benchmark::State &state)
{
    ListModel &list = personnel();
    // Maps each sheet column to its position in the list, looked up once here so that the timed
    // loop does no search by field name.
    QVector<int> sources;
    for (const GridColumn &c : personnelDesignColumns())
        sources << list.columnIndex(c.field);
    // The width of a packed row, counting the list's own columns rather than the exported ones;
    // the cell accessors below take it with the row.
    const int columnCount = int(list.columns().size());
    const QByteArray file = QFile::encodeName(target("qinghe-floor.xlsx"));
    std::string text;
    for (auto _ : state) {
        lxw_workbook_options options = {};
        // In this mode libxlsxwriter keeps only the current row in memory, so cells have to be
        // written in row order, as the loop does.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
        lxw_worksheet *sheet = nullptr;
        lxw_format *format = workbook_add_format(workbook);
        format_set_num_format(format, "@");
        // Starting at the limit makes the first row open a sheet. Data begins at row 1, leaving
        // row 0 empty, so a sheet takes 65,535 rows: 100,000 rows fill one sheet and put 34,465 on
        // a second.
        int sheetRow = 65536;
        for (int r = 0; r < list.rowCount(); ++r, ++sheetRow) {
            if (sheetRow >= 65536) {
                sheet = workbook_add_worksheet(workbook, nullptr);
                sheetRow = 1;
            }
            const PackedRow row = list.rawRow(r);
            for (int c = 0; c < sources.size(); ++c) {
                const QByteArrayView bytes = RowBuffer::cellBytes(row, columnCount, sources[c]);
                if (RowBuffer::cellType(row, columnCount, sources[c]) == RowBuffer::Text) {
                    // The view carries a length, while libxlsxwriter expects a terminated string;
                    // reusing one std::string avoids an allocation for most cells.
                    text.assign(bytes.data(), size_t(bytes.size()));
                    worksheet_write_string(sheet, lxw_row_t(sheetRow), lxw_col_t(c), text.c_str(), format);
                } else if (RowBuffer::cellType(row, columnCount, sources[c]) != RowBuffer::Null) {
                    worksheet_write_number(sheet, lxw_row_t(sheetRow), lxw_col_t(c),
                                           RowBuffer::cellReal(row, columnCount, sources[c]), nullptr);
                }
            }
        }
        // Closing assembles the file and frees the workbook, so it belongs inside the timed loop.
        workbook_close(workbook);
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(list.rowCount()) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportFloor_BareLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExportPersonnelList(benchmark::State &state)
{
    ListModel &list = personnel();
    const bench::ExportColumns columns = bench::personnelExportColumns();
    bench::resetPeak(); // this measurement's own peak
    // Taken after the list is loaded, so the growth reported below leaves out the memory the list
    // already holds.
    const long before = bench::peakKilobytes();
    int rows = 0;
    for (auto _ : state) {
        TDBGridToExcel exporter;
        exporter.Grid = true;
        exporter.FileName = target("qinghe-export.xlsx");
        rows = exporter.ExportDataSet(list, columns.fields, columns.widths, columns.captions);
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_rss_growth_MB"] = double(bench::peakKilobytes() - before) / 1024.0;
}
BENCHMARK(BM_ExportPersonnelList)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this must come first; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    personnel(); // load outside the measurements
    std::fprintf(stderr, "list loaded, peak RSS %.1f MB\n", bench::peakKilobytes() / 1024.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "peak RSS at the end %.1f MB\n", bench::peakKilobytes() / 1024.0);
    return 0;
}
