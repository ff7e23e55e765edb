// Peak memory of the start-up grid load: opens an archive, loads the personnel
// list into UniQuery1 the way the main window does and prints the time and the
// process's peak resident memory before and after, then loads it again (全部
// or a tree click) and prints the peak that reload reached.
// Usage: qinghe-loadlist [FILE]   (default: the benchmark archive)

#include "BenchArchive.h"

#include "personnel/PersonnelColumns.h"
#include "data/DM_Data.h"
#include "data/DatabaseKey.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qh::bench::benchArchive();
    auto dm = qh::DM_Data::openFile(file, qh::defaultDatabaseKey());
    const long before = qh::bench::peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    qh::loadPersonnelList(dm->UniCon1(), dm->UniQuery1());
    const qint64 ms = timer.elapsed();
    std::printf("rows=%d load_ms=%lld list_MB=%.1f peak_rss_before_MB=%.1f peak_rss_after_MB=%.1f\n",
                dm->UniQuery1().rowCount(), static_cast<long long>(ms),
                double(dm->UniQuery1().approximateBytes()) / 1048576.0, before / 1024.0, qh::bench::peakKilobytes() / 1024.0);
    // The same list again, as 全部 loads it: its peak over the first load's.
    qh::bench::resetPeak();
    timer.restart();
    qh::loadPersonnelList(dm->UniCon1(), dm->UniQuery1());
    std::printf("reload_ms=%lld peak_rss_reload_MB=%.1f\n", static_cast<long long>(timer.elapsed()),
                qh::bench::peakKilobytes() / 1024.0);
    return 0;
}
