/*
 * Checks that backup, restore, initialisation, compaction and key change either finish completely
 * or leave the archive as it was. Each fixture test works on its own temporary archive with three
 * employees, reaching the code through the windows, through the functions below them or by running
 * the command-line program as a separate process. The recorder gives the queued answers to
 * questions and keeps the messages, so an answer must be queued before the call that asks.
 * Failures are provoked by progress callbacks that throw, a trigger, damaged pages, locks and
 * killed processes. The result is then usually read from the file again, with row counts chosen so
 * that the old and the new content differ.
 */
#include "support/LoggedIn.h"
#include "support/OtherProgram.h"
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/PasswordHash.h"
#include "admin/Session.h"
#include "data/BaseSettings.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "maintenance/ArchiveCheck.h"
#include "maintenance/ExitBackup.h"
#include "maintenance/LeftoverCopies.h"
#include "maintenance/Maintenance.h"
#include "maintenance/TfrmBackup.h"
#include "ui/LongTask.h"
#include "ui/Dialogs.h"
#include "support/TestRecorder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QDateTime>
#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sqlite3.h>

using namespace qh;
using qh::test::LoggedInAsAdministrator;
using namespace qh::test;
using qh::ui::MsgIcon;
using qh::ui::TestRecorder;

namespace {

// Hashes the complete content, so equal results before and after an operation mean that no byte of
// the file changed.
QByteArray fileHash(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Gives each test a logged-in administrator, an archive with employees 0001 to 0003 and one
// address entry, and a recorder for messages. Many expected counts below build on these three
// employees.
class MaintenanceTest : public ::testing::Test {
protected:
    LoggedInAsAdministrator loggedIn;
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i)
            archive.addPerson(QStringLiteral("000%1").arg(i), QStringLiteral("员工%1").arg(i));
        // A row outside the employee table, so that the initialisation test can see whether a
        // second table is emptied or brought back.
        db().exec(QStringLiteral("insert into address (id, name) values (1, '通讯录里的人')"));
    }
    Database &db() { return archive.db(); }
    // Counts through the archive's own open connection, so after a restore it also shows whether
    // that connection sees the new content.
    int people() { return db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(); }
    // A good backup of the archive as it stands, under a name with a P.
    QString goodCopy()
    {
        const QString copy = archive.file(QStringLiteral("copies/P20260101.mdb"));
        // The folder has to exist before the copy is written into it. Tests that damage copies put
        // theirs in the same folder, after this call has made it.
        QDir().mkpath(QFileInfo(copy).path());
        db().backupTo(copy);
        return copy;
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(MaintenanceTest, TheBackupWindowChecksItsFolderAsksCopiesAndRemembersTheFolder)
{
    TfrmBackup window(archive.dm());
    EXPECT_EQ(child<QLineEdit>(&window, "PathEdt")->text(), QDir::toNativeSeparators(archive.file(QStringLiteral("backup/"))));
    setText(&window, "PathEdt", QString());
    EXPECT_FALSE(window.backUp());
    setText(&window, "PathEdt", archive.file(QStringLiteral("没有的文件夹")));
    EXPECT_FALSE(window.backUp());
    // Exactly two messages: both folder checks come before the question, which was never asked.
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("请选择数据备份路径！"), QStringLiteral("存放备份文件的目标文件夹不存在！")}));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("请检查"));

    const QString folder = archive.file(QStringLiteral("备份"));
    QDir().mkpath(folder);
    setText(&window, "PathEdt", folder);
    recorder.clear();
    // Declining must end the backup with the question as the sole message.
    recorder.answerNextQuestion(false);
    EXPECT_FALSE(window.backUp());
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确实要备份数据吗？")});
    recorder.answerNextQuestion(true);
    EXPECT_TRUE(window.backUp());
    const QString target = QDir(folder).filePath(dailyBackupFileName(QDate::currentDate()));
    EXPECT_EQ(recorder.last().text, QStringLiteral("数据已成功备份为〖%1〗文件！").arg(QDir::toNativeSeparators(target)));
    EXPECT_EQ(child<QProgressBar>(&window, "ProgressBar")->value(), 100) << "the pages copied";
    // The folder is remembered with a slash at its end, although it was typed without one.
    EXPECT_EQ(readBaseSettings(db()).backPath, folder + QStringLiteral("/"));
    // The function returns an optional text, and no text means that the file may be restored.
    EXPECT_FALSE(restoreRefusal(target, TempArchive::key())) << "the copy is a sound archive under the key";
}

TEST_F(MaintenanceTest, ASecondBackupOfTheDayReplacesTheFirstAndAFailedOneLeavesIt)
{
    const QString folder = archive.file(QStringLiteral("b"));
    QDir().mkpath(folder);
    // The fixed date gives both backups the name P20261213.mdb, whatever day the test runs on.
    const QString first = backUpInto(db(), folder, QDate(2026, 12, 13));
    // Added between the two backups, so a count of 4 in the copy proves that the second one
    // replaced the first.
    archive.addPerson(QStringLiteral("0009"), QStringLiteral("后来的"));
    const QString second = backUpInto(db(), folder, QDate(2026, 12, 13));
    EXPECT_EQ(first, second);
    // Hidden files are listed too, because partial copies have names that begin with a dot.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("P20261213.mdb")})
        << "one file, no partial one";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "and the list of the history's heads beside it";
    // As private as the archive: the default key is no secret.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(second) & others, QFile::Permissions()) << "a copy readable by others";
    auto copy = Database::openReadOnly(second, TempArchive::key());
    EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 4);
    // Closes the connection to the copy before its bytes are hashed and the next backup tries to
    // replace it.
    copy.reset();

    // A copy that fails midway: the earlier copy stays whole, no partial file is left and BackPath is not changed.
    const QByteArray before = fileHash(second);
    // A marker value: if the failed backup stored its folder, the marker would be gone at the end.
    writeBaseSettings(db(), {{QStringLiteral("BackPath"), QStringLiteral("123")}});
    // Throws at the first report from half way on but before the end: of 100 pages, reports of 50
    // to 99 throw and 100 does not. A copy that finished in a single report would not fail at all.
    const auto failHalfway = [](int copied, int all) {
        if (copied * 2 >= all && copied < all)
            throw AppError(QStringLiteral("磁盘已满"));
    };
    // Some 900,000 characters of text make the archive large enough for progress reports to fall
    // between the middle and the end.
    for (int i = 0; i < 300; ++i)
        db().exec(QStringLiteral("insert into daily (id, Memo) values (?, ?)"), {i + 1, QString(3000, QLatin1Char('y'))});
    EXPECT_THROW(backUpInto(db(), folder, QDate(2026, 12, 13), failHalfway), AppError);
    // A folder that cannot hold files (here: below a plain file) fails the same way.
    EXPECT_THROW(backUpInto(db(), archive.file(QStringLiteral("persondata.mdb")) + QStringLiteral("/不是文件夹"),
                            QDate(2026, 12, 13)),
                 AppError);
    EXPECT_EQ(fileHash(second), before);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("P20261213.mdb")});
    EXPECT_EQ(readBaseSettings(db()).backPath, QStringLiteral("123"));
}

TEST_F(MaintenanceTest, RestoreRefusesWhatIsNotASoundCopyUnderTheKeyAndLeavesTheArchive)
{
    const QString good = goodCopy();
    // A plaintext database, a text file, a truncated copy, a copy under another key, a name without P.
    const QString plain = archive.file(QStringLiteral("copies/P_plain.mdb"));
    {
        // Written with SQLite directly, since the program's own class would encrypt it. The file
        // is a valid database with the expected table name, so what is wrong with it is the
        // missing encryption.
        sqlite3 *handle = nullptr;
        sqlite3_open(QFile::encodeName(plain).constData(), &handle);
        sqlite3_exec(handle, "create table baseinfo(id); insert into baseinfo values (1);", nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    }
    const QString text = archive.file(QStringLiteral("copies/P_text.mdb"));
    QFile t(text);
    t.open(QIODevice::WriteOnly);
    t.write("这不是数据库");
    t.close();
    const QString truncated = archive.file(QStringLiteral("copies/P_cut.mdb"));
    QFile::copy(good, truncated);
    // Half of a good copy: the beginning is genuine, so looking at the start of the file alone
    // would not reveal the damage.
    QFile::resize(truncated, QFileInfo(good).size() / 2);
    const QString otherKey = archive.file(QStringLiteral("copies/P_other.mdb"));
    {
        // The block closes this database before the checks open it. It is sound in itself but
        // encrypted under another key.
        auto other = Database::create(otherKey, QStringLiteral("另一个密钥"));
        other->exec(QStringLiteral("create table baseinfo(id)"));
    }
    const QString noP = QStringLiteral("x.mdb"); // the name rule looks at the path as typed

    const QString live = archive.file(QStringLiteral("persondata.mdb"));
    const QByteArray before = fileHash(live);
    const struct {
        QString file;
        const char *starts;
    } cases[] = {{plain, "文件“"}, {text, "文件“"}, {truncated, "文件“"}, {otherKey, "文件“"}, {noP, "准备恢复的备份数据文件可能不合法"}};
    // Each file goes through both ways in: the function that gives the reason, and the restore
    // itself, which must throw even when its caller did not ask for the reason first.
    for (const auto &c : cases) {
        const auto refusal = restoreRefusal(c.file, TempArchive::key());
        // Stops the test here if there is no refusal, because the next line reads the optional's
        // content.
        ASSERT_TRUE(refusal.has_value()) << c.file.toStdString();
        EXPECT_TRUE(refusal->startsWith(QString::fromUtf8(c.starts))) << refusal->toStdString();
        EXPECT_THROW(restoreArchive(db(), c.file, TempArchive::key()), AppError);
    }
    EXPECT_TRUE(restoreRefusal(plain, TempArchive::key())->contains(QStringLiteral("没有加密")));
    EXPECT_EQ(fileHash(live), before) << "the live file is untouched";
    EXPECT_EQ(people(), 3);
}

// The copy runs under the progress window, the only window that takes input
// meanwhile; 取消 there leaves no file behind and says nothing more.
TEST_F(MaintenanceTest, TheBackupWindowsCopyRunsUnderTheProgressWindowAndCanBeStopped)
{
    TfrmBackup window(archive.dm());
    const QString folder = archive.file(QStringLiteral("停止的备份"));
    QDir().mkpath(folder);
    setText(&window, "PathEdt", folder);
    QString modalDuring;
    // Runs inside the copy, at the bar's first value above zero. That is the moment to see which
    // window is modal and to press its cancel button.
    QObject::connect(child<QProgressBar>(&window, "ProgressBar"), &QProgressBar::valueChanged, [&](int percent) {
        // Once the name is recorded, later values are ignored too, so the button is clicked no
        // more than once. With no modal window the text "(none)" is recorded, which also ends the
        // watching and fails the comparison below.
        if (percent == 0 || !modalDuring.isEmpty())
            return; // the bar set back before the copy begins
        QWidget *modal = QApplication::activeModalWidget();
        modalDuring = modal ? modal->objectName() : QStringLiteral("(none)");
        if (modal)
            modal->findChild<QPushButton *>(QStringLiteral("TaskCancelBtn"))->click();
    });
    recorder.answerNextQuestion(true);
    EXPECT_FALSE(window.backUp());
    EXPECT_EQ(modalDuring, QLatin1String(LongTask::kWindowName));
    // Neither a success nor a failure message follows the question, since the operator stopped the
    // copy on purpose.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确实要备份数据吗？")});
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no copy and no partial file";
}

TEST_F(MaintenanceTest, TheRestoreWindowKeepsASafetyCopyReplacesTheContentAndEndsTheProgram)
{
    const QString good = goodCopy(); // three employees
    // Added after the copy was made: 4 employees now mean the state before the restore, 3 the
    // restored one.
    archive.addPerson(QStringLiteral("0004"), QStringLiteral("恢复后就没有了"));
    TfrmRestore window(archive.dm());
    // The first call has no path and the second a name the rule refuses. Both end before the
    // overwrite question, so no answer is queued for them.
    window.restore();
    setText(&window, "PathEdt", QStringLiteral("x.mdb"));
    window.restore();
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("选择要恢复的备份数据文件！"),
                                             QStringLiteral("准备恢复的备份数据文件可能不合法，不能恢复！")}));
    EXPECT_EQ(recorder.messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(recorder.messages()[1].icon, MsgIcon::Critical);

    recorder.clear();
    setText(&window, "PathEdt", good);
    recorder.answerNextQuestion(true);
    EXPECT_TRUE(window.restore());
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("恢复数据将导致现在的数据文件被覆盖，确认吗？"),
                                             QStringLiteral("数据恢复成功！请重新登陆软件。。。")}));
    EXPECT_TRUE(App::endRequested());
    // The request to end belongs to the program and not to the window, so it is withdrawn before
    // it can affect other tests.
    App::resetForTesting();
    EXPECT_EQ(people(), 3);
    const QStringList safety = QDir(archive.file(QStringLiteral("backup"))).entryList({QStringLiteral("恢复前备份_*.mdb")});
    ASSERT_EQ(safety.size(), 1);
    auto kept = Database::openReadOnly(archive.file(QStringLiteral("backup/")) + safety[0], TempArchive::key());
    EXPECT_EQ(kept->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 4) << "the state before the restore";
    // A second connection reads the file itself, so the result does not depend on what the first
    // connection holds in memory.
    auto reopened = Database::open(archive.file(QStringLiteral("persondata.mdb")), TempArchive::key());
    EXPECT_EQ(reopened->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(MaintenanceTest, ARestoreThatFailsMidwayLeavesTheArchiveAsItWas)
{
    // These rows make the copy large enough to be interrupted and mark its content. They are
    // deleted from the live archive afterwards, so a partly applied restore would show rows in
    // daily or 3 employees instead of 4.
    for (int i = 0; i < 300; ++i)
        db().exec(QStringLiteral("insert into daily (id, Memo) values (?, ?)"), {i + 1, QString(3000, QLatin1Char('y'))});
    const QString good = goodCopy();
    db().exec(QStringLiteral("delete from daily"));
    archive.addPerson(QStringLiteral("0004"), QStringLiteral("恢复前的人"));
    const auto failHalfway = [](int copied, int all) {
        if (copied * 2 >= all && copied < all)
            throw AppError(QStringLiteral("读取中断"));
    };
    EXPECT_THROW(restoreArchive(db(), good, TempArchive::key(), failHalfway), AppError);
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(people(), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from daily")).toInt(), 0);
}

// The restored file takes the archive's place: an archive reached through a
// link keeps the link, the file keeps who may read it, nothing of the restore
// is left beside it, and the open connection goes on with the new content.
TEST_F(MaintenanceTest, ARestoreReplacesTheRealFileBehindALinkAndKeepsItsPermissions)
{
    const QString good = goodCopy(); // three employees
    const QString real = archive.file(QStringLiteral("真实位置/persondata.mdb"));
    QDir().mkpath(QFileInfo(real).path());
    db().backupTo(real);
    const QString link = archive.file(QStringLiteral("档案链接.mdb"));
    ASSERT_TRUE(QFile::link(real, link));
    // Reading by the group is added because backup copies are private to their owner. If the
    // restored file kept the permissions of a new copy, the comparison would show it.
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(real, shared));

    const std::unique_ptr<Database> linked = Database::open(link, TempArchive::key());
    // Empties one table and fills another, so that the restored content differs from the live one
    // in both: 3 employees and no daily entry against none and one.
    linked->exec(QStringLiteral("delete from baseinfo"));
    linked->exec(QStringLiteral("insert into daily (id, Memo) values (1, '恢复前')"));
    restoreArchive(*linked, good, TempArchive::key());

    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is still a link";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    // On Unix, Qt also reports what the current user may do. Those two flags are taken out,
    // leaving owner, group and others to compare.
    EXPECT_EQ(QFile::permissions(real) & ~(QFile::ReadUser | QFile::WriteUser), shared);
    EXPECT_EQ(linked->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 3);
    EXPECT_EQ(linked->scalar(QStringLiteral("select count(*) from daily")).toInt(), 0);
    // The restore is itself entered in the history, and the entry has to be in the restored
    // content, not in what was replaced.
    EXPECT_EQ(linked->scalar(QStringLiteral("select count(*) from changelog where command = '数据恢复'")).toInt(), 1);
    // Written through the connection that was open during the restore and read through a new one
    // on the real path. If the old connection still wrote to the replaced file, the new one would
    // not find this row.
    linked->exec(QStringLiteral("insert into daily (id, Memo) values (2, '恢复后')"));
    auto reread = Database::openReadOnly(real, TempArchive::key());
    EXPECT_EQ(reread->scalar(QStringLiteral("select Memo from daily")).toString(), QStringLiteral("恢复后"));
    EXPECT_EQ(reread->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The folder of the link and that of the real file are both searched, since temporary files
    // could have been put beside either path.
    for (const QString &folder : {QFileInfo(real).path(), archive.dir()}) {
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*restoring*"), QStringLiteral("*-journal"), QStringLiteral("*.part")},
                                           QDir::Files | QDir::Hidden)
                        .isEmpty())
            << folder.toStdString();
    }
}

// The command line's restore copies while the engine checks: a backup the
// check refuses leaves no safety copy and nothing half-written; a sound one
// leaves the safety copy with the content from before.
TEST_F(MaintenanceTest, ARestoreThatCopiesDuringTheCheckLeavesNothingWhenTheCheckRefuses)
{
    for (int i = 0; i < 200; ++i)
        db().exec(QStringLiteral("insert into daily (id, Memo) values (?, ?)"), {i + 1, QString(900, QLatin1Char('z'))});
    const QString good = goodCopy();
    const QString damaged = archive.file(QStringLiteral("copies/P20260102.mdb"));
    QFile::copy(good, damaged);
    damageMiddlePages(damaged);
    // The copies hold 200 daily entries and the live archive now none, which tells the two states
    // apart below.
    db().exec(QStringLiteral("delete from daily"));
    const QString folder = archive.file(QStringLiteral("安全副本"));
    // A function rather than a stored list, as the folder is looked at after the refused restore
    // and again after the good one.
    const auto leftInFolder = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };
    const auto leftBesideArchive = [&] {
        return QDir(archive.dir()).entryList({QStringLiteral("*restoring*"), QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    };

    // The exception is caught by hand because its message is compared; a call that returns is
    // reported as a failure.
    try {
        restoreWithSafetyCopy(db(), damaged, TempArchive::key(), folder);
        ADD_FAILURE() << "a damaged backup was restored";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("备份文件“%1”已经损坏，不能恢复！").arg(QDir::toNativeSeparators(damaged)));
    }
    EXPECT_TRUE(leftInFolder().isEmpty()) << leftInFolder().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(leftBesideArchive().isEmpty()) << leftBesideArchive().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from daily")).toInt(), 0);

    // The given time fixes the name of the safety copy: 15 December 2026, 9:30 becomes
    // 20261215_093000.
    const QString safety = restoreWithSafetyCopy(db(), good, TempArchive::key(), folder, QDateTime({2026, 12, 15}, {9, 30}));
    EXPECT_EQ(QFileInfo(safety).fileName(), QStringLiteral("恢复前备份_20261215_093000.mdb"));
    EXPECT_EQ(leftInFolder(), QStringList{QFileInfo(safety).fileName()});
    EXPECT_TRUE(leftBesideArchive().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from daily")).toInt(), 200);
    auto before = Database::openReadOnly(safety, TempArchive::key());
    // The safety copy has no daily entries while the live archive has 200 again, so it was taken
    // from the content before the replacement.
    EXPECT_EQ(before->scalar(QStringLiteral("select count(*) from daily")).toInt(), 0);
    EXPECT_EQ(before->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(MaintenanceTest, InitialisationIsAllOrNothingAndKeepsTheSettings)
{
    db().exec(QStringLiteral("insert into ldht (ID, BID) values (1, '0001')"));
    // The trigger makes deleting from this table fail. SQLite fires it for a deleted row, so the
    // row inserted above is needed; on an empty table the deletion would go through.
    db().exec(QStringLiteral("create trigger keep_ldht before delete on ldht begin select raise(abort, '锁定'); end"));
    recorder.answerNextQuestion(true);
    EXPECT_FALSE(initialiseCommand(archive.dm(), nullptr));
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("数据库初始化后，将删除所有人员相关资料信息！\n\n但保留基本设置信息！是否确认？"),
                                             QStringLiteral("人员劳动合同数据初始化失败！")}));
    EXPECT_EQ(people(), 3) << "the tables before the failing one are back";
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from address")).toInt(), 1);

    db().exec(QStringLiteral("drop trigger keep_ldht"));
    // Counted beforehand, because initialisation must leave the operators as they are.
    const int operators = db().scalar(QStringLiteral("select count(*) from operator")).toInt();
    recorder.clear();
    recorder.answerNextQuestion(true);
    EXPECT_TRUE(initialiseCommand(archive.dm(), nullptr));
    EXPECT_EQ(recorder.last().text, QStringLiteral("数据初始化成功！"));
    // Goes through the program's own list of tables, so a table added to that list is checked here
    // without a change to the test.
    for (const InitialisedTable &t : initialisedTables())
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t.table))).toInt(), 0) << t.table;
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from operator")).toInt(), operators);
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from zdsz")).toInt(), 0);
    EXPECT_FALSE(QDir(archive.file(QStringLiteral("backup"))).entryList({QStringLiteral("初始化前备份_*.mdb")}).isEmpty());
}

TEST_F(MaintenanceTest, CompactionShrinksTheFileAfterDeletions)
{
    for (int i = 0; i < 400; ++i)
        db().exec(QStringLiteral("insert into daily (id, DailyTitle, Memo) values (?, 't', ?)"),
                  {i + 1, QString(2000, QLatin1Char('x'))});
    db().exec(QStringLiteral("delete from daily"));
    const QString live = archive.file(QStringLiteral("persondata.mdb"));
    // Measured after the deletion, so the difference comes from the compaction. SQLite normally
    // keeps the pages of deleted rows in the file for later use.
    const qint64 before = QFileInfo(live).size();
    recorder.answerNextQuestion(true);
    compactCommand(archive.dm(), nullptr);
    EXPECT_EQ(recorder.last().text, QStringLiteral("数据库压缩成功！"));
    EXPECT_LT(QFileInfo(live).size(), before);
}

// ---------------------------------------------------------------- killed midway

namespace {

// Starts the command-line program on the archive and kills it after `afterMs`
// (never, for a negative time); returns how long it ran.
int runAndKill(const QStringList &args, int afterMs)
{
    QElapsedTimer ran;
    ran.start();
    QProcess cli;
    cli.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"), args);
    EXPECT_TRUE(cli.waitForStarted());
    // The program reads the password from its standard input. Closing the channel afterwards gives
    // it the end of input, so it cannot wait for more.
    cli.write(QStringLiteral("%1\n").arg(initialAdministratorPassword()).toUtf8());
    cli.closeWriteChannel();
    // A negative time becomes a limit of two minutes. A program that ends within its time is not
    // killed, which is how some rounds complete.
    if (!cli.waitForFinished(afterMs < 0 ? 120000 : afterMs)) {
        ::kill(pid_t(cli.processId()), SIGKILL);
        // Waits until the process is really gone; before that it could still hold locks on the
        // files the caller looks at next.
        cli.waitForFinished();
    }
    return int(ran.elapsed());
}

} // namespace

TEST_F(MaintenanceTest, KillingBackupOrRestoreAtAnyPointLeavesTheArchiveSoundAndWhole)
{
    // A 20,000-employee archive, large enough that a copy takes a while.
    {
        // One transaction around the 20,000 inserts avoids a separate commit for each of them,
        // which would take far longer.
        Transaction transaction(db());
        Statement insert(db(), QStringLiteral("insert into baseinfo (BID, Name, sflz, grjl) values (?, ?, 0, ?)"));
        for (int i = 0; i < 20000; ++i) {
            // The filler character takes three bytes in UTF-8, so a row carries about 1,200 bytes
            // of it and the table about 24 MB.
            insert.bindAll({QStringLiteral("K%1").arg(i), QStringLiteral("员工%1").arg(i), QString(400, QChar(0x5386))});
            insert.step();
            insert.reset();
        }
        transaction.commit();
    }
    const QString folder = archive.file(QStringLiteral("kills"));
    QDir().mkpath(folder);
    writeBaseSettings(db(), {{QStringLiteral("BackPath"), folder + QStringLiteral("/")}});
    const QString good = goodCopy(); // 20,003 employees
    // Of K0 to K19999 this removes 1 + 10 + 100 + 1,000 + 10,000 = 11,111 rows and leaves 8,892 of
    // 20,003. The row count alone then tells which of the two contents the file holds.
    db().exec(QStringLiteral("delete from baseinfo where BID like 'K1%'")); // the live archive differs from the copy
    const int liveRows = people();
    const QString live = archive.file(QStringLiteral("persondata.mdb"));
    const QStringList common{QStringLiteral("--operator"), administratorName(), QStringLiteral("--db"), live};
    // A whole run first: the kills then fall anywhere from the start to a little past the end.
    const int backupMs = runAndKill(QStringList{QStringLiteral("backup")} + common + QStringList{folder}, -1);
    std::mt19937 random(20261213);
    // The range ends at one fifth more than the measured time: after a run of 500 ms the kills
    // fall between 0 and 600 ms. The seed is fixed, but the range follows the measurement, so the
    // points differ from run to run.
    std::uniform_int_distribution<int> backupPoint(0, backupMs * 6 / 5);
    for (int round = 0; round < 20; ++round) {
        runAndKill(QStringList{QStringLiteral("backup")} + common + QStringList{folder}, backupPoint(random));
        EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok")) << round;
        EXPECT_EQ(people(), liveRows) << "backup round " << round;
        // The pattern leaves out partial copies, whose names begin with a dot and end in .part.
        // They may remain after a kill; a file under a final name must be whole.
        for (const QString &name : QDir(folder).entryList({QStringLiteral("P*.mdb")}, QDir::Files)) {
            // A day's copy under its final name is always complete.
            EXPECT_FALSE(restoreRefusal(QDir(folder).filePath(name), TempArchive::key())) << name.toStdString();
        }
    }
    // A restore waits for no other program to have the archive open: this one lets go of it.
    archive.dm().disconnect();
    const int restoreMs = runAndKill(QStringList{QStringLiteral("restore")} + common + QStringList{good}, -1);
    {
        // The block closes this connection before the next restore is started, which needs the
        // archive to itself.
        auto check = Database::open(live, TempArchive::key());
        ASSERT_EQ(check->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 20003)
            << "a whole restore replaces the content";
        check->exec(QStringLiteral("delete from baseinfo where BID like 'K1%'"));
    }
    std::uniform_int_distribution<int> restorePoint(0, restoreMs * 6 / 5);
    int restored = 0;
    for (int round = 0; round < 20; ++round) {
        runAndKill(QStringList{QStringLiteral("restore")} + common + QStringList{good}, restorePoint(random));
        // Opened for writing, as the program would after a crash, so that SQLite can roll back a
        // journal the killed process may have left.
        auto check = Database::open(live, TempArchive::key());
        EXPECT_EQ(check->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok")) << round;
        const int rows = check->scalar(QStringLiteral("select count(*) from baseinfo")).toInt();
        // Exactly two counts are allowed, the one before the restore and the one of the backup. A
        // number between them would mean a mixture of both.
        EXPECT_TRUE(rows == liveRows || rows == 20003) << "restore round " << round << ": " << rows << " rows";
        // Adds 1 for a restore that was completed before the kill, so the line printed at the end
        // shows how the kill points were spread.
        restored += rows == 20003;
        if (rows == 20003) // back to the differing state for the next round
            check->exec(QStringLiteral("delete from baseinfo where BID like 'K1%'"));
    }
    std::printf("backup run %d ms, restore run %d ms; killed 20 of each at random points; %d restores had completed\n",
                backupMs, restoreMs, restored);
}

TEST_F(MaintenanceTest, TheCheckOfADamagedFileTellsEveryFindingInsteadOfStopping)
{
    for (int i = 0; i < 200; ++i)
        db().exec(QStringLiteral("insert into daily (id, DailyTitle, Memo) values (?, 't', ?)"), {i + 1, QString(900, QLatin1Char('z'))});
    const QString copy = archive.file(QStringLiteral("damaged.mdb"));
    db().backupTo(copy);
    damageMiddlePages(copy);
    // Damage in the middle leaves the file able to be opened, so it is the check that comes upon
    // the unreadable pages and has to report them instead of throwing.
    auto damaged = Database::openReadOnly(copy, TempArchive::key());
    const QStringList findings = archiveFindings(*damaged);
    ASSERT_FALSE(findings.isEmpty());
    EXPECT_TRUE(findings.first().startsWith(QStringLiteral("数据库完整性检查（文件中有无法读取的页，已经损坏）无法完成")))
        << findings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(archiveFindings(db()).isEmpty()) << "the sound archive has none";
}

// An index that no longer matches its table gives one finding per row: all are told, not the first 100.
TEST_F(MaintenanceTest, TheCheckTellsMoreThanAHundredFindings)
{
    const QString copy = archive.file(QStringLiteral("mismatched.mdb"));
    {
        // The block closes the database with its altered schema. A connection reads the index
        // definition when it loads the schema, so the change takes effect with the new opening
        // below.
        auto other = Database::create(copy, TempArchive::key());
        other->exec(QStringLiteral("create table t (a integer, b integer)"));
        other->exec(QStringLiteral("create index t_a on t (a)"));
        for (int i = 0; i < 150; ++i)
            other->exec(QStringLiteral("insert into t values (?, ?)"), {i, 1000 + i});
        other->exec(QStringLiteral("PRAGMA writable_schema = ON"));
        // Changes the definition of the index but not its entries. They still hold the values of
        // a, 0 to 149, while the definition now asks for b, 1000 to 1149, so none of the 150 rows
        // has a matching entry.
        other->exec(QStringLiteral("update sqlite_master set sql = 'CREATE INDEX t_a ON t (b)' where name = 't_a'"));
    }
    auto mismatched = Database::open(copy, TempArchive::key());
    const QStringList findings = archiveFindings(*mismatched);
    // SQLite's integrity check stops after 100 errors unless given a higher limit, so 150 or more
    // shows that one was given. Other findings may come on top.
    EXPECT_GE(findings.filter(QStringLiteral("数据库：")).size(), 150) << findings.size();
}

// A copy a killed job left half-written is removed by the next backup or
// restore; one still being written (touched lately) is not.
TEST_F(MaintenanceTest, LeftoversOfKilledCopiesAreRemovedByTheNextOne)
{
    const QString folder = archive.file(QStringLiteral("backup"));
    QDir().mkpath(folder);
    const QStringList stale = {QStringLiteral(".恢复前备份_20260101_080000.mdb.part"),
                               QStringLiteral(".恢复前备份_20260101_080000.mdb.part-journal"),
                               QStringLiteral(".P20260101.mdb.part")};
    const QString fresh = QStringLiteral(".P20261214.mdb.part");
    for (const QString &name : stale + QStringList{fresh}) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a copy");
        // The content has to reach the file before its time is set; a later write on closing would
        // make the modification time current again.
        f.flush();
        // An hour without a change marks the copy as abandoned. The fresh one keeps the present
        // time and so counts as still being written.
        if (name != fresh)
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    const QString copy = safetyCopy(db(), folder, QStringLiteral("恢复"));
    EXPECT_TRUE(QFile::exists(copy));
    for (const QString &name : stale)
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(fresh))) << "a copy still being written stays";
}

// A target whose name is near the file system's limit is still written
// (its temporary name stays short) and leaves nothing behind.
TEST_F(MaintenanceTest, ALongTargetNameIsWrittenWithAShortTemporaryName)
{
    // Common Linux file systems allow 255 bytes in a name. A dot in front and .part behind would
    // turn these 250 bytes into 256, so the temporary name cannot be built from the whole target
    // name.
    const QString name = QString(246, QLatin1Char('P')) + QStringLiteral(".mdb"); // 250 bytes
    const QString target = archive.file(name);
    ASSERT_NO_THROW(db().backupTo(target));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(QDir(archive.dir()).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// ---------------------------------------------------------------- own key

TEST_F(MaintenanceTest, AnOwnKeyReplacesTheDefaultForTheFileItsCopiesAndRestores)
{
    const QString settings = archive.file(QStringLiteral("qinghe.ini"));
    const QString live = archive.file(QStringLiteral("persondata.mdb"));
    const QString oldCopy = goodCopy(); // under the default key
    // The cases differ in the rule they break. In the last one both entries are long enough and
    // differ in their final character, so the comparison of the two is what refuses it.
    const struct {
        const char *key, *again;
        const char *refusal;
    } refusals[] = {{"", "", "请输入新的密钥！"}, {"short", "short", "密钥至少需要8个字符！"},
                    {"本单位的新密钥-1", "本单位的新密钥-2", "两次输入的密钥不一致！"}};
    for (const auto &r : refusals)
        EXPECT_EQ(newKeyRefusal(QString::fromUtf8(r.key), QString::fromUtf8(r.again), defaultDatabaseKey()),
                  QString::fromUtf8(r.refusal));
    EXPECT_EQ(newKeyRefusal(defaultDatabaseKey(), defaultDatabaseKey(), defaultDatabaseKey()),
              QStringLiteral("新密钥与现在使用的密钥相同！"));

    TfrmRekey window(archive.dm());
    // The window is already open when the operator changes, so the right to change the key has to
    // be checked when the change is requested.
    session().currentOperator = QStringLiteral("张三");
    EXPECT_FALSE(window.changeKey());
    EXPECT_EQ(recorder.last().text, QStringLiteral("只有系统管理员才能设置数据库密钥！"));
    session().currentOperator = administratorName();
    setText(&window, "KeyEdt", QStringLiteral("本单位的新密钥01"));
    setText(&window, "AgainEdt", QStringLiteral("本单位的新密钥01"));
    recorder.answerNextQuestion(true);
    EXPECT_TRUE(window.changeKey());
    EXPECT_EQ(recorder.last().text, QStringLiteral("数据库密钥已经更换！"));

    EXPECT_EQ(databaseKey(settings), QStringLiteral("本单位的新密钥01"));
    EXPECT_EQ(QFile::permissions(settings) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions()) << "owner only";
    // The live file must no longer open under the default key; the new key in the settings alone
    // would not prove that the file was encrypted again.
    EXPECT_THROW(Database::openReadOnly(live, defaultDatabaseKey()), AppError);
    EXPECT_EQ(Database::openReadOnly(live, QStringLiteral("本单位的新密钥01"))->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 3);
    // Copies made afterwards carry the new key; a copy under the old key is refused.
    const QString newCopy = backUpInto(db(), archive.file(QStringLiteral("copies")), QDate(2026, 12, 14));
    EXPECT_FALSE(restoreRefusal(newCopy, QStringLiteral("本单位的新密钥01")));
    EXPECT_TRUE(restoreRefusal(oldCopy, QStringLiteral("本单位的新密钥01")).has_value());
}

TEST_F(MaintenanceTest, AnInterruptedKeyChangeSettlesOnTheKeyThatOpensTheFile)
{
    const QString settings = archive.file(QStringLiteral("qinghe.ini"));
    const QString live = archive.file(QStringLiteral("persondata.mdb"));
    // Stopped after the pending key was stored, before the file was re-keyed.
    storePendingDatabaseKey(settings, QStringLiteral("没来得及用的密钥"));
    EXPECT_EQ(settledDatabaseKey(settings, live), defaultDatabaseKey());
    // The file still opens with the old key, so the pending one is dropped and cannot be tried
    // again later.
    EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("database/pendingKey")).toString(), QString());
    // Stopped after the file was re-keyed, before its history entry and the key were stored:
    // both catch up, the entry once.
    const auto keyChanges = [&](const QString &key) {
        const auto reader = Database::openReadOnly(live, key);
        return reader->query(QStringLiteral("select new_value from changelog where command='更改数据库密钥' order by id"))
            .rowCount();
    };
    storePendingDatabaseKey(settings, QStringLiteral("已经用上的密钥"));
    // Re-keys the file without the steps that normally follow, as if the program had ended right
    // here.
    db().rekey(QStringLiteral("已经用上的密钥"));
    EXPECT_EQ(settledDatabaseKey(settings, live), QStringLiteral("已经用上的密钥"));
    EXPECT_EQ(databaseKey(settings), QStringLiteral("已经用上的密钥"));
    EXPECT_EQ(keyChanges(QStringLiteral("已经用上的密钥")), 1) << "the history entry is written at the opening";
    EXPECT_EQ(settledDatabaseKey(settings, live), QStringLiteral("已经用上的密钥"));
    EXPECT_EQ(keyChanges(QStringLiteral("已经用上的密钥")), 1) << "and only once";
    {
        const auto reader = Database::openReadOnly(live, QStringLiteral("已经用上的密钥"));
        // The entry made up for at the opening must be linked into the chain like any other, or
        // the history would look altered.
        EXPECT_TRUE(changelog::verifyChangeChain(*reader).intact());
    }
    // Stopped after the entry, before the key was stored: no second entry.
    storePendingDatabaseKey(settings, QStringLiteral("第三把密钥"));
    db().rekey(QStringLiteral("第三把密钥"));
    {
        // Writes the history entry by hand, which leaves the storing of the key as the one step
        // still to be done. The block closes the connection before the key is settled.
        const auto writer = Database::open(live, QStringLiteral("第三把密钥"));
        changelog::Entry entry;
        entry.command = QStringLiteral("更改数据库密钥");
        entry.newValue = QStringLiteral("数据库密钥已更改");
        changelog::appendEntry(*writer, entry);
    }
    EXPECT_EQ(settledDatabaseKey(settings, live), QStringLiteral("第三把密钥"));
    // One entry from the second key and the one written by hand for the third; settling the third
    // key added none.
    EXPECT_EQ(keyChanges(QStringLiteral("第三把密钥")), 2);
}

// The key warning stays whole when the progress bar appears during a copy.
TEST_F(MaintenanceTest, TheBackupWindowsKeyNoteIsNotClippedByTheProgressBar)
{
    TfrmBackup window(archive.dm());
    auto *note = window.findChild<QLabel *>(QStringLiteral("KeyNote"));
    ASSERT_NE(note, nullptr) << "the archive has the default key";
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar"));
    ASSERT_NE(progress, nullptr);
    window.show();
    // The layout is worked out while events are processed, so sizes are measured after that. It is
    // repeated below once the bar is visible.
    QApplication::processEvents();
    const QSize before = window.size();
    // A label with wrapped lines needs more height the narrower it is. Comparing with the height
    // needed at its present width finds cut-off lines for any font.
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the note is whole when the window opens";
    progress->show();
    QApplication::processEvents();
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the note lost lines";
    // Enough height is not sufficient if the note is pushed past the window's edge, so its lower
    // right corner is checked in window coordinates.
    EXPECT_TRUE(window.rect().contains(note->mapTo(&window, note->rect().bottomRight())));
    EXPECT_EQ(window.size(), before) << "the window does not jump when the copy starts";
}

namespace {

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    gone.waitForFinished();
    // The fallback serves when QProcess no longer gives an id after the end. Linux hands out ids
    // up to 4194304 at most, so 999999999 cannot belong to a running process.
    return gone.processId() > 0 ? gone.processId() : 999999999;
}

void makeFile(const QString &path)
{
    QFile file(path);
    // In a helper this assertion leaves the helper alone: the failure is recorded, but the calling
    // test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("leftover");
}

} // namespace

// A program killed during a restore, a backup or while a document was viewed
// leaves copies behind; the next start (and qinghe-cli check) removes those of
// programs that have ended, and nothing a running program still writes.
TEST(LeftoverCopies, TheCopiesOfEndedProgramsGoAndThoseOfRunningOnesStay)
{
    TempArchive archive;
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    const QString ended = QString::number(endedProcessId());
    const QString running = QString::number(QCoreApplication::applicationPid());
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    // Names with the id of an ended program and the plain .restoring names that carry no id. The
    // latter cannot be tied to a process, so the lock on the archive has to decide about them.
    const QStringList gone = {file + QStringLiteral(".restoring"), file + QStringLiteral(".restoring-journal"),
                              file + QStringLiteral(".restoring.") + ended + QStringLiteral(".1.part"),
                              file + QLatin1Char('.') + ended + QStringLiteral(".3.part")};
    // The first belongs to this running process. The second has an ended id but is named after
    // another file, so it is no leftover of this archive.
    const QStringList kept = {file + QStringLiteral(".restoring.") + running + QStringLiteral(".2.part"),
                              archive.file(QStringLiteral("other.xlsx.") + ended + QStringLiteral(".1.part"))};
    // Copies of viewed documents lie in the system's temporary folder, with the process id in the
    // folder name or, in the second form, without one.
    const QStringList goneFolders = {temp + QStringLiteral("qinghe-view-") + ended + QStringLiteral("-aB3xYz"),
                                     temp + QStringLiteral("qinghe-view-Q1w2E3")};
    const QString keptFolder = temp + QStringLiteral("qinghe-view-") + running + QStringLiteral("-kEePme");
    for (const QString &f : gone + kept)
        makeFile(f);
    for (const QString &folder : goneFolders + QStringList{keptFolder}) {
        // A file inside a subfolder makes sure that the folder is removed with its whole content;
        // a folder that is not empty cannot simply be deleted.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/7")));
        makeFile(folder + QStringLiteral("/7/身份证.pdf"));
    }

    QStringList removed;
    {
        // While another program has the archive open, a restore may be running there.
        const qh::test::OtherProgram other(file, F_RDLCK);
        ASSERT_TRUE(other.held());
        // Closes the test's own connection, so the lock of the other program is what keeps the
        // plain .restoring copy in place.
        archive.dm().disconnect();
        removed = removeLeftoverCopies(file);
        EXPECT_TRUE(QFile::exists(file + QStringLiteral(".restoring"))) << "a restore elsewhere keeps its copy";
        EXPECT_FALSE(removed.contains(file + QStringLiteral(".restoring")));
    }
    // The other program's lock ended with the block, so this second pass may take what the first
    // had to leave. The lists are joined because the files went in two steps.
    removed += removeLeftoverCopies(file);
    for (const QString &f : gone + goneFolders) {
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    }
    for (const QString &f : kept + QStringList{keptFolder}) {
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    }
    EXPECT_TRUE(removed.contains(file + QStringLiteral(".restoring")));
    EXPECT_TRUE(removed.contains(goneFolders[0]));
    // This folder was meant to survive and lies outside the temporary archive, so the test has to
    // remove it itself.
    QDir(keptFolder).removeRecursively();
}

// A backup whose change history was altered outside the program restores only
// once the operator has heard so: the window asks, the command line wants
// --accept-broken-history.
TEST_F(MaintenanceTest, ABackupWithABrokenHistoryIsSaidAndAskedBeforeItIsRestored)
{
    const qint64 someone = db().scalar(QStringLiteral("select min(id) from baseinfo")).toLongLong();
    // Three changes give the altered second entry a successor, so the break lies inside the
    // history and not at its end.
    for (const char *hobby : {"围棋", "书法", "摄影"})
        updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), someone,
                  {{QStringLiteral("Interest"), QString::fromUtf8(hobby)}});
    const QString copy = goodCopy();
    {
        const auto altered = Database::open(copy, TempArchive::key());
        // Makes sure that there is an entry 2. Without it the update would change nothing and the
        // history would stay intact.
        ASSERT_GE(altered->scalar(QStringLiteral("select count(*) from changelog")).toInt(), 2);
        altered->exec(QStringLiteral("update changelog set new_value='改过' where id=2"));
    }
    archive.addPerson(QStringLiteral("0004"), QStringLiteral("恢复后就没有了"));
    // The question puts its own words in front of the chain check's message, so that it speaks of
    // the backup and not of the live archive.
    const QString question = brokenHistoryQuestion(QStringLiteral("变更记录的校验链在第 2 条断开："));
    EXPECT_TRUE(question.startsWith(QStringLiteral("这个备份中的变更记录的校验链在第 2 条断开")));

    TfrmRestore window(archive.dm());
    setText(&window, "PathEdt", copy);
    recorder.answerNextQuestion(false);
    EXPECT_FALSE(window.restore());
    // A no to the history question ends the restore: the overwrite question does not follow.
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.last().text.startsWith(QStringLiteral("这个备份中的变更记录的校验链在第 2 条断开")))
        << recorder.last().text.toStdString();
    EXPECT_TRUE(recorder.last().text.endsWith(QStringLiteral("确实要用这个备份恢复数据吗？")));
    EXPECT_EQ(people(), 4) << "nothing restored";

    // The command line's restore: refused as it cannot ask, unless told to go on.
    const QString backups = archive.file(QStringLiteral("backup"));
    try {
        restoreWithSafetyCopy(db(), copy, TempArchive::key(), backups);
        ADD_FAILURE() << "a broken history was restored unasked";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("--accept-broken-history"))) << e.message().toStdString();
    }
    EXPECT_EQ(people(), 4);
    EXPECT_TRUE(QDir(backups).entryList({QStringLiteral("恢复前备份_*")}, QDir::Files).isEmpty()) << "no safety copy kept";

    recorder.clear();
    // Two answers, as two questions come one after the other: the broken history first, then the
    // overwriting. The third recorded text is the closing message.
    recorder.answerNextQuestion(true);
    recorder.answerNextQuestion(true);
    EXPECT_TRUE(window.restore());
    ASSERT_EQ(recorder.texts().size(), 3);
    EXPECT_EQ(recorder.texts()[1], QStringLiteral("恢复数据将导致现在的数据文件被覆盖，确认吗？"));
    App::resetForTesting();
    EXPECT_EQ(people(), 3);
}

// A backup into a folder that cannot take it names the folder and says why,
// instead of the engine's "unable to open database file".
TEST_F(MaintenanceTest, ABackupIntoAFolderThatCannotTakeItNamesTheFolder)
{
    const QString blocker = archive.file(QStringLiteral("一个文件"));
    makeFile(blocker);
    // A path below a plain file cannot be used by any user, not even by one whom folder
    // permissions do not stop, so the failure does not depend on who runs the test.
    const QString folder = blocker + QStringLiteral("/备份");
    try {
        backUpInto(db(), folder, QDate(2026, 12, 14));
        ADD_FAILURE() << "a backup into a folder under a file";
    } catch (const AppError &e) {
        // The whole text is compared: it has to name the folder as the system writes it, the file
        // name made from the date, and the reason.
        EXPECT_EQ(e.message(), QStringLiteral("无法在文件夹“%1”中写入“P20261214.mdb”：文件夹不存在。"
                                              "请确认这个文件夹存在，并且当前用户可以在其中写入文件。")
                                   .arg(QDir::toNativeSeparators(folder)));
    }
}
