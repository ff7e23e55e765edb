// Peak memory of a list load: opens an archive, loads the personnel list into
// UniQuery1 the way the main window does (or, with --kind, the list of one
// kind of side record the way its window does) and prints the time, the
// list's own bytes and the process's peak resident memory before and after,
// then loads it again (全部 or a tree click) and prints the peak that reload
// reached.
// Usage: qinghe-loadlist [FILE] [--kind TABLE]   (default: the benchmark archive)

#include "BenchArchive.h"

#include "data/DM_Data.h"
#include "data/DatabaseKey.h"
#include "data/ListModel.h"
#include "personnel/PersonnelColumns.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <functional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString file;
    QString kindName;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--kind") && i + 1 < argc)
            kindName = QString::fromLocal8Bit(argv[++i]);
        else
            file = arg;
    }
    if (file.isEmpty())
        file = qh::bench::benchArchive();
    auto dm = qh::DM_Data::openFile(file, qh::defaultDatabaseKey());
    qh::ListModel *list = &dm->UniQuery1();
    std::function<void()> load = [&] { qh::loadPersonnelList(dm->UniCon1(), dm->UniQuery1()); };
    qh::ListModel kindList;
    if (!kindName.isEmpty()) {
        const qh::RecordKind *kind = nullptr;
        for (const qh::RecordKind &k : qh::recordKinds())
            if (QLatin1String(k.table) == kindName)
                kind = &k;
        if (!kind) {
            std::fprintf(stderr, "no record kind %s\n", qPrintable(kindName));
            return 2;
        }
        list = &kindList;
        load = [&dm, &kindList, kind] { qh::openRecordList(dm->UniCon1(), kindList, *kind); };
    }
    const long before = qh::bench::peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    load();
    const qint64 ms = timer.elapsed();
    const double listBytes = double(list->approximateBytes());
    std::printf("rows=%d load_ms=%lld list_MB=%.1f bytes_per_row=%.1f peak_rss_before_MB=%.1f peak_rss_after_MB=%.1f\n",
                list->rowCount(), static_cast<long long>(ms), listBytes / 1048576.0,
                list->rowCount() ? listBytes / list->rowCount() : 0.0, before / 1024.0,
                qh::bench::peakKilobytes() / 1024.0);
    // The same list again, as 全部 loads it: its peak over the first load's.
    qh::bench::resetPeak();
    timer.restart();
    load();
    std::printf("reload_ms=%lld peak_rss_reload_MB=%.1f\n", static_cast<long long>(timer.elapsed()),
                qh::bench::peakKilobytes() / 1024.0);
    return 0;
}
