// The data layer on an archive on a PostgreSQL server: the same statements,
// writes, transactions and lists as on a file, on a throw-away server that
// holds a copy of the delivered archive.
#include "support/PgServer.h"
#include "support/ServerArchiveTest.h"
#include "support/TempArchive.h"

#include "data/ArchiveTransfer.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::PgServer;
using qh::test::TempArchive;

namespace {

// The data layer's tests on a server archive.
class ServerArchive : public qh::test::ServerArchiveTest {};

} // namespace

TEST_F(ServerArchive, TheCopyHoldsEveryRowWithTheFilesTypes)
{
    for (const QString &table : file.db().tableNames()) {
        const QString count = QStringLiteral("select count(*) from %1").arg(Database::quoteIdentifier(table));
        EXPECT_EQ(db->scalar(count).toLongLong(), file.db().scalar(count).toLongLong()) << table.toStdString();
    }
    const ResultSet people = db->query(QStringLiteral("select id, BID, Name, gl, photo from baseinfo order by id"));
    ASSERT_EQ(people.rowCount(), 2);
    EXPECT_EQ(people.value(0, QStringLiteral("id")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(people.text(1, QStringLiteral("name")), QStringLiteral("李四")) << "columns are found in any case";
    EXPECT_TRUE(people.value(1, QStringLiteral("gl")).isNull()) << "an empty number became no number";
    EXPECT_EQ(db->columnNames(QStringLiteral("baseinfo")).size(), file.db().columnNames(QStringLiteral("baseinfo")).size());
    EXPECT_TRUE(db->hasTable(QStringLiteral("BaseInfo")));
    EXPECT_EQ(db->checkedColumn(QStringLiteral("baseinfo"), QStringLiteral("BID")), QStringLiteral("bid"));
    EXPECT_TRUE(changelog::verifyChangeChain(*db).intact()) << "the history's chain checks on the server";
}

TEST_F(ServerArchive, ValuesGoInAndComeOutAsOnAFile)
{
    const QByteArray photo("\x00\xff\x10 bytes \\x00", 14);
    const qint64 id = 1;
    updateRow(*db, QStringLiteral("baseinfo"), QStringLiteral("id"), id,
              {{QStringLiteral("photo"), photo}, {QStringLiteral("gl"), 12}, {QStringLiteral("Interest"), QVariant()},
               {QStringLiteral("Email"), QStringLiteral("")}, {QStringLiteral("Name"), QStringLiteral("张三丰")}});
    const ResultSet row = db->query(QStringLiteral("select photo, gl, Interest, Email, Name from baseinfo where id=?"), {id});
    EXPECT_EQ(row.value(0, 0).toByteArray(), photo);
    EXPECT_EQ(row.integer(0, QStringLiteral("gl")), 12);
    EXPECT_TRUE(row.value(0, QStringLiteral("Interest")).isNull());
    EXPECT_FALSE(row.value(0, QStringLiteral("Email")).isNull()) << "an empty text is no null";
    EXPECT_EQ(row.text(0, QStringLiteral("Name")), QStringLiteral("张三丰"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from baseinfo where Name like ?"), {QStringLiteral("张%")}).toInt(), 1);
}

TEST_F(ServerArchive, RowWritesRecordTheirHistoryAndRefuseWhatIsGoneOrChanged)
{
    const QVariant key = insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"),
                                   {{QStringLiteral("id"), db->nextId(QStringLiteral("daily"))},
                                    {QStringLiteral("DailyTitle"), QStringLiteral("服务器上的记事")}});
    EXPECT_EQ(key.toLongLong(), 1);
    EXPECT_THROW(deleteRow(*db, QStringLiteral("daily"), QStringLiteral("id"), 99), DbError);
    try {
        updateRow(*db, QStringLiteral("daily"), QStringLiteral("id"), 99, {{QStringLiteral("DailyTitle"), QStringLiteral("x")}});
        ADD_FAILURE() << "a row that is gone changed";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("已不存在"))) << e.message().toStdString();
    }
    // Another clerk's program changes the title between showing and saving.
    const Record read{{QStringLiteral("DailyTitle"), QStringLiteral("服务器上的记事")}};
    another()->exec(QStringLiteral("update daily set DailyTitle='另一位的修改' where id=1"));
    EXPECT_THROW(saveChangedFields(*db, QStringLiteral("daily"), QStringLiteral("id"), 1, read, read,
                                   {{QStringLiteral("DailyTitle"), QStringLiteral("我的修改")}}),
                 StaleRowError);
    EXPECT_EQ(db->scalar(QStringLiteral("select DailyTitle from daily where id=1")).toString(), QStringLiteral("另一位的修改"));
    EXPECT_GE(db->scalar(QStringLiteral("select count(*) from changelog where tbl='daily'")).toInt(), 1);
    EXPECT_TRUE(changelog::verifyChangeChain(*db).intact());
}

TEST_F(ServerArchive, ARolledBackStepTakesItsRowsAndNotesAndTheTransactionGoesOn)
{
    QList<RowChange> heard;
    QObject owner;
    db->watchRowChanges(&owner, [&](const QList<RowChange> &changes) { heard << changes; });
    {
        Transaction outer(*db);
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 10}});
        try {
            Transaction step(*db);
            insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 11}});
            db->exec(QStringLiteral("insert into daily (id) values (10)")); // the key is taken: the step fails
            step.commit();
        } catch (const DbError &) {
        }
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 12}});
        outer.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 2);
    QList<qint64> keys;
    for (const RowChange &change : std::as_const(heard))
        keys << change.key.toLongLong();
    EXPECT_EQ(keys, (QList<qint64>{10, 12}));
    EXPECT_FALSE(db->inTransaction());
}

// Savepoints, inserts with their keys and the history travel without waiting
// for the server's answer, with the next statement that waits: a failure
// among them is still told, and nothing of its transaction is kept.
TEST_F(ServerArchive, AWriteNotWaitedForStillTellsItsFailureAndKeepsNothing)
{
    const auto addDaily = [&](int id, RowHistory history) {
        insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("DailyTitle"), QStringLiteral("记事%1").arg(id)}}, history);
    };
    {
        // With its history the step waits for the chain's head: the step itself fails and is undone.
        Transaction outer(*db);
        addDaily(20, RowHistory::Recorded);
        EXPECT_THROW(addDaily(20, RowHistory::Recorded), DbError);
        addDaily(21, RowHistory::Recorded);
        outer.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily where id in (20, 21)")).toInt(), 2);

    // Without history nothing waits inside the step: the commit tells the failure.
    bool told = false;
    try {
        Transaction outer(*db);
        addDaily(30, RowHistory::ByCaller);
        addDaily(20, RowHistory::ByCaller); // the key is taken
        outer.commit();
    } catch (const DbError &e) {
        told = true;
        EXPECT_TRUE(e.message().contains(QStringLiteral("daily"))) << e.message().toStdString();
    }
    EXPECT_TRUE(told) << "a failed insert was reported as saved";
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily where id=30")).toInt(), 0) << "half a transaction was kept";
    EXPECT_TRUE(changelog::verifyChangeChain(*db).intact());
    // The connection goes on as before.
    addDaily(31, RowHistory::Recorded);
    EXPECT_EQ(db->scalar(QStringLiteral("select DailyTitle from daily where id=31")).toString(), QStringLiteral("记事31"));
}

// A statement run again is prepared on the server; a table that changes
// shape, or a preparation lost with a failed transaction, is prepared anew.
TEST_F(ServerArchive, StatementsPreparedOnTheServerFollowTheTablesAndFailedTransactions)
{
    const QString everything = QStringLiteral("select * from daily where id=?");
    insertRow(*db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), 1}});
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(db->query(everything, {1}).rowCount(), 1);
    const int columns = db->query(everything, {1}).columnCount();
    db->exec(QStringLiteral("alter table daily add column remark text"));
    const ResultSet widened = db->query(everything, {1});
    EXPECT_EQ(widened.columnCount(), columns + 1);
    EXPECT_TRUE(widened.hasColumn(QStringLiteral("remark")));

    // The second run of a statement (its preparation) inside a transaction that already failed.
    const QString titles = QStringLiteral("select DailyTitle from daily where id > ?");
    EXPECT_EQ(db->query(titles, {0}).rowCount(), 1);
    {
        Transaction failing(*db);
        EXPECT_THROW(db->exec(QStringLiteral("insert into daily (id) values (1)")), DbError);
        EXPECT_THROW(db->query(titles, {0}), DbError);
    }
    EXPECT_EQ(db->query(titles, {0}).rowCount(), 1) << "a preparation lost with its transaction was not made again";
    EXPECT_EQ(db->query(titles, {0}).rowCount(), 1);
}

TEST_F(ServerArchive, AListStillFillingIsReadToItsEndBeforeAnotherStatementRuns)
{
    db->exec(QStringLiteral("insert into daily (id, DailyTitle) select g, 'note ' || g from generate_series(1, 20000) g"));
    ListModel list;
    list.setFillsInSlices(true);
    list.open(*db, QStringLiteral("select id, DailyTitle from daily order by id"));
    ASSERT_TRUE(list.isFilling());
    // A write and a read on the same connection while the list fills.
    db->exec(QStringLiteral("update daily set DailyTitle='first' where id=1"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from daily")).toInt(), 20000);
    list.completeFill();
    EXPECT_EQ(list.rowCount(), 20000) << "no row of the list was dropped";

    // A statement read halfway while another runs keeps the rest for itself.
    Statement outer(*db, QStringLiteral("select id from daily order by id"));
    int read = 0;
    while (outer.step()) {
        if (++read == 10) {
            EXPECT_EQ(db->scalar(QStringLiteral("select max(id) from daily")).toInt(), 20000);
        }
    }
    EXPECT_EQ(read, 20000);
}

TEST(ServerConnection, FailuresAreToldInTheOperatorsWords)
{
    if (!PgServer::available())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    QTemporaryDir empty;
    try {
        Database::openServer(QStringLiteral("host=%1 port=5432 dbname=postgres connect_timeout=2").arg(empty.path()));
        ADD_FAILURE() << "a server that is not there answered";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法连接数据库服务器"))) << e.message().toStdString();
    }
    PgServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    bool ok = false;
    server.psql(QStringLiteral("postgres"), QStringLiteral("create role clerk login password 'clerk-secret'; create table secret (v text);"), &ok);
    ASSERT_TRUE(ok);
    const QString asClerk = server.connectionString().replace(QRegularExpression(QStringLiteral("user=\\S+")),
                                                               QStringLiteral("user=clerk"));
    const std::unique_ptr<Database> clerk = Database::openServer(asClerk, {}, QStringLiteral("clerk-secret"));
    try {
        Database::openServer(asClerk, {}, QStringLiteral("wrong"));
        ADD_FAILURE() << "a wrong password was let in";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库服务器拒绝了登录"))) << e.message().toStdString();
    }
    try {
        clerk->query(QStringLiteral("select v from secret"));
        ADD_FAILURE() << "the server let a clerk read what he may not";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库服务器拒绝了这个操作：您没有这个权限。"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("secret"))) << "the server's own text follows";
    }
    try {
        Database::openServer(server.connectionString(QStringLiteral("nothere")));
        ADD_FAILURE();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库服务器上没有这个档案或这个用户"))) << e.message().toStdString();
    }
    EXPECT_THROW(clerk->backupTo(QStringLiteral("/tmp/never.mdb")), DbError) << "a file operation on a server archive";
}

// Scanned documents on a server: their bytes in rows of a table of parts,
// a chunk each; moved there with the archive and back into a backup file.
TEST_F(ServerArchive, ADocumentsBytesTravelInChunksAndComeBackWhole)
{
    QByteArray scan(int(Database::kBlobChunkBytes * 2 + 777), Qt::Uninitialized);
    for (int i = 0; i < scan.size(); ++i)
        scan[i] = char((i * 31) % 251);
    // A document written on the server a chunk at a time.
    Transaction write(*db);
    const qint64 id = insertRowReservingBlob(*db, QStringLiteral("fujian"), QStringLiteral("ID"),
                                             {{QStringLiteral("PID"), 1}, {QStringLiteral("FileSize"), scan.size()}},
                                             QStringLiteral("Content"), scan.size(), RowHistory::Recorded)
                          .toLongLong();
    QBuffer source(&scan);
    source.open(QIODevice::ReadOnly);
    std::vector<qint64> reported;
    db->writeBlob(QStringLiteral("fujian"), QStringLiteral("Content"), id, source, scan.size(),
                  [&](qint64 done) { reported.push_back(done); });
    write.commit();
    EXPECT_EQ(reported.size(), 3u);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from fujian_part where id=?"), {id}).toInt(), 3);
    QByteArray back;
    QBuffer sink(&back);
    sink.open(QIODevice::WriteOnly);
    EXPECT_EQ(db->readBlob(QStringLiteral("fujian"), QStringLiteral("Content"), id, sink), scan.size());
    EXPECT_EQ(back, scan);

    // Back into a file (as a backup takes it): the file's own cell holds the bytes.
    TempArchive copy;
    for (const QString &table : copy.db().tableNames())
        copy.db().exec(QStringLiteral("delete from %1").arg(Database::quoteIdentifier(table)));
    copyArchiveRows(*db, copy.db());
    QByteArray inFile;
    QBuffer fileSink(&inFile);
    fileSink.open(QIODevice::WriteOnly);
    copy.db().readBlob(QStringLiteral("fujian"), QStringLiteral("Content"), id, fileSink);
    EXPECT_EQ(inFile, scan);

    // Removing the document takes its parts with it.
    deleteRow(*db, QStringLiteral("fujian"), QStringLiteral("ID"), id);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from fujian_part")).toInt(), 0);
}

// An office's server reached from another machine: TLS verified against the
// office's own certificate authority is taken; a certificate of another
// authority and a plain connection are refused, in the operator's words.
TEST(ServerConnection, OnlyAVerifiedTlsConnectionIsTakenFromTheNetwork)
{
    if (!PgServer::available())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    PgServer server(PgServer::Reach::TlsOnLoopback);
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();

    const std::unique_ptr<Database> verified =
        Database::openServer(server.tcpConnectionString(QStringLiteral("verify-full"), server.authorityFile()));
    EXPECT_TRUE(verified->scalar(QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")).toBool());

    struct Refused {
        const char *what;
        QString connection;
        const char *serverSays;
    };
    const Refused refused[] = {
        {"a certificate of another authority", server.tcpConnectionString(QStringLiteral("verify-full"), server.otherAuthorityFile()),
         "certificate verify failed"},
        {"plain TCP", server.tcpConnectionString(QStringLiteral("disable")), "no encryption"},
    };
    for (const Refused &c : refused) {
        try {
            Database::openServer(c.connection);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("数据库服务器"))) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.serverSays))) << c.what << ": " << e.message().toStdString();
        }
    }
}
