#pragma once

#include "ArchiveGenerator.h"

#include <QDir>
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

} // namespace qh::bench
