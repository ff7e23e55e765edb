// qinghe-cli on an archive on a PostgreSQL server: set up, uploaded, and
// answering every reading subcommand as the same archive in a file does.
#include "cli/CliRunner.h"
#include "support/ImportBooks.h"
#include "support/PdfText.h"
#include "support/PgServer.h"
#include "support/TempArchive.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "cli/CliCommands.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/RowWrites.h"
#include "maintenance/Maintenance.h"
#include "maintenance/ServerArchive.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// Fixture for the server tests. GoogleTest builds a new object for each test, so an archive
// uploaded or initialised by one test is not there in the next. The tests run the command line
// through run() and then check the result over direct Database connections.
class CliServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can
        // use the server without checking again that it is there.
        if (!PgServer::available())
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        fillCliArchive(archive);
        // There is no where clause, so every employee gets the same birth date. The age statistics
        // of file and server then rest on one known value.
        archive.db().exec(QStringLiteral("update baseinfo set BirthDate='1990-01-05'"));
    }

    // Runs one subcommand in the archive's directory. Prompts are answered from stdinText, one
    // line for each answer, so a password has to be passed with its newline.
    CliRun run(const QStringList &args, const QString &stdinText = QString())
    {
        return runCliIn(archive.dir(), args, stdinText);
    }

    // The address with its user in it, which makes the connection the owner's. The tests use it
    // for the server subcommands and for looking at the tables directly. clerkUri() cuts the user
    // out: "host=h user=u dbname=d" becomes "host=h  dbname=d", and the role then comes from the
    // operator who logs in.
    QString uri() const { return server.connectionString(); }
    // The connection as a clerk's program makes it: the server's address, no user of its own.
    QString clerkUri() const { return QString(uri()).remove(QRegularExpression(QStringLiteral("user=\\S+"))); }

    // Declared before the archive, so it is constructed first and destroyed last.
    PgServer server;
    TempArchive archive;
};

} // namespace

// Uploads the file archive once, then runs each subcommand twice with the same arguments except
// for --db or --server, and compares what the two runs give. The order matters: the import changes
// both archives, so it comes after the comparisons of readings, workbooks and printouts.
TEST_F(CliServerTest, AnUploadedArchiveAnswersAsTheFileDoes)
{
    // Added before the upload so that file and server both hold it. The export with --table ldht
    // below then has a row to write.
    archive.db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate) values (1, '0001', '2024-01-01', '2026-12-31')"));
    const CliRun upload = run({QStringLiteral("server"), QStringLiteral("upload"), archive.db().path(),
                               QStringLiteral("--server"), uri()});
    ASSERT_EQ(upload.status, 0) << upload.err.toStdString();
    // The upload succeeds although an operator has no password yet, and only reports that this
    // operator cannot log in. The guest login at the end of the test relies on the same state.
    EXPECT_TRUE(upload.out.contains(QStringLiteral("操作员“访客”：还没有口令，不能登录"))) << upload.out.toStdString();
    // The same command a second time: the first upload has filled the server, so this one ends
    // with status 1.
    EXPECT_EQ(run({QStringLiteral("server"), QStringLiteral("upload"), archive.db().path(), QStringLiteral("--server"), uri()}).status,
              1)
        << "a server archive that is not empty is refused";

    // The newline ends the answer to the password prompt. The same text serves both the file and
    // the server runs.
    const QString password = initialAdministratorPassword() + QLatin1Char('\n');
    const QList<QStringList> readings = {
        {QStringLiteral("stats"), QStringLiteral("0")},
        {QStringLiteral("stats"), QStringLiteral("Department")},
        {QStringLiteral("stats"), QStringLiteral("age")},
        {QStringLiteral("history")},
        {QStringLiteral("reminders"), QStringLiteral("--days"), QStringLiteral("400")},
        {QStringLiteral("check")},
    };
    for (const QStringList &reading : readings) {
        const QStringList asAdministrator{QStringLiteral("--operator"), administratorName()};
        const CliRun onFile = run(reading + asAdministrator + QStringList{QStringLiteral("--db"), archive.db().path()}, password);
        const CliRun onServer = run(reading + asAdministrator + QStringList{QStringLiteral("--server"), clerkUri()}, password);
        // The statuses are compared with each other and not with 0, because what counts here is
        // that the server run ends as the file run does.
        EXPECT_EQ(onServer.status, onFile.status) << reading.join(QLatin1Char(' ')).toStdString() << ": " << onServer.err.toStdString();
        EXPECT_EQ(onServer.out, onFile.out) << reading.join(QLatin1Char(' ')).toStdString();
    }

    // The written outputs: a workbook of the employees and of a side record, read back by another reader.
    const auto dumped = [](const QString &workbook) {
        // The workbook is turned into text by a separate Python script, so the comparison does not
        // depend on the program's own reading of xlsx. The wait is at most 60 seconds, and only
        // standard output is returned.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), workbook, QStringLiteral("full")});
        python.waitForFinished(60000);
        return QString::fromUtf8(python.readAllStandardOutput());
    };
    // The empty list exports without --table, the second list names the side table. Both passes
    // use the same two file names, so each pass has to dump its workbooks before the next one
    // writes them again.
    for (const QStringList &exporting : QList<QStringList>{{}, {QStringLiteral("--table"), QStringLiteral("ldht")}}) {
        const QString onFileBook = archive.file(QStringLiteral("file.xlsx"));
        const QString onServerBook = archive.file(QStringLiteral("server.xlsx"));
        const QStringList asAdministrator{QStringLiteral("--operator"), administratorName()};
        const CliRun fromFile = run(QStringList{QStringLiteral("export")} + exporting + asAdministrator +
                                        QStringList{QStringLiteral("--db"), archive.db().path(), onFileBook},
                                    password);
        const CliRun fromServer = run(QStringList{QStringLiteral("export")} + exporting + asAdministrator +
                                          QStringList{QStringLiteral("--server"), clerkUri(), onServerBook},
                                      password);
        // These are ASSERT because comparing the dumps means something only once both exports have
        // succeeded.
        ASSERT_EQ(fromServer.status, 0) << fromServer.err.toStdString();
        ASSERT_EQ(fromFile.status, 0) << fromFile.err.toStdString();
        EXPECT_EQ(dumped(onServerBook), dumped(onFileBook)) << exporting.join(QLatin1Char(' ')).toStdString();
    }

    // A printout of the cards of one department, read back by another reader.
    QDir(archive.dir()).mkpath(QStringLiteral("report"));
    // QFile::copy does not create directories, which is why the report folder is made first. The
    // command below names only baseinfo.rmf, without the folder.
    QFile::copy(QStringLiteral(QH_APP_DIR "/report/baseinfo.rmf"), archive.file(QStringLiteral("report/baseinfo.rmf")));
    const QString fileCards = archive.file(QStringLiteral("file.pdf"));
    const QString serverCards = archive.file(QStringLiteral("server.pdf"));
    const QStringList cards{QStringLiteral("report"), QStringLiteral("--operator"), administratorName(), QStringLiteral("--dept"),
                            QStringLiteral("技术部"), QStringLiteral("baseinfo.rmf")};
    const CliRun fileReport = run(cards + QStringList{QStringLiteral("--db"), archive.db().path(), fileCards}, password);
    const CliRun serverReport = run(cards + QStringList{QStringLiteral("--server"), clerkUri(), serverCards}, password);
    ASSERT_EQ(fileReport.status, 0) << fileReport.err.toStdString();
    ASSERT_EQ(serverReport.status, 0) << serverReport.err.toStdString();
    EXPECT_EQ(serverReport.out, fileReport.out);
    // The extracted text is compared, not the bytes of the two PDF files, so differences outside
    // the text do not matter.
    EXPECT_EQ(pdfText(serverCards, false), pdfText(fileCards, false));

    // An import registers the same employees, and says the same, on both.
    const QString book = writeImportBook(archive.file(QStringLiteral("新员工.xlsx")),
                                         {{{QStringLiteral("编号"), QStringLiteral("0101")}, {QStringLiteral("姓名"), QStringLiteral("新员工甲")}},
                                          {{QStringLiteral("编号"), QStringLiteral("0102")}, {QStringLiteral("姓名"), QStringLiteral("新员工乙")}}});
    const QStringList importing{QStringLiteral("import"), QStringLiteral("--operator"), administratorName()};
    // The same workbook goes once into each archive. Neither run sees the employees the other has
    // registered, so both outputs should read the same.
    const CliRun fileImport = run(importing + QStringList{QStringLiteral("--db"), archive.db().path(), book}, password);
    const CliRun serverImport = run(importing + QStringList{QStringLiteral("--server"), clerkUri(), book}, password);
    ASSERT_EQ(fileImport.status, 0) << fileImport.err.toStdString();
    EXPECT_EQ(serverImport.status, 0) << serverImport.err.toStdString();
    EXPECT_EQ(serverImport.out, fileImport.out);
    // The pattern '01%' matches 0101 and 0102 but not an existing number such as 0001. The order
    // by makes row r the same employee in both results.
    const QString imported = QStringLiteral("select BID, Name, Sex, sflz from baseinfo where BID like '01%' order by BID");
    const ResultSet onFileRows = archive.db().query(imported);
    // The connection is a temporary that closes at the end of this statement. The rows are read
    // from the ResultSet afterwards.
    const ResultSet onServerRows = Database::openServer(uri())->query(imported);
    // ASSERT, because the loop below reads rows 0 and 1 by index.
    ASSERT_EQ(onServerRows.rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(onServerRows.text(r, QStringLiteral("Name")), onFileRows.text(r, QStringLiteral("Name")));

    // What compaction and the key mean on a server, instead of acting on a file.
    const QStringList onServer{QStringLiteral("--operator"), administratorName(), QStringLiteral("--server"), clerkUri()};
    // Compaction on a server counts as success with an explanation, status 0, while rekey below is
    // an error with status 1.
    const CliRun compact = run(QStringList{QStringLiteral("compact")} + onServer, password);
    EXPECT_EQ(compact.status, 0);
    EXPECT_TRUE(compact.out.startsWith(QStringLiteral("档案在数据库服务器上：服务器自己整理"))) << compact.out.toStdString();
    // Three lines of input: the login password, then the new key and its repetition. With every
    // answer supplied, the refusal must come from the server archive having no key.
    const CliRun rekey = run(QStringList{QStringLiteral("rekey")} + onServer, password + QStringLiteral("newkey12\nnewkey12\n"));
    EXPECT_EQ(rekey.status, 1);
    EXPECT_TRUE(rekey.err.contains(QStringLiteral("没有数据库密钥"))) << rekey.err.toStdString();

    // The server checks the password; an operator nobody gave one cannot come in.
    const CliRun wrong = run({QStringLiteral("stats"), QStringLiteral("0"), QStringLiteral("--operator"), administratorName(),
                              QStringLiteral("--server"), clerkUri()},
                             QStringLiteral("999\n"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("数据库服务器拒绝了登录"))) << wrong.err.toStdString();
    const CliRun guest = run({QStringLiteral("stats"), QStringLiteral("0"), QStringLiteral("--operator"), QStringLiteral("访客"),
                              QStringLiteral("--server"), clerkUri()},
                             QStringLiteral("guest\n"));
    // This is the operator the upload named as having no password. Sending one that the file
    // accepts must still fail, since the login is decided by the server's role.
    EXPECT_EQ(guest.status, 1) << "the file's password does not open the server";
}

// An archive whose history's chain is broken is told, and uploaded only when that is asked for.
TEST_F(CliServerTest, AnArchiveWithABrokenHistoryIsUploadedOnlyWhenAskedFor)
{
    // The operator is set only around the one recorded change and cleared again afterwards, so the
    // later steps do not run under this name.
    changelog::setOperator(QStringLiteral("管理员"));
    updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"),
              archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0001'")), {{QStringLiteral("Phone1"), QStringLiteral("1")}});
    changelog::setOperator({});
    // Plain SQL alters new_value of the newest entry and leaves its hash column as it was. The
    // entry no longer agrees with its hash, and that breaks the chain.
    archive.db().exec(QStringLiteral("update changelog set new_value='别的' where id=(select max(id) from changelog)"));
    const QStringList upload{QStringLiteral("server"), QStringLiteral("upload"), archive.db().path(), QStringLiteral("--server"), uri()};
    const CliRun refused = run(upload);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--accept-broken-history"))) << refused.err.toStdString();
    // The refusal has to come before any table is created. Otherwise the second attempt below
    // would meet a server that is not empty and fail for that reason.
    EXPECT_FALSE(Database::openServer(uri())->hasTable(QStringLiteral("baseinfo"))) << "nothing uploaded";
    const CliRun asked = run(upload + QStringList{QStringLiteral("--accept-broken-history")});
    EXPECT_EQ(asked.status, 0) << asked.err.toStdString();
}

// Init is run on an empty server, the password it prints is used for a login, and the tables it
// filled are compared with the template file. A second init must then be refused.
TEST_F(CliServerTest, InitGivesTheDeliveredArchiveAndTheAdministratorsInitialPassword)
{
    const CliRun init = run({QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), uri()});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains(initialAdministratorPassword())) << init.out.toStdString();
    // Logging in through clerkUri() shows that init created a working role for the administrator,
    // and not just a row in the operator table.
    const CliRun stats = run({QStringLiteral("stats"), QStringLiteral("Sex"), QStringLiteral("--operator"), administratorName(),
                              QStringLiteral("--server"), clerkUri()},
                             initialAdministratorPassword() + QLatin1Char('\n'));
    EXPECT_EQ(stats.status, 0) << stats.err.toStdString();
    const std::unique_ptr<Database> onServer = Database::openServer(uri());
    const std::unique_ptr<Database> delivered = Database::openReadOnly(TempArchive::templateFile(), TempArchive::key());
    // Only the number of rows is compared, table by table, with the template the program delivers.
    for (const char *table : {"operator", "zdsz", "fieldshow", "nation_set", "baseset"}) {
        const QString count = QStringLiteral("select count(*) from %1").arg(QLatin1String(table));
        EXPECT_EQ(onServer->scalar(count).toLongLong(), delivered->scalar(count).toLongLong()) << table;
    }
    const CliRun again = run({QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), uri()});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("已经有档案"))) << again.err.toStdString();
    // A missing --server is a mistake in the command line and gives status 2, unlike the status 1
    // of a command that was understood and refused.
    EXPECT_EQ(run({QStringLiteral("server"), QStringLiteral("init")}).status, 2);
}

// What the server itself refuses a clerk who connects with another SQL
// client and their own password: rewriting or removing history entries, and
// defining or altering tables. Appending to the history stays allowed.
TEST_F(CliServerTest, AClerksOwnSqlClientCannotRewriteTheHistoryOrTheTables)
{
    ASSERT_EQ(run({QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), uri()}).status, 0);
    // Connects directly as the administrator's role, without the program in between. What is
    // refused below is therefore refused by the server's own privileges, and even the
    // administrator counts as a clerk here.
    const std::unique_ptr<Database> clerk =
        Database::openServer(clerkUri(), serverRoleOf(administratorName()), initialAdministratorPassword());
    // The hash 'x' is made up: the server lets a role append whatever the entry says. The operator
    // column is left out and stays null, which the check at the end relies on.
    clerk->exec(QStringLiteral("insert into changelog (id, at, hash) values (999, '2027-01-03 10:00:00', 'x')"));
    const char *const refused[] = {
        "update changelog set operator='别人' where id=999",
        "delete from changelog where id=999",
        "create table mine (id integer)",
        "alter table baseinfo add column extra text",
        "drop table daily",
    };
    // Every statement must throw. One that runs is recorded by ADD_FAILURE, and the loop goes on
    // to the next.
    for (const char *sql : refused) {
        try {
            clerk->exec(QString::fromLatin1(sql));
            ADD_FAILURE() << "the server let a clerk run: " << sql;
        } catch (const DbError &e) {
            // PostgreSQL says "permission denied" for missing privileges and "must be owner" for
            // altering or dropping a table, and its messages can be translated. Requiring one of
            // these words keeps an unrelated error, such as a syntax error, from passing as a
            // refusal.
            EXPECT_TRUE(e.message().contains(QStringLiteral("权限")) || e.message().contains(QStringLiteral("owner")) ||
                        e.message().contains(QStringLiteral("permission")))
                << sql << ": " << e.message().toStdString();
        }
    }
    const std::unique_ptr<Database> owner = Database::openServer(uri());
    // Had the update gone through, the operator would no longer be empty. This looks at the row
    // itself, beyond the exception seen above.
    EXPECT_EQ(owner->scalar(QStringLiteral("select operator from changelog where id=999")).toString(), QString());
    EXPECT_FALSE(owner->hasTable(QStringLiteral("mine")));
}

// An operator the administrator adds in the program is a login role of the
// server with the password given, a member of the operators' group; changing
// the password changes the role's; removing the operator removes the role.
TEST_F(CliServerTest, AnOperatorAddedOnAServerLogsInAndOneRemovedNoLonger)
{
    // Follows one operator from being added to being removed. Each login is a new connection in
    // its own block, so it is closed before the administrator changes the permissions or removes
    // the role.
    ASSERT_EQ(run({QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), uri()}).status, 0);
    const std::unique_ptr<Database> administrator =
        Database::openServer(clerkUri(), serverRoleOf(administratorName()), initialAdministratorPassword());
    const QString name = QStringLiteral("王五");
    // The apostrophe would end a quoted SQL literal early if it were passed on as it is. The
    // checks that follow want the whole password accepted and "wang", the part before the
    // apostrophe, rejected.
    const qint64 id = addOperator(*administrator, name, QStringLiteral("wang'5"));
    EXPECT_TRUE(passwordMatches(*administrator, name, QStringLiteral("wang'5")));
    EXPECT_FALSE(passwordMatches(*administrator, name, QStringLiteral("wang")));
    {
        const std::unique_ptr<Database> wang = Database::openServer(clerkUri(), serverRoleOf(name), QStringLiteral("wang'5"));
        EXPECT_EQ(wang->scalar(QStringLiteral("select count(*) from operator where username=?"), {name}).toInt(), 1);
        EXPECT_THROW(wang->exec(QStringLiteral("delete from changelog")), DbError) << "the group's history stays append-only";
        // An operator can change their own password over their own connection, although writing
        // the operator table is refused in the next step.
        setOperatorPassword(*wang, name, QStringLiteral("新口令"));
        // Operators and permissions are the administrator's: the server refuses 王五 writing them.
        EXPECT_THROW(wang->exec(QStringLiteral("update operator set addordeloper=1 where username=?"), {name}), DbError);
        EXPECT_THROW(addOperator(*wang, QStringLiteral("赵六"), QStringLiteral("zhao")), DbError);
    }
    // Given 添加或删除操作员, 王五's role may write them, in the same step; taken back, no longer.
    const auto setManaging = [&](bool managing) {
        // The permissions are read afresh on each call. The set as it was and the set as it should
        // be are both passed on, and they differ at most in addordeloper.
        QSet<QString> granted = grantedPermissions(*administrator, name);
        const QSet<QString> shown = granted;
        if (managing)
            granted.insert(QStringLiteral("addordeloper"));
        else
            granted.remove(QStringLiteral("addordeloper"));
        storePermissions(*administrator, id, shown, granted);
    };
    setManaging(true);
    {
        // Opening this connection also proves the password change: the role now logs in with the
        // new one.
        const std::unique_ptr<Database> wang = Database::openServer(clerkUri(), serverRoleOf(name), QStringLiteral("新口令"));
        const qint64 zhao = addOperator(*wang, QStringLiteral("赵六"), QStringLiteral("zhao"));
        // Removing 赵六 again leaves the name free, so the refusal after the permission is taken
        // back cannot come from a duplicate name.
        deleteOperator(*wang, zhao);
    }
    setManaging(false);
    {
        const std::unique_ptr<Database> wang = Database::openServer(clerkUri(), serverRoleOf(name), QStringLiteral("新口令"));
        EXPECT_THROW(addOperator(*wang, QStringLiteral("赵六"), QStringLiteral("zhao")), DbError);
    }
    EXPECT_TRUE(passwordMatches(*administrator, name, QStringLiteral("新口令")));
    const std::unique_ptr<Database> owner = Database::openServer(uri());
    // pg_authid holds the stored passwords and can be read by superusers only, hence the owner's
    // connection. In the pattern the $ stands for itself and % for the rest of the verifier.
    EXPECT_TRUE(owner->scalar(QStringLiteral("select rolpassword like 'SCRAM-SHA-256$%' from pg_authid where rolname=?"),
                              {serverRoleOf(name)})
                    .toBool())
        << "the server keeps a verifier, never the password";
    EXPECT_TRUE(owner->query(QStringLiteral("select userpass from operator where id=?"), {id}).value(0, 0).isNull())
        << "no hash of a server operator's password is kept in the table";

    deleteOperator(*administrator, id);
    EXPECT_THROW(Database::openServer(clerkUri(), serverRoleOf(name), QStringLiteral("新口令")), DbError);
    // The failed login alone could have other causes, so the owner also checks that the role is
    // gone from pg_roles.
    EXPECT_EQ(owner->scalar(QStringLiteral("select count(*) from pg_roles where rolname=?"), {serverRoleOf(name)}).toInt(), 0);
}

// A clerk's program refuses a server archive of another version; the
// administrator's upgrade step brings it to the program's.
TEST_F(CliServerTest, AnOlderServerArchiveIsUpgradedOnlyByTheAdministratorsStep)
{
    const QStringList upgrade{QStringLiteral("server"), QStringLiteral("upgrade"), QStringLiteral("--server"), uri()};
    // Nothing has been set up on the server yet, and upgrade does not stand in for init: it ends
    // with status 1 and says there is no archive.
    const CliRun empty = run(upgrade);
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("还没有档案"))) << empty.err.toStdString();
    ASSERT_EQ(run({QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), uri()}).status, 0);

    // The archive as version 1 left it: no statistics index yet.
    {
        const std::unique_ptr<Database> owner = Database::openServer(uri());
        // Both changes are needed to imitate the old state. The version number is what the clerk's
        // program reports when it refuses, and the missing index shows later whether the upgrade
        // really did its work.
        owner->execScript(QStringLiteral("DROP INDEX idx_baseinfo_stats"));
        owner->exec(QStringLiteral("update schema_version set version=1"));
    }
    const QStringList stats{QStringLiteral("stats"), QStringLiteral("Sex"), QStringLiteral("--operator"), administratorName(),
                            QStringLiteral("--server"), clerkUri()};
    const QString password = initialAdministratorPassword() + QLatin1Char('\n');
    // The password is correct, so the refusal is about the version. The message must name both the
    // version found and the command that helps.
    const CliRun refused = run(stats, password);
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("第 1 版"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("server upgrade"))) << refused.err.toStdString();

    const CliRun upgraded = run(upgrade);
    ASSERT_EQ(upgraded.status, 0) << upgraded.err.toStdString();
    // The target number comes from kSchemaVersion, so the expected text follows when the program's
    // version rises. With a value of 5 it would read 从第 1 版升级到第 5 版.
    EXPECT_TRUE(upgraded.out.contains(QStringLiteral("从第 1 版升级到第 %1 版").arg(kSchemaVersion))) << upgraded.out.toStdString();
    const std::unique_ptr<Database> owner = Database::openServer(uri());
    EXPECT_EQ(owner->scalar(QStringLiteral("select count(*) from pg_indexes where indexname='idx_baseinfo_stats'")).toInt(), 1);
    EXPECT_EQ(run(stats, password).status, 0);
    // Repeating the upgrade is harmless and ends with status 0, unlike a repeated init.
    const CliRun again = run(upgrade);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("不需要升级"))) << again.out.toStdString();
}

// A file moved to a server and backed up again is the same archive; the
// backup restores into the server in one step by its owner, keeping a copy of what was there.
TEST_F(CliServerTest, ABackupOfTheServerHoldsWhatTheUploadedFileHeldAndRestoresIntoIt)
{
    ASSERT_EQ(run({QStringLiteral("server"), QStringLiteral("upload"), archive.db().path(), QStringLiteral("--server"), uri()}).status,
              0);
    const QString password = initialAdministratorPassword() + QLatin1Char('\n');
    const QStringList asAdministrator{QStringLiteral("--operator"), administratorName(), QStringLiteral("--server"), clerkUri()};
    const QString folder = archive.file(QStringLiteral("copies"));
    const CliRun backup = run(QStringList{QStringLiteral("backup"), folder} + asAdministrator, password);
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    // The first line of the backup's output is the path of the file it wrote.
    const QString file = backup.out.section(QLatin1Char('\n'), 0, 0);
    // The backup opens with the same key as the archive file it is compared with.
    const std::unique_ptr<Database> copy = Database::openReadOnly(file, TempArchive::key());
    for (const QString &table : archive.db().tableNames()) {
        // Sorting by the first column lines the rows of both files up, so they can be compared by
        // position.
        const QString all = QStringLiteral("select * from %1 order by 1").arg(Database::quoteIdentifier(table));
        const ResultSet original = archive.db().query(all);
        const ResultSet backedUp = copy->query(all);
        ASSERT_EQ(backedUp.rowCount(), original.rowCount()) << table.toStdString();
        for (int r = 0; r < original.rowCount(); ++r) {
            for (int c = 0; c < original.columnCount(); ++c) {
                const QVariant a = original.value(r, c);
                const QVariant b = backedUp.value(r, c);
                // SQLite can hold an empty string in a number column, PostgreSQL cannot. An empty
                // string that comes back as null after the way through the server is therefore
                // accepted.
                const bool emptyNumber = a.typeId() == QMetaType::QString && a.toString().isEmpty() && b.isNull();
                // Values are compared as text, so the number 5 and the text "5" count as equal.
                EXPECT_TRUE(emptyNumber || a.toString() == b.toString())
                    << table.toStdString() << "." << original.columns().at(c).toStdString() << " row " << r;
            }
        }
    }
    EXPECT_TRUE(changelog::verifyChangeChain(*copy).intact());
    // sqlite_master keeps the SQL text of each table and index, so the backup has to match the
    // file's definitions to the letter.
    const QString schema = QStringLiteral("select type, name, sql from sqlite_master order by type, name");
    const ResultSet originalSchema = archive.db().query(schema);
    const ResultSet backedUpSchema = copy->query(schema);
    ASSERT_EQ(backedUpSchema.rowCount(), originalSchema.rowCount()) << "the backup has the file's tables and indexes";
    for (int r = 0; r < originalSchema.rowCount(); ++r)
        EXPECT_EQ(backedUpSchema.text(r, QStringLiteral("sql")), originalSchema.text(r, QStringLiteral("sql")))
            << originalSchema.text(r, QStringLiteral("name")).toStdString();

    // Another clerk adds an employee; the restore takes the server back to the backup.
    {
        // This row is on the server but not in the backup. It should be gone after the restore and
        // still be found in the copy kept before it.
        const std::unique_ptr<Database> onServer = Database::openServer(uri());
        onServer->exec(QStringLiteral("insert into baseinfo (id, BID, Name, sflz) values (99, '0099', '后来的', 0)"));
    }
    // The restore replaces the history: an operator, even the administrator, is sent to the owner.
    const CliRun refused = run(QStringList{QStringLiteral("restore"), file} + asAdministrator, password);
    EXPECT_EQ(refused.status, 1);
    // The whole message is compared, so the refusal is the intended one and not a failed login
    // that also gives status 1.
    EXPECT_EQ(refused.err.trimmed(), serverRestoreMeaning());
    const CliRun restore = run({QStringLiteral("server"), QStringLiteral("restore"), file, QStringLiteral("--server"), uri()});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    const std::unique_ptr<Database> onServer = Database::openServer(uri());
    EXPECT_EQ(onServer->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(),
              archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt());
    // The restore adds its own entry after the history it brought back, and the chain must hold
    // with that entry included.
    EXPECT_EQ(onServer->scalar(QStringLiteral("select command from changelog order by id desc limit 1")).toString(),
              QStringLiteral("数据恢复"));
    EXPECT_TRUE(changelog::verifyChangeChain(*onServer).intact());
    // Takes everything after the marker, so "…另存为：/tmp/a.db" followed by a newline gives
    // "/tmp/a.db".
    const QString safety = restore.out.section(QStringLiteral("另存为："), 1).trimmed();
    const std::unique_ptr<Database> before = Database::openReadOnly(safety, TempArchive::key());
    EXPECT_EQ(before->scalar(QStringLiteral("select count(*) from baseinfo where BID='0099'")).toInt(), 1)
        << "the copy kept before the restore holds what the server held";
    // The administrator's password stayed what it was.
    EXPECT_EQ(run(QStringList{QStringLiteral("stats"), QStringLiteral("0")} + asAdministrator, password).status, 0);
}
