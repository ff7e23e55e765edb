// Several clerks' programs writing one archive on a server at once: the
// archive's write lock takes them in turn, so every acknowledged save is
// there, new keys and the history's ids never collide, a number is
// registered once, and an edit onto a row changed meanwhile is refused.
#include "support/ImportBooks.h"
#include "support/ServerArchiveTest.h"

#include "data/ArchiveTransfer.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "maintenance/Maintenance.h"
#include "maintenance/ServerArchive.h"
#include "personnel/PersonEntryRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::PgServer;
using qh::test::TempArchive;

namespace {

// Several programs on one server archive.
class SeveralClerks : public qh::test::ServerArchiveTest {};

struct ClerkLines {
    QList<QStringList> lines; // each line split at its first two spaces
    int exitCode = -1;
};

} // namespace

TEST_F(SeveralClerks, ThreeAtOnceKeepEverySaveTheirKeysApartAndTheChainWhole)
{
    constexpr int kWrites = 60;
    constexpr int kImported = 300;
    // The first clerk also imports a workbook of new employees while the others write.
    QList<QHash<QString, QString>> newcomers;
    for (int n = 1; n <= kImported; ++n)
        newcomers.append({{QStringLiteral("编号"), QStringLiteral("I%1").arg(n, 4, 10, QLatin1Char('0'))},
                          {QStringLiteral("姓名"), QStringLiteral("新员工%1").arg(n)}});
    const QString workbook = qh::test::writeImportBook(file.file(QStringLiteral("新员工.xlsx")), newcomers);
    std::vector<std::unique_ptr<QProcess>> clerks;
    for (int n = 1; n <= 3; ++n) {
        auto clerk = std::make_unique<QProcess>();
        QStringList arguments{server.connectionString(), QStringLiteral("clerk%1").arg(n), QString::number(kWrites)};
        if (n == 1)
            arguments << workbook;
        clerk->start(QStringLiteral(QH_CLERK_JOB), arguments);
        clerks.push_back(std::move(clerk));
    }
    QList<ClerkLines> outputs;
    for (const auto &clerk : clerks) {
        ASSERT_TRUE(clerk->waitForFinished(60000));
        ClerkLines out;
        out.exitCode = clerk->exitCode();
        for (const QString &line : QString::fromUtf8(clerk->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out.lines << QStringList{line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1, 1),
                                     line.section(QLatin1Char(' '), 2)};
        EXPECT_EQ(out.exitCode, 0) << clerk->readAllStandardError().toStdString();
        outputs << out;
    }

    QSet<qint64> contracts;
    QStringList registered;
    QStringList edits;
    int duplicatesRefused = 0;
    int imports = 0;
    for (const ClerkLines &out : std::as_const(outputs)) {
        for (const QStringList &line : out.lines) {
            ASSERT_TRUE(line[0] != QLatin1String("failed")) << line.join(QLatin1Char(' ')).toStdString();
            if (line[0] == QLatin1String("saved") && line[1] == QLatin1String("ldht")) {
                EXPECT_FALSE(contracts.contains(line[2].toLongLong())) << "two saves were given key " << line[2].toStdString();
                contracts << line[2].toLongLong();
            } else if (line[0] == QLatin1String("saved") && line[1] == QLatin1String("person")) {
                registered << line[2];
            } else if (line[0] == QLatin1String("saved") && line[1] == QLatin1String("edit")) {
                edits << line[2];
            } else if (line[0] == QLatin1String("saved") && line[1] == QLatin1String("import")) {
                EXPECT_EQ(line[2].toInt(), kImported);
                ++imports;
            } else if (line[0] == QLatin1String("refused") && line[1] == QLatin1String("person")) {
                EXPECT_TRUE(line[2].startsWith(QStringLiteral("DUP ")));
                EXPECT_TRUE(line[2].contains(duplicateNumberRefusal().text)) << line[2].toStdString();
                ++duplicatesRefused;
            } else {
                EXPECT_EQ(line.mid(0, 2), (QStringList{QStringLiteral("refused"), QStringLiteral("edit")}));
                EXPECT_TRUE(line[2].contains(QStringLiteral("家庭住址"))) << line[2].toStdString();
                // The colleague who changed it is named, from the history.
                EXPECT_TRUE(line[2].contains(QRegularExpression(QStringLiteral("已被操作员“clerk[123]”（[0-9-]+ [0-9:]+）改动"))))
                    << line[2].toStdString();
            }
        }
    }
    // Every acknowledged contract is there, and nothing else.
    EXPECT_EQ(contracts.size(), 3 * (kWrites / 3));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from ldht")).toInt(), contracts.size());
    // A number is held by one current employee, and "DUP" was registered once.
    EXPECT_EQ(registered.count(QStringLiteral("DUP")), 1);
    EXPECT_EQ(duplicatesRefused, 2);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from (select BID from baseinfo where sflz=0 group by BID "
                                        "having count(*) > 1) twice"))
                  .toInt(),
              0);
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from baseinfo where BID like 'I%'")).toInt(), kImported);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 2 + registered.size() + kImported);
    // Every acknowledged edit is in the history, and the address is the last one written.
    const ResultSet addressHistory = db->query(
        QStringLiteral("select new_value from changelog where tbl='baseinfo' and BID='0001' and field in ('Address', '家庭住址') order by id"));
    ASSERT_EQ(addressHistory.rowCount(), edits.size());
    ASSERT_FALSE(edits.isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("select Address from baseinfo where BID='0001'")).toString(),
              addressHistory.text(addressHistory.rowCount() - 1, QStringLiteral("new_value")));
    const changelog::ChainCheck chain = changelog::verifyChangeChain(*db);
    EXPECT_TRUE(chain.intact()) << changelog::brokenChainMessage(chain).toStdString();
}

// A writer waits for the one holding the write lock, under the program's busy
// rule, which learns who holds it; giving up is told as the archive being busy.
TEST_F(SeveralClerks, AWriterWaitsForTheLockAndKnowsWhoHoldsIt)
{
    const std::unique_ptr<Database> colleague = another();
    auto holding = std::make_unique<Transaction>(*colleague);
    insertRow(*colleague, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 1}});

    QString holderSeen;
    qint64 longestWait = 0;
    Database::setBusyWait([&](qint64 waitedMs) {
        holderSeen = Database::serverBusyHolder();
        longestWait = waitedMs;
        return waitedMs < 300;
    });
    try {
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 2}});
        ADD_FAILURE() << "a write went on while another program held the write lock";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("正被其他程序使用"))) << e.message().toStdString();
    }
    EXPECT_GE(longestWait, 300);
    EXPECT_TRUE(holderSeen.contains(colleague->serverUser().isEmpty() ? QString() : colleague->serverUser()))
        << holderSeen.toStdString();
    EXPECT_TRUE(holderSeen.contains(QSysInfo::machineHostName())) << holderSeen.toStdString();
    EXPECT_FALSE(db->inTransaction());

    // Once the colleague commits, the next write goes through at once.
    holding->commit();
    holding.reset();
    Database::setBusyWait([](qint64 waitedMs) { return waitedMs < 5000; });
    insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 2}});
    Database::setBusyWait({});
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 2);
}

// A whole-archive command runs alone: refused, naming who is connected, while
// another program is; while it runs nobody connects.
TEST_F(SeveralClerks, AWholeArchiveCommandRunsOnlyAlone)
{
    {
        const std::unique_ptr<Database> colleague = another();
        const std::function<void()> wholeArchiveCommands[] = {
            [&] { restoreServerArchive(*db, file.db(), QStringLiteral("P20270103.mdb")); },
            [&] { initialiseArchive(*db); },
            [&] { db->useServerAlone(); },
        };
        for (const auto &command : wholeArchiveCommands) {
            try {
                command();
                ADD_FAILURE() << "the archive was taken alone while another program was connected";
            } catch (const AppError &e) {
                EXPECT_TRUE(e.message().contains(QSysInfo::machineHostName())) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("请他们退出"))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 2) << "a refused command changed the archive";
    }
    // The colleague's program has ended: its lock went with its connection.
    db->useServerAlone();
    EXPECT_THROW(another(), DbError) << "a program connected while the archive was held alone";
    db->shareServer();
    EXPECT_NO_THROW(another());
}

namespace {

// Runs the event loop until `done` or the time is up; the milliseconds it took.
qint64 waitFor(const std::function<bool()> &done, int limitMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return clock.elapsed();
}

} // namespace

// A colleague's commit reaches my open list (one notification per committed
// transaction); a rollback sends nothing, and a large transaction makes the
// list read again once.
TEST_F(SeveralClerks, AColleaguesCommitReachesMyListAndARollbackSendsNothing)
{
    for (int id = 1; id <= 3; ++id)
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("DailyTitle"), QStringLiteral("记事%1").arg(id)}});
    ListModel list;
    list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
    list.open(*db, QStringLiteral("select id, DailyTitle from daily order by id"));
    list.setCurrentRow(1);
    int batches = 0;
    QObject counter;
    db->watchRowChanges(&counter, [&](const QList<RowChange> &) { ++batches; });
    QCoreApplication::processEvents();

    const std::unique_ptr<Database> colleague = another();
    insertRow(*colleague, QStringLiteral("daily"), QStringLiteral("id"),
              {{QStringLiteral("id"), 4}, {QStringLiteral("DailyTitle"), QStringLiteral("同事的记事")}});
    updateRow(*colleague, QStringLiteral("daily"), QStringLiteral("id"), 1, {{QStringLiteral("DailyTitle"), QStringLiteral("同事改过")}});
    const qint64 took = waitFor([&] { return list.rowCount() == 4 && batches == 2; });
    EXPECT_EQ(list.rowCount(), 4) << "the colleague's new row did not appear";
    EXPECT_EQ(batches, 2) << "one notification per committed transaction";
    EXPECT_EQ(list.value(0, QStringLiteral("DailyTitle")).toString(), QStringLiteral("同事改过"));
    EXPECT_EQ(list.currentRow(), 1) << "my current row stays";
    EXPECT_LT(took, 1000);

    // A rollback sends nothing.
    {
        Transaction undone(*colleague);
        insertRow(*colleague, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 5}});
    }
    waitFor([] { return false; }, 300);
    EXPECT_EQ(batches, 2);
    EXPECT_EQ(list.rowCount(), 4);

    // An import of many rows in one transaction: one notification, one reading of the list.
    {
        Transaction import(*colleague);
        for (int id = 100; id < 1100; ++id)
            insertRow(*colleague, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), id}},
                      RowHistory::ByCaller);
        import.commit();
    }
    waitFor([&] { return list.rowCount() == 1004; });
    EXPECT_EQ(list.rowCount(), 1004);
    EXPECT_EQ(batches, 3);

    // My own commit is told once, as it commits, not again by the server.
    insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 2000}});
    waitFor([] { return false; }, 300);
    EXPECT_EQ(batches, 4);
}

// The server restarted while my list was open: what a colleague committed
// meanwhile was heard by nobody, so once my program is connected again every
// list reads again, and the window is told.
TEST_F(SeveralClerks, AfterTheServerCameBackMyListsReadAgainAndTheWindowIsTold)
{
    insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 1}});
    ListModel list;
    list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
    list.open(*db, QStringLiteral("select id, DailyTitle from daily order by id"));
    QObject watcher;
    db->watchRowChanges(&watcher, [](const QList<RowChange> &) {});
    int told = 0;
    Database::setReconnectedNotice([&] { ++told; });
    server.stopAtOnce();
    ASSERT_TRUE(server.startAgain()) << server.failure().toStdString();
    {
        const std::unique_ptr<Database> colleague = another();
        insertRow(*colleague, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 2}});
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 2) << "read on a new connection";
    waitFor([&] { return list.rowCount() == 2 && told == 1; });
    Database::setReconnectedNotice({});
    EXPECT_EQ(list.rowCount(), 2) << "the colleague's row, committed while nobody listened";
    EXPECT_EQ(told, 1);
}

// A connection lost in the middle of a save: the save is told as not made,
// nothing of it is on the server, and the next one works on a new connection.
TEST_F(SeveralClerks, AServerProcessKilledMidSaveLosesTheWholeSaveAndTheNextWorks)
{
    const std::unique_ptr<Database> administrator = another();
    bool told = false;
    try {
        Transaction save(*db);
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 1}});
        const QVariant mine = db->scalar(QStringLiteral("select pg_backend_pid()"));
        administrator->scalar(QStringLiteral("select pg_terminate_backend(?::int, 5000)"), {mine});
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 2}});
        save.commit();
    } catch (const DbError &e) {
        told = true;
        EXPECT_TRUE(e.message().contains(QStringLiteral("数据库服务器"))) << e.message().toStdString();
    }
    EXPECT_TRUE(told) << "a save on a lost connection was told as made";
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 0) << "half a save is on the server";
    insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 3}});
    EXPECT_EQ(administrator->scalar(QStringLiteral("select count(*) from daily")).toInt(), 1);
    EXPECT_TRUE(changelog::verifyChangeChain(*db).intact());
}

// Whether a commit whose answer was lost was made is asked of the server
// once it can be reached; until then nobody says it was saved.
TEST_F(SeveralClerks, ACommitsFateIsAskedOfTheServerOnceItIsBack)
{
    insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 1}});
    // The commit was made; then the connection went before anything else was said.
    const std::unique_ptr<Database> administrator = another();
    administrator->scalar(QStringLiteral("select pg_terminate_backend(?::int, 5000)"), {db->scalar(QStringLiteral("select pg_backend_pid()"))});
    waitFor([&] { return false; }, 100);
    EXPECT_EQ(db->commitFateAfterLostConnection(), Database::CommitFate::Committed);
    // A read after the loss is read on a new connection.
    administrator->scalar(QStringLiteral("select pg_terminate_backend(?::int, 5000)"), {db->scalar(QStringLiteral("select pg_backend_pid()"))});
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 1);

    // The server stops at once in the middle of a save: it cannot say, so the save is not told as made.
    bool told = false;
    try {
        Transaction save(*db);
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 2}});
        server.stopAtOnce();
        save.commit();
    } catch (const DbError &e) {
        told = true;
        EXPECT_TRUE(e.message().contains(QStringLiteral("无法确认"))) << e.message().toUtf8().constData();
    }
    EXPECT_TRUE(told);
    ASSERT_TRUE(server.startAgain()) << server.failure().toStdString();
    // Back again: the program connects anew, and the unconfirmed save is not there.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 1);
    insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 3}});
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 2);
}

// Between operators' own roles (not the database owner) the waiting one still
// learns who writes and since when: the server shows every program's name to
// every role, and a writing program's name carries the start of its write.
TEST(SeveralOperators, TheWaitingOperatorLearnsWhichColleagueWrites)
{
    if (!PgServer::available())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    PgServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    {
        const std::unique_ptr<Database> owner = Database::openServer(server.connectionString());
        initialiseServerArchive(*owner);
        // A second operator's role, as the server's administrator makes one.
        owner->execScript(QStringLiteral("CREATE ROLE \"张三\" LOGIN PASSWORD 'zhang'; "
                                         "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"张三\""));
    }
    const QString operatorRole = serverRoleOf(QStringLiteral("张三"));
    const std::unique_ptr<Database> writing = Database::openServer(server.connectionString(), operatorRole, QStringLiteral("zhang"));
    const std::unique_ptr<Database> waiting =
        Database::openServer(server.connectionString(), serverRoleOf(QStringLiteral("管理员")), QStringLiteral("888"));
    Transaction holding(*writing);
    insertRow(*writing, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 1}});
    QThread::msleep(1100); // a write that has gone on for a while
    QString holder;
    Database::setBusyWait([&](qint64 waitedMs) {
        holder = Database::serverBusyHolder();
        return waitedMs < 250;
    });
    EXPECT_THROW(insertRow(*waiting, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 2}}), DbError);
    Database::setBusyWait({});
    // Who, from where, and for how long by the server's clock.
    const QRegularExpression described(QStringLiteral("^操作员“%1”（%2，已写入 [1-9][0-9]* 秒）$")
                                           .arg(operatorRole, QRegularExpression::escape(QSysInfo::machineHostName())));
    EXPECT_TRUE(described.match(holder).hasMatch()) << holder.toStdString();
}
