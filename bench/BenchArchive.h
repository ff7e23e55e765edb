#pragma once

#include "ArchiveGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace qh::bench {

// The archive the benchmarks read: QH_BENCH_ARCHIVE when set, otherwise one
// generated once into the temporary folder with QH_BENCH_EMPLOYEES (100,000 by default).
inline QString benchArchive()
{
    const QString given = qEnvironmentVariable("QH_BENCH_ARCHIVE");
    if (!given.isEmpty())
        return given;
    const int employees = qEnvironmentVariableIntValue("QH_BENCH_EMPLOYEES") > 0
        ? qEnvironmentVariableIntValue("QH_BENCH_EMPLOYEES")
        : 100000;
    const QString file = QDir::temp().filePath(QStringLiteral("qinghe-bench-%1.mdb").arg(employees));
    if (!QFileInfo::exists(file)) {
        GeneratorOptions options;
        options.employees = employees;
        options.deliverDir = QStringLiteral(QH_DELIVER_DIR);
        const GeneratorReport report = generateArchive(file, options);
        std::fprintf(stderr, "generated %s: %lld people, %lld side records in %.1f s\n", qPrintable(file),
                     static_cast<long long>(report.people), static_cast<long long>(report.sideRecords), report.seconds);
    }
    return file;
}

// A memory figure of this process from /proc/self/status ("VmHWM", "VmRSS"), in kilobytes, or -1.
inline long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The process's peak resident memory so far, in kilobytes (VmHWM), or -1.
inline long peakKilobytes()
{
    return statusKilobytes("VmHWM");
}

// Sets the peak back to the memory resident now ("5" to clear_refs), so that a
// measurement's peak is its own and not that of an earlier benchmark of the
// same run; false where the kernel does not offer it.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace qh::bench
