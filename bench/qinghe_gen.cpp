// Writes a realistic archive for measurements.
// Usage: qinghe-gen N FILE [--seed S] [--photos SHARE] [--documents N] [--document-kb KB] [--history N] [--deliver DIR]

#include "ArchiveGenerator.h"
#include "data/DbError.h"

#include <QGuiApplication>
#include <cstdio>

// Turns the command line into GeneratorOptions, has generateArchive write the archive to FILE, and
// prints the counts and the time from its report. Exits with 2 when N or FILE is missing, 1 when
// an AppError stops the generation, and 0 otherwise.
int main(int argc, char **argv)
{
    // Has to happen before the QGuiApplication is built, since that is when Qt picks its platform;
    // a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: qinghe-gen N FILE [--seed S] [--photos SHARE] [--documents N] [--document-kb KB] "
                             "[--history N] [--deliver DIR]\n");
        return 2;
    }
    qh::bench::GeneratorOptions options;
    // toInt gives 0 for text that is not a number, and so do the numeric options below.
    options.employees = args[1].toInt();
    options.deliverDir = QStringLiteral(QH_DELIVER_DIR);
    // Options are read in pairs after the program name, N and FILE. An unknown name is skipped
    // with its value, and a last name without a value is ignored.
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seed"))
            options.seed = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--photos"))
            options.photoShare = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--documents"))
            options.documents = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--document-kb"))
            options.documentKb = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--history"))
            options.historyEntries = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--deliver"))
            options.deliverDir = args[i + 1];
    }
    try {
        const auto report = qh::bench::generateArchive(args[2], options);
        std::printf("%lld employees (current and former), %lld side records, %lld documents, %lld history entries in %.1f s -> %s\n",
                    static_cast<long long>(report.people), static_cast<long long>(report.sideRecords),
                    static_cast<long long>(report.documents), static_cast<long long>(report.historyEntries), report.seconds,
                    qPrintable(args[2]));
    } catch (const qh::AppError &e) {
        std::fprintf(stderr, "qinghe-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
