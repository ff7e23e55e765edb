/*
 * Faults are injected into writes on throwaway archives, and each run must leave either the old
 * state or the whole new one, with the operator told where the write did not happen. The first
 * test lists its writes as a table of setup, write and optional check, and hands each entry to the
 * shared sweep. The second test runs its own sweep: a clean key change counts the calls, then a
 * new archive is built for every call number and both kinds of fault, and is reopened under the
 * key that the settings finally name. Both tests stop early once a failure is recorded.
 */
#include "faults/SweepArchives.h"
#include "support/FaultSweep.h"
#include "support/ImportBooks.h"

#include "personnel/ExcelImport.h"
#include "data/BaseSettings.h"
#include "data/DatabaseKey.h"
#include "support/FaultVfs.h"
#include "maintenance/ExitBackup.h"
#include "maintenance/Maintenance.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

// The sweeps over the paths that copy the whole archive (a few hundred fault
// points each, a minute in all).

namespace {

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same to the comparisons below.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy in the backup folder either is the earlier one, and the operator was
// told the new one failed, or a whole new copy of the archive (4 employees).
void earlierOrWholeCopy(const QString &file, const QByteArray &earlier, bool told)
{
    // A missing or cut-off file differs from the earlier bytes, so it goes on to the full check
    // and fails there instead of passing as "nothing changed".
    const QByteArray now = bytesOf(file);
    if (now == earlier) {
        EXPECT_TRUE(told) << "no new copy, and nobody was told";
        return;
    }
    const CheckedBackup checked = checkBackupFile(file, TempArchive::key());
    ASSERT_TRUE(checked.copy) << checked.refusal.toStdString();
    // Three employees come from the setup and the fourth was added after the earlier copy, so a
    // count of 3 would mean old content under new bytes.
    EXPECT_EQ(checked.copy->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 4);
}

} // namespace

TEST(FaultSweeps, ImportRestoreAndCopiesSurviveAFaultAtEveryCall)
{
    // One fixed day serves setup, write and check, so the new copy aims at the very file name the
    // earlier copy already has.
    const QDate day(2026, 12, 14);
    // This and the next variable are filled by a setup and read later by the write or the check,
    // through captures by reference. They must therefore be declared before the table and outlive
    // it, and a setup must run before its write.
    QString book;
    QByteArray earlier;
    const auto withEarlierCopy = [&](TempArchive &a) {
        threeEmployees(a);
        const QString folder = a.file(QStringLiteral("backup"));
        QDir().mkpath(folder);
        writeBaseSettings(a.db(), {{QStringLiteral("BackPath"), folder + QLatin1Char('/')}});
        // The copy is taken before the fourth employee is added. It holds three people while the
        // archive holds four, which lets the check tell an untouched old copy from a new one.
        earlier = bytesOf(backUpInto(a.db(), folder, day));
        a.addPerson(QStringLiteral("0004"), QStringLiteral("员工4"));
    };
    // In each entry the first function builds the starting state and the second is the write under
    // test. The two copy entries add a check of the backup folder, because their result lies
    // outside the archive itself.
    const std::vector<WritePath> paths = {
        {"import, both passes",
         [&](TempArchive &a) {
             threeEmployees(a);
             book = writeImportBook(a.file(QStringLiteral("新员工.xlsx")),
                                    {{{QStringLiteral("编号"), QStringLiteral("N001")}, {QStringLiteral("姓名"), QStringLiteral("新甲")}},
                                     {{QStringLiteral("编号"), QStringLiteral("N002")}, {QStringLiteral("姓名"), QStringLiteral("新乙")}}});
         },
         [&](TempArchive &a) {
             const ImportCheck check = checkImportFile(a.db(), book);
             // A refusal comes back as a value, not as an exception. Throwing it makes a fault met
             // in the checking pass count as a reported failure, like one met in the writing pass.
             if (check.refusal)
                 throw AppError(*check.refusal);
             importChecked(a.db(), check, QFileInfo(book).fileName(), tableInserter(a.db()));
         }},
        {"restore",
         [](TempArchive &a) {
             // The copy is made with three employees and the fourth comes after it, so a restore
             // that works takes the archive from four back to three, and a half-done one can be
             // told from both states.
             threeEmployees(a);
             a.db().backupTo(a.file(QStringLiteral("P20261201.mdb")));
             a.addPerson(QStringLiteral("0004"), QStringLiteral("员工4"));
         },
         [](TempArchive &a) { restoreArchive(a.db(), a.file(QStringLiteral("P20261201.mdb")), TempArchive::key()); }},
        {"backup", withEarlierCopy,
         [&](TempArchive &a) { backUpInto(a.db(), a.file(QStringLiteral("backup")), day); }, {}, false,
         [&](TempArchive &a, bool told) {
             earlierOrWholeCopy(a.file(QStringLiteral("backup/") + dailyBackupFileName(day)), earlier, told);
         }},
        {"exit copy", withEarlierCopy,
         [&](TempArchive &a) { backupDatabaseForDay(a.db(), a.file(QStringLiteral("backup/")), a.dir(), day); }, {},
         false,
         [&](TempArchive &a, bool told) {
             earlierOrWholeCopy(a.file(QStringLiteral("backup/") + dailyBackupFileName(day)), earlier, told);
         }},
    };
    for (const WritePath &path : paths) {
        const SweepFigures figures = sweepWritePath(path);
        report(path.name, figures);
        // The figures are reported first, so the path that failed still shows them; the remaining
        // paths are then skipped.
        if (HasFailure())
            return;
    }
}

// A key change rewrites every page under the new key and stores the key in
// the settings only once the archive holds it: after a fault at any call,
// the archive opens under the key the settings name, with its data whole,
// and the program's own connection still reads it.
TEST(FaultSweeps, AKeyChangeSurvivesAFaultAtEveryCall)
{
    // Must come before any archive is opened, since SQLite ties a connection to its file layer at
    // opening.
    faults::install();
    const QString newKey = QStringLiteral("换过的新密钥2026");
    int points = 0;
    QByteArray content;
    {
        TempArchive archive;
        threeEmployees(archive);
        // This dump is the reference for all later runs. It holds only because threeEmployees
        // builds the same content each time, and it is taken before counting starts so that its
        // own reads add no fault points.
        content = archiveDump(archive.db());
        const faults::Stopper stopper;
        faults::count();
        changeArchiveKey(archive.db(), archive.file(QStringLiteral("qinghe.ini")), newKey);
        points = faults::calls();
    }
    // With no points the loops below would not run at all and the test would pass without testing
    // anything.
    ASSERT_GT(points, 0);
    int told = 0;
    // Every point is tried twice, so 40 points would mean 80 runs, the I/O errors first and then
    // the full disk.
    for (const bool diskFull : {false, true}) {
        for (int point = 1; point <= points; ++point) {
            const std::string where = std::string(diskFull ? "disk full from call " : "I/O error at call ") + std::to_string(point);
            // A new archive for each run keeps the damage of one fault from reaching the next.
            TempArchive archive;
            threeEmployees(archive);
            const QString settings = archive.file(QStringLiteral("qinghe.ini"));
            const QString file = archive.file(QStringLiteral("persondata.mdb"));
            bool failed = false;
            {
                // The stopper and the fault are confined to the key change; the block ends before
                // the key is settled and the archive reopened.
                const faults::Stopper stopper;
                faults::failAt(point, diskFull, diskFull ? faults::Failure::DiskFull : faults::Failure::IoError);
                try {
                    changeArchiveKey(archive.db(), settings, newKey);
                } catch (const AppError &e) {
                    // An error with an empty message does not count as telling the operator.
                    // Exceptions of other types are not caught and fail the test.
                    failed = !e.message().isEmpty();
                }
            }
            told += failed ? 1 : 0;
            // Has to run before the reopening, because a fault may have struck between rewriting
            // the archive and storing the key, and this call decides which key is valid.
            const QString key = settledDatabaseKey(settings, file);
            // Only silence is wrong here: the old key may stay if an error was shown. The new key
            // together with an error is also accepted, and the checks below then still apply.
            if (key != newKey) {
                EXPECT_TRUE(failed) << where << ": the key stayed and nobody was told";
            }
            std::unique_ptr<Database> reopened;
            try {
                reopened = Database::open(file, key);
            } catch (const AppError &e) {
                ADD_FAILURE() << where << ": the archive does not open under its key setting: " << e.message().toStdString();
                return;
            }
            EXPECT_EQ(reopened->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok")) << where;
            if (key == newKey) {
                // The key did change: its history entry is there (written with the change or by
                // the opening that settled the key), or the operator was told it is missing.
                const bool recorded =
                    reopened->scalar(QStringLiteral("select command from changelog order by id desc limit 1")).toString() ==
                    QString::fromUtf8(kKeyChangeCommand);
                // A missing entry is tolerated only if the operator saw an error.
                if (!recorded) {
                    EXPECT_TRUE(failed) << where << ": the key changed without its history entry and nobody was told";
                }
                // The reference dump was taken before any key change, so the entry and its traces
                // in the counters are taken out before comparing.
                reopened->exec(QStringLiteral("delete from changelog where command=?"), {QString::fromUtf8(kKeyChangeCommand)});
                // The engine's counter as it was without that entry.
                reopened->exec(QStringLiteral("update sqlite_sequence set seq=(select max(id) from changelog) "
                                              "where name='changelog'"));
                // With entries 1 to 3 and the key change as 4, the counter goes back to 3. If the
                // key change was the only entry, max(id) is null, so the counter row is deleted
                // and the head below becomes 0.
                reopened->exec(QStringLiteral("delete from sqlite_sequence where name='changelog' and seq is null"));
                reopened->exec(QStringLiteral("update changelog_head set last_id=(select coalesce(max(id), 0) from changelog)"));
            }
            EXPECT_EQ(archiveDump(*reopened), content) << where;
            // Asks the connection that made the change, not the reopened one, so it shows that the
            // running program can go on working after the fault.
            EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 3) << where;
            if (HasFailure())
                return;
        }
    }
    // The told figure adds up both kinds of fault, so it can reach twice the number of points.
    std::printf("%-28s %4d fault points, %4d runs told the operator\n", "key change", points, told);
}
