/*
 * Output files are written under forced failures, and the tests check what is left on disk. The
 * first test lets each of four writers produce a good file, then repeats the write under three
 * faults and compares the file with its earlier bytes. The second keeps one write unfinished
 * beside a finished file and calls the clean-up directly. The forced fault is one setting shared
 * by all writers, so it has to be cleared after each faulty write.
 */
#include "faults/SweepArchives.h"

#include "workbooks/WorkbookWriter.h"
#include "data/DatabaseKey.h"
#include "data/DbError.h"
#include "data/ListModel.h"
#include "data/OutputFile.h"
#include "report/ReportEngine.h"
#include "report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// Clears the shared fault when the test is left by any route, including a failed assertion or an
// exception that is not caught, so later tests do not inherit it.
struct FaultGuard {
    ~FaultGuard() { OutputFile::setFaultForTesting(OutputFile::Fault::None); }
};

// A file that cannot be opened reads as empty, which is why the test insists on non-empty bytes
// before using them as its reference.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Every file the program writes beside the archive (workbooks, PDFs, report
// templates, the settings) goes through one writer: when a write runs out of
// room, the sync fails or the rename does, the earlier file stays as it was,
// nothing half-written is left beside it, and the operator is told.
TEST(OutputFaults, AFailedWriteSyncOrRenameLeavesTheEarlierFileAndSaysSo)
{
    TempArchive archive;
    threeEmployees(archive);
    const QString folder = archive.file(QStringLiteral("out"));
    QDir().mkpath(folder);
    // The PDF writer hands the address of this list to the report engine, so it is declared before
    // the writers and outlives them.
    ListModel contracts;
    contracts.open(archive.db(), QStringLiteral("select ldht.*, baseinfo.Name, baseinfo.EmployDate from ldht "
                                                "join baseinfo on baseinfo.BID = ldht.BID order by ldht.ID"));
    const QString template_ = QStringLiteral(QH_DELIVER_DIR "/report/ldht.rmf");
    // All writers share one contract: write to the given target or throw AppError. That lets the
    // loop below treat them alike.
    const struct {
        const char *what;
        const char *file;
        std::function<void(const QString &)> write; // throws AppError when it fails
    } writers[] = {
        {"workbook", "劳动合同.xlsx",
         [&](const QString &target) {
             WorkbookWriter writer;
             const ResultSet rows = archive.db().query(QStringLiteral("select BID, Name from baseinfo"));
             writer.write(rows, {QStringLiteral("BID"), QStringLiteral("Name")}, {10, 10},
                          {QStringLiteral("编号"), QStringLiteral("姓名")}, target);
         }},
        {"PDF", "劳动合同.pdf",
         [&](const QString &target) {
             ReportEngine engine;
             // A failed assertion leaves only this function. No file is then written, and the
             // check for non-empty bytes in the loop stops the test.
             ASSERT_TRUE(engine.load(template_)) << engine.error().toStdString();
             engine.bindList(&contracts);
             engine.prepare();
             engine.exportPdf(target);
         }},
        {"report template", "ldht.rmf",
         [&](const QString &target) {
             ReportTemplate changed;
             QString error;
             ASSERT_TRUE(changed.load(template_, &error)) << error.toStdString();
             // Saving reports failure by its return value and a text, so this turns it into the
             // exception the loop expects.
             if (!changed.save(target, &error))
                 throw AppError(error);
         }},
        {"settings", "qinghe.ini", [](const QString &target) { storeDatabaseKey(target, QStringLiteral("另一个密钥12345")); }},
    };
    const FaultGuard guard;
    for (const auto &w : writers) {
        const QString target = QDir(folder).filePath(QString::fromUtf8(w.file));
        // Clears the target so that the reference bytes can come only from the fault-free write
        // that follows.
        QFile::remove(target);
        w.write(target); // without a fault it writes
        const QByteArray earlier = bytesOf(target);
        ASSERT_FALSE(earlier.isEmpty()) << w.what;
        for (const auto fault : {OutputFile::Fault::DiskFull, OutputFile::Fault::SyncFails, OutputFile::Fault::RenameFails}) {
            SCOPED_TRACE(std::string(w.what) + ", fault " + std::to_string(int(fault)));
            OutputFile::setFaultForTesting(fault);
            bool told = false;
            try {
                w.write(target);
            } catch (const AppError &e) {
                // An error without text does not count as telling the operator.
                told = !e.message().isEmpty();
            }
            // Cleared before the checks, and in time for the next writer, whose first write must
            // succeed.
            OutputFile::setFaultForTesting(OutputFile::Fault::None);
            EXPECT_TRUE(told) << "the operator is told";
            // isFile follows links, so a link to a regular file would pass it; the second
            // condition rules that out.
            EXPECT_TRUE(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
            EXPECT_EQ(bytesOf(target), earlier) << "the earlier file stays as it was";
            // The pattern looks for names that begin with a dot, which QDir leaves out on Unix
            // unless Hidden is given.
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden | QDir::System),
                      QStringList())
                << "nothing half-written is left";
        }
    }
}

// What a signal handler removes before the process ends: the partial files of
// writes under way (and a database copy's journal), not a finished file.
TEST(OutputFaults, AnInterruptedProcessLeavesNoPartialFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString finished = folder.filePath(QStringLiteral("done.xlsx"));
    {
        // The inner block destroys the writer after its commit, so this file no longer belongs to
        // a write under way when the clean-up runs.
        OutputFile done(finished);
        ASSERT_TRUE(done.createOwnerOnly());
        done.commit();
    }
    // Stays alive and uncommitted to the end of the test, so the partial file can vanish only
    // through the clean-up call and not through a destructor.
    OutputFile writing(folder.filePath(QStringLiteral("P20270103.mdb")));
    ASSERT_TRUE(writing.createOwnerOnly());
    // SQLite names a rollback journal after its database file with "-journal" added, so this
    // stands for the journal of the partial copy.
    QFile journal(writing.partialPath() + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    // Takes no argument: the class itself has to know which writes are unfinished.
    OutputFile::removeUnfinishedNow();
    EXPECT_FALSE(QFileInfo::exists(writing.partialPath()));
    EXPECT_FALSE(QFileInfo::exists(journal.fileName()));
    EXPECT_TRUE(QFileInfo::exists(finished));
}
