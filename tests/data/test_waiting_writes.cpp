/*
 * Checks that writes to the archive wait for another connection's transaction instead of failing,
 * and that key files and restores are handled strictly. A helper thread takes the write lock and
 * keeps it for a set time while the fixture runs one write and measures how long it was held up.
 * The main test sends import, record, transfer and restore through that same helper, and later
 * steps rely on rows made by earlier ones. The remaining tests watch file permissions while keys
 * are stored and compare the reasons given for refusing a restore.
 */
#include "support/ImportBooks.h"
#include "support/TempArchive.h"

#include "personnel/ExcelImport.h"
#include "personnel/PersonnelList.h"
#include "changes/ChangeRules.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "maintenance/Maintenance.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::damageMiddlePages;
using qh::test::TempArchive;

namespace {

// Another program (a cron job of qinghe-cli, a second window) holding the
// archive's write lock for a while, then committing.
class OtherWriter {
public:
    // Returns only once the lock is held, so whatever the caller does next is sure to meet it.
    OtherWriter(const QString &path, std::chrono::milliseconds hold)
    {
        std::promise<void> holding;
        std::future<void> held = holding.get_future();
        // The path and hold time are copied because the thread goes on running after the
        // constructor has returned.
        m_thread = std::thread([path, hold, &holding] {
            auto db = Database::open(path, TempArchive::key());
            // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would put that off
            // until the first write.
            db->exec(QStringLiteral("BEGIN IMMEDIATE"));
            db->exec(QStringLiteral("insert into daily (DailyTitle, Memo) values ('其他程序', '写入中')"));
            holding.set_value();
            std::this_thread::sleep_for(hold);
            db->exec(QStringLiteral("COMMIT"));
        });
        held.wait();
    }
    // Joining waits for the commit, so the lock is gone before the next step starts. Destroying a
    // thread that is still joinable would end the program.
    ~OtherWriter() { m_thread.join(); }

private:
    std::thread m_thread;
};

class WaitingWriteTest : public ::testing::Test {
protected:
    Database &db() { return archive.db(); }

    // Runs the write while another connection holds the lock for two seconds;
    // the write waits and succeeds once it is released.
    void writesOnceReleased(const char *what, const std::function<void()> &write)
    {
        SCOPED_TRACE(what);
        // Must come before the timer starts, so that opening the second connection isn't counted
        // as waiting.
        const OtherWriter other(db().path(), std::chrono::milliseconds(2000));
        QElapsedTimer waited;
        waited.start();
        EXPECT_NO_THROW(write());
        // The bound is below the 2000 ms hold because part of that time can pass between taking
        // the lock and starting the timer.
        EXPECT_GE(waited.elapsed(), 1500) << "the write waited for the other program";
        // A transaction left open here would keep this connection's own lock and block the next
        // OtherWriter.
        EXPECT_FALSE(db().inTransaction());
    }

    // Writes a workbook with a single new person, N001, as pairs of column heading and cell text,
    // and returns the result of writeImportBook for the import step.
    QString importBook()
    {
        return test::writeImportBook(archive.file(QStringLiteral("新员工.xlsx")),
                               {{{QStringLiteral("编号"), QStringLiteral("N001")},
                                 {QStringLiteral("姓名"), QStringLiteral("新人")},
                                 {QStringLiteral("工龄"), QStringLiteral("1")},
                                 {QStringLiteral("登记日期"), QStringLiteral("2026-12-01")},
                                 {QStringLiteral("本单位工龄"), QStringLiteral("1")}}});
    }

    // GoogleTest builds a new fixture object for each test, so each one gets its own archive.
    TempArchive archive;
};

} // namespace

TEST_F(WaitingWriteTest, WritesWaitForAnotherProgramsTransaction)
{
    // Person 0001 is the one that the record and transfer steps below work on.
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("甲"));
    const QString book = importBook();
    writesOnceReleased("import", [&] {
        const ImportCheck check = checkImportFile(db(), book);
        // A failed ASSERT inside a lambda leaves only the lambda: the import is skipped, but the
        // test itself carries on.
        ASSERT_FALSE(check.refusal.has_value()) << check.refusal.value_or(QString()).toStdString();
        importChecked(db(), check, QFileInfo(book).fileName(), tableInserter(db()));
    });
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from baseinfo where BID='N001'")).toInt(), 1);

    for (const RecordKind &kind : recordKinds()) {
        ListModel list;
        // The list is opened before the write, so its row count of 1 can only come from being
        // refreshed by addRecord.
        openRecordList(db(), list, kind);
        RecordEntry entry{QStringLiteral("0001"), QStringLiteral("甲"), {}};
        writesOnceReleased(kind.table, [&] { addRecord(db(), kind, entry); });
        EXPECT_EQ(list.rowCount(), 1) << kind.table << ": the open list shows the row once it is written";
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where BID='0001'").arg(QLatin1String(kind.table))).toInt(), 1)
            << kind.table;
    }

    // Read after the record entries, so the transfer starts from the employee's current state; the
    // assertion protects the dereference below.
    const auto employee = currentEmployeeNow(db(), QStringLiteral("0001"));
    ASSERT_TRUE(employee.has_value());
    TransferEntry transfer;
    transfer.date = QDate(2026, 12, 14);
    transfer.operatorName = QStringLiteral("管理员");
    transfer.department = QStringLiteral("财务部");
    writesOnceReleased("transfer", [&] { saveTransfer(db(), *employee, transfer); });
    EXPECT_EQ(db().scalar(QStringLiteral("select Department from baseinfo where BID='0001'")).toString(),
              QStringLiteral("财务部"));

    // The copy is taken while N001 still exists and the row is deleted afterwards, so finding it
    // again at the end proves the restore replaced the contents.
    const QString copy = archive.file(QStringLiteral("P备份.mdb"));
    db().backupTo(copy);
    db().exec(QStringLiteral("delete from baseinfo where BID='N001'"));
    writesOnceReleased("restore", [&] { restoreArchive(db(), copy, TempArchive::key()); });
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from baseinfo where BID='N001'")).toInt(), 1);
}

// The settings file that holds the key is never readable by others, not even
// between its creation and the narrowing of its permissions.
TEST(SettingsFile, TheKeyFileIsOwnerOnlyFromItsFirstByte)
{
    QTemporaryDir dir;
    // Both variables are shared between the watcher and the main thread, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<int> wideSeen{0};
    const QString base = dir.filePath(QStringLiteral("qinghe%1.ini"));
    std::thread watcher([&] {
        while (!done) {
            for (int i = 0; i < 40; ++i) {
                struct stat info {};
                // The mask 0077 keeps the group and other bits: mode 0644 leaves 0044 and is
                // counted, 0600 leaves 0. Files not created yet make stat fail and are passed
                // over.
                if (::stat(QFile::encodeName(base.arg(i)).constData(), &info) == 0 && (info.st_mode & 0077) != 0)
                    ++wideSeen;
            }
        }
    });
    // Forty separate files give the watcher forty creations to catch, where rewriting one file
    // would give a single one.
    for (int i = 0; i < 40; ++i)
        storeDatabaseKey(base.arg(i), QStringLiteral("own-key-%1").arg(i));
    // Must be set before the join, because the watcher loops until it sees it.
    done = true;
    watcher.join();
    EXPECT_EQ(wideSeen.load(), 0);
    for (int i = 0; i < 40; ++i) {
        // Qt reports the owner's and the current user's access as separate flags, so both pairs
        // are removed; any bit left over belongs to group or others, or is an execute bit.
        EXPECT_EQ(QFileInfo(base.arg(i)).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                           QFile::WriteUser),
                  QFileDevice::Permissions()) << i;
        EXPECT_EQ(databaseKey(base.arg(i)), QStringLiteral("own-key-%1").arg(i));
    }
}

// A restore names what is wrong with the file it was given, checking it once.
TEST_F(WaitingWriteTest, RestoreRefusesItsOwnArchiveAndTellsDamageFromAnotherKey)
{
    // 300 rows of 900 characters add about 270,000 characters, so the file has plenty of pages
    // between its first and last for damageMiddlePages to hit.
    for (int i = 0; i < 300; ++i)
        db().exec(QStringLiteral("insert into daily (DailyTitle, Memo) values ('t', ?)"), {QString(900, QLatin1Char('z'))});
    const QString live = db().path();
    // The third argument names the archive in use; given the same path as the backup, the restore
    // is refused even though the key is right.
    const auto self = restoreRefusal(live, TempArchive::key(), live);
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(*self, QStringLiteral("文件“%1”就是正在使用的数据库文件，不能用它自己恢复！").arg(QDir::toNativeSeparators(live)));

    const QString damaged = archive.file(QStringLiteral("P损坏.mdb"));
    // The damage is done to a backup copy, which leaves the open archive intact.
    db().backupTo(damaged);
    damageMiddlePages(damaged);
    EXPECT_EQ(restoreRefusal(damaged, TempArchive::key()).value_or(QString()),
              QStringLiteral("备份文件“%1”已经损坏，不能恢复！").arg(QDir::toNativeSeparators(damaged)));
    // The same damaged file now gets the other message: with a key that doesn't open it, it can't
    // be recognised as a backup at all, so damage is reported only when the key fits.
    EXPECT_EQ(restoreRefusal(damaged, QStringLiteral("another key")).value_or(QString()),
              QStringLiteral("文件“%1”不是本系统的备份文件，或是用另一个密钥加密的，不能恢复！")
                  .arg(QDir::toNativeSeparators(damaged)));
}
