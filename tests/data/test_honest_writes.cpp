/*
 * Exercises database writes against a temporary archive and checks that a write which fails, is
 * rolled back or meets a lock raises an error and leaves both the tables and the open lists as
 * they were. Most tests share a fixture holding three people and a list opened over them; the
 * later ones build their own archive. Row functions such as updateRow and deleteRow write to the
 * database, and an open list learns of the change only after the outermost transaction commits.
 * The tests therefore compare two views throughout: what a query returns and what the list still
 * shows.
 */
#include "support/TempArchive.h"

#include "data/DM_Data.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/OutputFile.h"
#include "data/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// Gives a test three people in the database and a list already showing them. Database and list
// come from the same archive, so a committed row write can reach the list without reopening it.
class HonestWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The people are added in number order and the list sorts by id, so list rows 0, 1 and 2
        // stand for 0001, 0002 and 0003. The tests rely on these positions.
        for (const char *bid : {"0001", "0002", "0003"})
            archive.addPerson(QString::fromLatin1(bid), QStringLiteral("员工") + QString::fromLatin1(bid));
        list().open(db(), QStringLiteral("select * from baseinfo where sflz=0 order by id"));
        // Table and key column tie the list to its rows: currentKey and keyValue supply the keys
        // for the row functions, and announced changes of baseinfo find their row here.
        list().setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
    }
    Database &db() { return archive.db(); }
    ListModel &list() { return archive.dm().UniQuery1(); }
    // Counts in the database itself, whereas shownNumbers below reads the list. A test needs both
    // to tell a real change from one that is merely displayed.
    int people() { return db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(); }
    QStringList shownNumbers()
    {
        QStringList out;
        for (int r = 0; r < list().rowCount(); ++r)
            out << list().text(r, QStringLiteral("BID"));
        return out;
    }
    // Another program's connection to the same file.
    std::unique_ptr<Database> secondConnection() { return Database::open(db().path(), TempArchive::key()); }

    TempArchive archive;
};

} // namespace

TEST_F(HonestWrites, ChangingOrDeletingARowThatIsGoneFailsAndSaysSo)
{
    list().setCurrentRow(1);
    // The key is taken while the row still exists. The delete that follows is plain SQL and not
    // deleteRow, so the list is not told and goes on holding a key that matches nothing.
    const QVariant key = list().currentKey();
    db().exec(QStringLiteral("delete from baseinfo where BID='0002'")); // another window, another program
    try {
        updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), key, {{QStringLiteral("Name"), QStringLiteral("新名字")}});
        ADD_FAILURE() << "a change of a vanished row looked saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("这条记录在数据库中已不存在（可能已被删除），修改没有完成。"));
    }
    // The failed update must not reach the display either: the current row still reads its old
    // name, not the new one passed to updateRow.
    EXPECT_EQ(list().fieldText(QStringLiteral("Name")), QStringLiteral("员工0002")) << "the list shows no unsaved change";
    try {
        deleteRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), key);
        ADD_FAILURE() << "a deletion of a vanished row looked done";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("这条记录在数据库中已不存在（可能已被删除），删除没有完成。"));
    }
    // The list still has three rows although the table has two, because a deletion that failed is
    // not announced.
    EXPECT_EQ(list().rowCount(), 3);
    // Both failures must also close whatever transaction they opened; one left open would swallow
    // later writes.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(HonestWrites, AKeyThatIsNotUniqueChangesNothing)
{
    // A key column that names several rows: the write must not touch all of them.
    try {
        // All three people have sflz 0, so using that column as the key matches three rows. That
        // is the 3 in the expected message.
        updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("sflz"), 0, {{QStringLiteral("Name"), QStringLiteral("同名")}});
        ADD_FAILURE() << "a change of three rows looked like the change of one";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("这条记录的关键字在数据库中不唯一（3条），修改没有完成。"));
    }
    // Counting the new name shows that not even one of the three matching rows kept the change.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from baseinfo where Name='同名'")).toInt(), 0);
    EXPECT_THROW(deleteRow(db(), QStringLiteral("baseinfo"), QStringLiteral("sflz"), 0), DbError);
    EXPECT_EQ(people(), 3);
}

TEST_F(HonestWrites, ARolledBackTransactionLeavesNoPhantomRow)
{
    {
        // Leaving this scope without calling commit rolls back the insert and the update together.
        Transaction transaction(db());
        insertRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"),
                  {{QStringLiteral("id"), 10}, {QStringLiteral("BID"), QStringLiteral("0010")},
                   {QStringLiteral("Name"), QStringLiteral("新员工")}, {QStringLiteral("sflz"), 0}});
        updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), list().keyValue(0),
                  {{QStringLiteral("Name"), QStringLiteral("改过的名字")}});
        // Inside the transaction the table already has four people, yet the list stays at three,
        // since announcements are held until the commit.
        EXPECT_EQ(list().rowCount(), 3) << "the list waits for the commit";
        // no commit: a later step failed
    }
    EXPECT_EQ(people(), 3);
    EXPECT_EQ(shownNumbers(), (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    // The name comes from the list, so this fails if the rolled-back update had been announced
    // even though the database was restored.
    EXPECT_EQ(list().text(0, QStringLiteral("Name")), QStringLiteral("员工0001"));

    // A commit that fails (the file is held by another program) rolls back the same way.
    db().setBusyTimeout(50);
    // Locks work between connections, so the conflict needs a second one on the same file. The
    // short timeout set above keeps the expected failure quick.
    auto other = secondConnection();
    {
        Transaction transaction(db());
        insertRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"),
                  {{QStringLiteral("id"), 11}, {QStringLiteral("BID"), QStringLiteral("0011")},
                   {QStringLiteral("Name"), QStringLiteral("另一位")}, {QStringLiteral("sflz"), 0}});
        // A plain BEGIN takes no lock yet; the select after it does, and holds it until COMMIT.
        // The insert comes first because SQLite lets a reader in beside a pending writer but
        // blocks that writer's commit.
        other->exec(QStringLiteral("BEGIN"));
        other->scalar(QStringLiteral("select count(*) from baseinfo")); // a reader keeps the writer from committing
        EXPECT_THROW(transaction.commit(), DbError);
    }
    // The reader is released only after the transaction's scope has ended, so the rollback is also
    // shown to work while the other connection still holds its lock.
    other->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(people(), 3);
    EXPECT_EQ(list().rowCount(), 3) << "the grid shows what the database holds";
    // The rolled-back rows are not announced by a later commit either.
    db().setBusyTimeout(Database::kDefaultBusyTimeoutMs);
    // A successful write delivers whatever is waiting to be announced. Had the failed insert of
    // 0011 stayed in the queue, it would now appear as a fourth number.
    updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), list().keyValue(2), {{QStringLiteral("Name"), QStringLiteral("丙")}});
    EXPECT_EQ(shownNumbers(), (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    EXPECT_EQ(list().text(2, QStringLiteral("Name")), QStringLiteral("丙"));
}

TEST_F(HonestWrites, AFailedInnerStepIsRolledBackEvenWhenTheOuterCommits)
{
    {
        Transaction outer(db());
        db().exec(QStringLiteral("update baseinfo set Name='外层' where BID='0001'"));
        try {
            // A transaction opened inside another acts as a savepoint: it can be undone alone,
            // while the outer one stays open.
            Transaction inner(db());
            db().exec(QStringLiteral("update baseinfo set Name='内层' where BID='0002'"));
            // The exception destroys inner before the handler runs, so the change to 0002 is
            // already undone when the outer transaction continues.
            throw DbError(QStringLiteral("内层失败"));
        } catch (const DbError &) {
            // the caller reports the inner failure and goes on with the rest
        }
        // Commits what is left, the change to 0001 alone.
        outer.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from baseinfo where BID='0001'")).toString(), QStringLiteral("外层"));
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from baseinfo where BID='0002'")).toString(),
              QStringLiteral("员工0002"))
        << "the failed inner step left nothing behind";
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(HonestWrites, OneStatementPerCallAndTheRestIsRefused)
{
    EXPECT_THROW(db().exec(QStringLiteral("delete from ldht; delete from baseinfo")), DbError);
    EXPECT_EQ(people(), 3) << "neither statement ran";
    try {
        // The update matches no row because of id=-1, so the only thing that could do damage here
        // is the second statement.
        db().exec(QStringLiteral("update baseinfo set Name='x' where id=-1; drop table baseinfo"));
        ADD_FAILURE();
    } catch (const DbError &e) {
        // Only the start of the message is compared, which leaves the rest of its wording free.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("一次只能执行一条语句"))) << e.message().toStdString();
    }
    EXPECT_TRUE(db().hasTable(QStringLiteral("baseinfo")));
    // A closing semicolon, blanks and a comment do not count as a second statement. Blank text
    // alone, checked next, is an error and not a silent success.
    EXPECT_NO_THROW(db().exec(QStringLiteral("update baseinfo set Name=Name;  -- trailing comment\n")));
    EXPECT_THROW(db().exec(QStringLiteral("  ")), DbError);
}

TEST_F(HonestWrites, ColumnListsFollowTheSchemaScripts)
{
    // Asking for the columns before the alter matters: a list remembered from this call would be
    // out of date afterwards, and the last check would catch it.
    const QStringList before = db().columnNames(QStringLiteral("address"));
    // Table names are matched without regard to case, as SQLite does.
    EXPECT_EQ(db().columnNames(QStringLiteral("ADDRESS")), before);
    db().execScript(QStringLiteral("alter table address add column Extra text;"));
    EXPECT_EQ(db().columnNames(QStringLiteral("address")), before + QStringList{QStringLiteral("Extra")});
}

TEST_F(HonestWrites, TheConnectionAfterDisconnectIsAnErrorNotACrash)
{
    archive.dm().disconnect();
    EXPECT_THROW(archive.dm().UniCon1(), DbError);
    // Disconnecting closes the list as well. The list object itself can still be asked, but
    // reaching for its database raises an error.
    EXPECT_FALSE(list().isOpen());
    EXPECT_THROW(list().database(), DbError);
}

TEST_F(HonestWrites, ALockHeldByAnotherProgramIsWaitedForThenReported)
{
    auto other = secondConnection();
    // Unlike a plain BEGIN, this takes the lock at once, so the other connection is blocked before
    // the thread starts.
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // Released within the default wait: the statement waits and succeeds.
    std::thread release([&other] {
        // The main thread leaves the second connection alone until join, so the two threads do not
        // use it at the same time.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->exec(QStringLiteral("COMMIT"));
    });
    QElapsedTimer waited;
    waited.start();
    EXPECT_NO_THROW(db().exec(QStringLiteral("update baseinfo set Name='等到了' where BID='0001'")));
    release.join();
    // The lock is held for about 300 ms, but the timer starts after the thread does. Accepting 250
    // allows for that gap while still proving that the statement waited.
    EXPECT_GE(waited.elapsed(), 250);

    // Held for longer than the wait: the engine's message with what it means.
    db().setBusyTimeout(100);
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        // An exclusive lock blocks readers too, so a simple count is enough to run into the 100 ms
        // limit.
        db().scalar(QStringLiteral("select count(*) from baseinfo"));
        ADD_FAILURE();
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库正被其他程序使用，请稍后再试。（database is locked）"));
    }
    other->exec(QStringLiteral("COMMIT"));
}

TEST_F(HonestWrites, ABackupThatFailsKeepsTheEarlierCopy)
{
    const QString target = archive.file(QStringLiteral("P20261213.mdb"));
    // This backup succeeds and becomes the earlier copy that the failing one must not damage.
    db().backupTo(target);
    const QByteArray earlier = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Without this check, two empty files would compare equal below and the test would prove
    // nothing.
    ASSERT_FALSE(earlier.isEmpty());

    db().setBusyTimeout(100);
    auto other = secondConnection();
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // The lock stops the backup from reading its source, so it fails with a target of the same
    // name already in place.
    EXPECT_THROW(db().backupTo(target), DbError);
    other->exec(QStringLiteral("COMMIT"));
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), earlier) << "the earlier copy is untouched";
    // Partial files have names starting with a dot, so without the Hidden filter a leftover would
    // go unnoticed.
    EXPECT_EQ(QDir(archive.dir()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());

    // The live file is never a backup target.
    EXPECT_THROW(db().backupTo(db().path()), AppError);
    // The refused backup onto the live file must leave that file readable with its three people.
    EXPECT_EQ(people(), 3);
}

// Two programs writing the same file at once (two backups of one day) each
// write their own partial file; the one that finishes last gives the file,
// and neither spoils the other's copy. A killed writer's leftovers go with the
// next write of the same target; another target's do not.
TEST_F(HonestWrites, TwoWritersOfOneTargetDoNotSpoilEachOther)
{
    const QString target = archive.file(QStringLiteral("P20261214.mdb"));
    const QString folder = archive.dir();
    const auto touch = [&folder](const QString &name) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left");
    };
    touch(QStringLiteral(".P20261214.mdb.part"));             // an earlier version's
    touch(QStringLiteral(".P20261214.mdb.999999999.1.part"));   // a process long gone
    touch(QStringLiteral(".P20261214.mdb.999999999.1.part-journal"));
    // This name begins just like the others but belongs to the target P20261214.mdb.x, so a
    // cleanup that compared only the beginning would wrongly delete it.
    touch(QStringLiteral(".P20261214.mdb.x.1.1.part"));         // another target's
    // The parent process is certain to be running during the test, so its id marks a partial file
    // that is still in use and must stay.
    touch(QStringLiteral(".P20261214.mdb.%1.1.part").arg(::getppid())); // a running program's

    OutputFile first(target);
    {
        QFile f(first.partialPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first");
    }
    // Both writers live in one process, so the process id alone cannot keep their partial names
    // apart. Creating the second must also not clear away the first as a leftover.
    OutputFile second(target);
    EXPECT_NE(second.partialPath(), first.partialPath());
    {
        QFile f(second.partialPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("second");
    }
    EXPECT_TRUE(QFile::exists(first.partialPath())) << "the other writer's file stays";
    // The commits run in the order first, second, so the target holds "first" briefly and ends up
    // as "second".
    first.commit();
    second.commit();
    QFile result(target);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("second"));

    // Five files were planted: three leftovers of this target must be gone, and two must remain.
    // The writers' own partial files would match this pattern too, so it also shows that both
    // commits removed theirs.
    QStringList left = QDir(folder).entryList({QStringLiteral(".P20261214*")}, QDir::Files | QDir::Hidden);
    // Sorting fixes the order for the comparison; the name with the process id comes before the
    // one with x because digits sort before letters.
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".P20261214.mdb.%1.1.part").arg(::getppid()),
                                 QStringLiteral(".P20261214.mdb.x.1.1.part")}));
}

// An entry form's save writes the fields the operator changed and only onto
// the row as it was shown; a set-based change announces every row it changed.
TEST(ChangedFieldSaves, OnlyChangedFieldsAreWrittenAndOnlyOntoTheRowAsShown)
{
    TempArchive archive;
    Database &db = archive.db();
    const qint64 id = archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
    db.exec(QStringLiteral("update baseinfo set Mobile='1380', Address=NULL, Interest='围棋' where id=?"), {id});
    // Holds the values as the database gave them, here NULL for Address. They are what the current
    // row is compared with to see whether someone else changed it.
    Record read{{QStringLiteral("Mobile"), QStringLiteral("1380")},
                      {QStringLiteral("Address"), QVariant()},
                      {QStringLiteral("Interest"), QStringLiteral("围棋")}};
    // Holds the same fields as the form displays them, so NULL has become an empty text. Comparing
    // this with the entered values tells what the operator changed. The positions 0, 1 and 2 are
    // used below.
    Record shown{{QStringLiteral("Mobile"), QStringLiteral("1380")},
                       {QStringLiteral("Address"), QString()},
                       {QStringLiteral("Interest"), QStringLiteral("围棋")}};
    // Reads the field afresh from the database. The column name goes into the SQL text because
    // only values can be bound to a placeholder.
    const auto value = [&](const char *column) {
        return db.scalar(QStringLiteral("select %1 from baseinfo where id=?").arg(QLatin1String(column)), {id}).toString();
    };
    // The number of changelog entries reveals a write even if it stored the same values again.
    const auto entries = [&] { return db.scalar(QStringLiteral("select count(*) from changelog")).toInt(); };

    // Nothing changed (an empty text where the row holds NULL is the same): nothing written.
    const int before = entries();
    EXPECT_TRUE(saveChangedFields(db, QStringLiteral("baseinfo"), QStringLiteral("id"), id, read, shown, shown).isEmpty());
    EXPECT_EQ(entries(), before);

    // Another program changed the hobby; the operator changed the address: written, the hobby stays.
    db.exec(QStringLiteral("update baseinfo set Interest='书法' where id=?"), {id});
    Record entered = shown;
    entered[1].second = QStringLiteral("北京路1号");
    // The result names the columns written. Interest differs from what was read, but the operator
    // did not touch it, so it is neither compared nor overwritten.
    EXPECT_EQ(saveChangedFields(db, QStringLiteral("baseinfo"), QStringLiteral("id"), id, read, shown, entered),
              QStringList{QStringLiteral("Address")});
    EXPECT_EQ(value("Address"), QStringLiteral("北京路1号"));
    EXPECT_EQ(value("Interest"), QStringLiteral("书法"));

    // Shown again as saved; then the operator changes the hobby too: refused, naming it, nothing written.
    read[1].second = shown[1].second = entered[1].second;
    // The row was read as 围棋 and now holds 书法, so entering 摄影 would overwrite someone else's
    // change.
    entered[2].second = QStringLiteral("摄影");
    // Mobile has no conflict: it was read as 1380 and still is. It is changed here to show that
    // one stale field stops the whole save.
    entered[0].second = QStringLiteral("1390");
    try {
        saveChangedFields(db, QStringLiteral("baseinfo"), QStringLiteral("id"), id, read, shown, entered);
        ADD_FAILURE() << "a field changed meanwhile was overwritten";
    } catch (const StaleRowError &e) {
        EXPECT_EQ(e.columns(), QStringList{QStringLiteral("Interest")});
    }
    EXPECT_EQ(value("Mobile"), QStringLiteral("1380")) << "not even the field nobody else changed";
    EXPECT_EQ(value("Interest"), QStringLiteral("书法"));

    // The row is gone.
    db.exec(QStringLiteral("delete from baseinfo where id=?"), {id});
    // The entered values still differ from those shown, so there is something to write, and the
    // missing row has to raise an error.
    EXPECT_THROW(saveChangedFields(db, QStringLiteral("baseinfo"), QStringLiteral("id"), id, read, shown, entered), DbError);
}

TEST(ChangedFieldSaves, ASetBasedChangeIsAnnouncedRowByRow)
{
    TempArchive archive;
    Database &db = archive.db();
    for (int i = 1; i <= 3; ++i) {
        const qint64 id = archive.addPerson(QStringLiteral("000%1").arg(i), QStringLiteral("员工%1").arg(i));
        // People 1 and 2 get 汉族 and person 3 gets 满族, so the change below matches two rows and
        // leaves one as a control.
        db.exec(QStringLiteral("update baseinfo set Nation=? where id=?"), {i < 3 ? QStringLiteral("汉族") : QStringLiteral("满族"), id});
    }
    ListModel list;
    list.open(db, QStringLiteral("select id, Nation from baseinfo order by id"));
    list.setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
    {
        Transaction rolledBack(db);
        // The count is already 2 inside the transaction, although the scope ends without a commit
        // and the change is undone.
        EXPECT_EQ(updateMatchingRows(db, QStringLiteral("baseinfo"), QStringLiteral("id"), QStringLiteral("Nation"),
                                     QStringLiteral("汉族"), QStringLiteral("汉")),
                  2);
    }
    EXPECT_EQ(list.text(0, QStringLiteral("Nation")), QStringLiteral("汉族")) << "a rolled-back change announces nothing";
    // Getting 2 again proves that the rollback restored the old value; otherwise no row would
    // match any more.
    EXPECT_EQ(updateMatchingRows(db, QStringLiteral("baseinfo"), QStringLiteral("id"), QStringLiteral("Nation"),
                                 QStringLiteral("汉族"), QStringLiteral("汉")),
              2);
    EXPECT_EQ(list.text(0, QStringLiteral("Nation")), QStringLiteral("汉"));
    EXPECT_EQ(list.text(1, QStringLiteral("Nation")), QStringLiteral("汉"));
    // The third row did not match, so it keeps its value in the list.
    EXPECT_EQ(list.text(2, QStringLiteral("Nation")), QStringLiteral("满族"));
}

// The lists hear of a write once its outermost transaction commits, and never
// of one a savepoint inside it rolled back (a removal included).
TEST(RowAnnouncements, ARolledBackSavepointAnnouncesNothingOfItsRows)
{
    TempArchive archive;
    Database &db = archive.db();
    const qint64 kept = archive.addPerson(QStringLiteral("0001"), QStringLiteral("留下"));
    const qint64 removed = archive.addPerson(QStringLiteral("0002"), QStringLiteral("差点被删"));
    ListModel list;
    list.open(db, QStringLiteral("select id, Name from baseinfo order by id"));
    list.setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
    QList<RowChange> heard;
    QObject watcher;
    // Collects the announced changes in one flat list, so its size counts changed rows and not the
    // number of calls.
    db.watchRowChanges(&watcher, [&](const QList<RowChange> &changes) { heard << changes; });
    {
        Transaction outer(db);
        // This write belongs to the outer transaction directly, so it is the one that must
        // survive.
        updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), kept, {{QStringLiteral("Name"), QStringLiteral("改名")}});
        {
            // This scope ends without a commit, which undoes the deletion and the insert and has
            // to drop their waiting announcements too.
            Transaction inner(db); // a step that fails after its writes
            deleteRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), removed);
            insertRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"),
                      {{QStringLiteral("BID"), QStringLiteral("0003")}, {QStringLiteral("Name"), QStringLiteral("没加上")}});
        }
        EXPECT_TRUE(heard.isEmpty()) << "nothing is heard before the commit";
        outer.commit();
    }
    // Three rows were written but only one change is heard, the rename.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].kind, RowChange::Changed);
    EXPECT_TRUE(sameKey(heard[0].key, kept));
    // Stops the test here if a row is missing, since the next lines read rows 0 and 1. Two rows
    // also means that the undone insert of 0003 did not appear.
    ASSERT_EQ(list.rowCount(), 2) << "the rolled-back removal left the row in the list";
    EXPECT_EQ(list.text(0, QStringLiteral("Name")), QStringLiteral("改名"));
    EXPECT_EQ(list.text(1, QStringLiteral("Name")), QStringLiteral("差点被删"));
}
