// What the server lets an operator's own login do: the tables of their
// permissions and no more, tried both with psql and through the program's rules.

#include "support/PgServer.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "app/StartupReminders.h"
#include "changes/ChangeRules.h"
#include "codes/CodeTables.h"
#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "maintenance/Maintenance.h"
#include "maintenance/ServerArchive.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/PersonnelRemoval.h"
#include "records/RecordRules.h"

#include "data/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// One statement for psql, written as UTF-8 text, and whether the server is expected to run it.
// With allowed false, expectPsql also demands that the refusal be one of rights.
struct Attempt {
    const char *sql;
    bool allowed;
};

// Each test gets a fresh fixture, so its own server and its own seed rows. The owner's connection
// seeds and checks data, the administrator's creates operators and sets their ticks, and the
// statements under test run under an operator's login.
class ServerRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a fatal assertion here ends SetUp, and the test body is then not run, so the
        // tests may use both connections without checking them.
        if (!PgServer::available())
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        owner = Database::openServer(server.connectionString());
        initialiseServerArchive(*owner);
        // The tests count on these rows: two people with sflz 0, and one contract and one gongzi
        // row for 0001 only. ID 1 is therefore taken in both tables, which is why later inserts
        // use ids such as 900.
        owner->exec(QStringLiteral("insert into baseinfo (id, BID, Name, sflz, Department, Nation) values "
                                   "(1, '0001', '张三', 0, '一科', '汉族'), (2, '0002', '李四', 0, '二科', '汉族')"));
        owner->exec(QStringLiteral("insert into ldht (ID, BID, EndDate) values (1, '0001', '2027-01-10')"));
        owner->exec(QStringLiteral("insert into gongzi (ID, BID) values (1, '0001')"));
        administrator = Database::openServer(clerkUri(), serverRoleOf(administratorName()), initialAdministratorPassword());
    }

    QString clerkUri() const
    {
        // Drops the owner's user so that another login can be named: "host=h user=u port=5"
        // becomes "host=h  port=5". The pattern ends at the first blank, so the user name in the
        // connection string must not contain one.
        return QString(server.connectionString()).remove(QRegularExpression(QStringLiteral("user=\\S+")));
    }

    // A new operator whose ticks are exactly these.
    qint64 addClerk(const QString &name, const QStringList &permissions)
    {
        const qint64 id = addOperator(*administrator, name, kPassword);
        setTicks(id, permissions);
        return id;
    }

    void setTicks(qint64 id, const QStringList &permissions)
    {
        // storePermissions takes both the ticks held now and the ticks wanted. The held ones are
        // read from the database on each call, so a second call for the same operator starts from
        // what the first one stored.
        const QString name = administrator->scalar(QStringLiteral("select username from operator where id=?"), {id}).toString();
        storePermissions(*administrator, id, grantedPermissions(*administrator, name),
                         QSet<QString>(permissions.begin(), permissions.end()));
    }

    std::unique_ptr<Database> connectAs(const QString &name)
    {
        // The login is the server role derived from the operator's name, not the name itself. One
        // password serves every operator made by addClerk.
        return Database::openServer(clerkUri(), serverRoleOf(name), kPassword);
    }

    // A statement run by psql under the operator's own login; true when the server ran it.
    bool psqlRuns(const QString &name, const QString &sql, QString *output = nullptr)
    {
        QProcess psql;
        // psql writes its errors to standard error. Merging the channels puts them into the
        // output, where expectPsql looks for the reason of a refusal.
        psql.setProcessChannelMode(QProcess::MergedChannels);
        const QString login = clerkUri() + QStringLiteral(" user='%1' password='%2'").arg(serverRoleOf(name), kPassword);
        // -X keeps a personal psqlrc from changing the outcome, and -d takes the whole connection
        // string, user and password included. The statement goes in as a single argument with no
        // shell between, so its quotes need no escaping.
        psql.start(QStringLiteral("/usr/bin/psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), login,
                                                     QStringLiteral("-c"), sql});
        // False after 60 seconds, and also when psql could not be started. Both count as "did not
        // run", and the output is still handed back for the failure message.
        const bool finished = psql.waitForFinished(60000);
        if (output)
            *output = QString::fromUtf8(psql.readAll());
        // The exit code means something only after a normal exit, so the exit status is tested
        // before it.
        return finished && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
    }

    // Each statement run by psql as the operator: run or refused for want of rights.
    void expectPsql(const QString &name, std::initializer_list<Attempt> attempts)
    {
        for (const Attempt &attempt : attempts) {
            QString output;
            const bool ran = psqlRuns(name, QString::fromUtf8(attempt.sql), &output);
            EXPECT_EQ(ran, attempt.allowed) << attempt.sql << "\n" << output.toStdString();
            // A misspelt column or a missing table would also make psql fail, so a refusal counts
            // only with one of these two texts. They are the English messages, which the server
            // must therefore be using; "must be owner" is the answer to statements such as alter
            // table.
            if (!attempt.allowed && !ran) {
                EXPECT_TRUE(output.contains(QLatin1String("permission denied")) || output.contains(QLatin1String("must be owner")))
                    << attempt.sql << ": " << output.toStdString();
            }
        }
    }

    const QString kPassword = QStringLiteral("clerk-5");
    PgServer server;
    std::unique_ptr<Database> owner;
    std::unique_ptr<Database> administrator;
};

} // namespace

// A clerk who may browse and add contracts, connecting with psql and their own
// password: the contracts may be read and added to, nothing more; the
// reminders' dates and the personnel rows are everyone's; the history is
// appended to and never rewritten; ticks given or taken change it at once.
TEST_F(ServerRightsTest, AClerksOwnLoginReachesTheTablesOfTheirPermissionsAndNoMore)
{
    const QString wang = QStringLiteral("王五");
    const qint64 id = addClerk(wang, {QStringLiteral("hetong"), QStringLiteral("hetong_add")});
    const auto attempt = [&](std::initializer_list<Attempt> attempts) { expectPsql(wang, attempts); };
    // The attempts run in this order, each in a psql session of its own, so an accepted insert is
    // there for the statements after it: contract 900 and history row 9999 are added first and
    // then named by the refused updates and deletes. Rights differ by column too: three columns of
    // qingjia can be read while select * is refused, and operator can be read without userpass.
    attempt({
        {"select * from ldht", true},
        {"insert into ldht (ID, BID) values (900, '0002')", true},
        {"update ldht set BID='0001' where ID=900", false},
        {"delete from ldht where ID=900", false},
        {"select * from gongzi", false},
        {"select count(*) from gongzi", false},
        {"select BID, Xjrq, zt from qingjia", true}, // what the start-up reminders count
        {"select * from qingjia", false},
        {"select * from baseinfo", true},
        {"update baseinfo set Name='改名' where id=1", false},
        {"insert into baseinfo (id, BID, Name, sflz) values (3, '0003', '新人', 0)", false},
        {"delete from baseinfo", false},
        {"select username, hetong from operator", true},
        {"select userpass from operator", false},
        {"update operator set gongzi=1 where username='王五'", false},
        {"select id, hash, tbl, rowkey, operator, at from changelog", true},
        {"select old_value, new_value from changelog", false},
        {"insert into changelog (id, at, hash) values (9999, '2027-01-03 10:00:00', 'x')", true},
        {"update changelog set operator='别人' where id=9999", false},
        {"delete from changelog where id=9999", false},
        {"truncate changelog", false},
        {"insert into nation_set (id, nation) values (900, '新')", false},
        {"update baseset set Title='别的单位'", false},
        {"create table mine (id integer)", false},
        {"alter table baseinfo add column extra text", false},
    });
    // The owner's function only ever gives a role what its operator's ticks give.
    QString output;
    // The operator may call the function for their own role. The call must succeed and yet add
    // nothing, which the gongzi attempt after both calls confirms.
    EXPECT_TRUE(psqlRuns(wang, QStringLiteral("select qinghe_rights.match_operator('%1')").arg(serverRoleOf(wang)), &output))
        << output.toStdString();
    EXPECT_FALSE(psqlRuns(wang, QStringLiteral("select qinghe_rights.match_operator('%1')").arg(owner->scalar(QStringLiteral("select current_user")).toString()), &output))
        << "not onto the owner: " << output.toStdString();
    // Reading gongzi was refused before the two calls and must still be refused after them.
    attempt({{"select * from gongzi", false}});

    // 工资收入 given, 劳动合同 taken: the add button of contracts goes with its window.
    setTicks(id, {QStringLiteral("gongzi"), QStringLiteral("hetong_add")});
    // The role and password are unchanged and only the ticks differ. hetong_add is still ticked,
    // but without hetong the insert is refused as well as the select.
    attempt({
        {"select * from gongzi", true},
        {"select * from ldht", false},
        {"insert into ldht (ID, BID) values (901, '0002')", false},
    });
}

// Every record kind's add, change and delete run on the server for an
// operator who holds just that kind's permissions.
TEST_F(ServerRightsTest, EachRecordKindsCommandsRunWithJustTheirPermissions)
{
    int n = 0;
    for (const RecordKind &kind : recordKinds()) {
        // The four permissions share one stem: "hetong" gives hetong, hetong_add, hetong_edit and
        // hetong_delete.
        const QString stem = QString::fromLatin1(kind.permission);
        const QString name = QStringLiteral("操作员%1").arg(++n);
        addClerk(name, {stem, stem + QStringLiteral("_add"), stem + QStringLiteral("_edit"), stem + QStringLiteral("_delete")});
        const std::unique_ptr<Database> clerk = connectAs(name);
        // Only the person is filled in and the other fields keep their defaults, so the same entry
        // can serve every record kind, for the add and for the change.
        RecordEntry entry;
        entry.bid = QStringLiteral("0002");
        entry.name = QStringLiteral("李四");
        // Catching here reports the failure under the kind's table name and lets the loop go on to
        // the remaining kinds.
        try {
            ListModel list;
            openRecordList(*clerk, list, kind);
            // The id returned by the add is the row then changed and deleted, so the three calls
            // depend on each other in this order, and the table is left without the test's row.
            const qint64 id = addRecord(*clerk, kind, entry);
            changeRecord(*clerk, kind, id, entry);
            deleteRecord(*clerk, kind, id);
        } catch (const AppError &e) {
            ADD_FAILURE() << kind.table << ": " << e.message().toStdString();
        }
        // Another kind stays out of reach.
        const char *other = qstrcmp(kind.table, "gongzi") == 0 ? "ldht" : "gongzi";
        // The table probed is gongzi, except for the gongzi kind itself, which must be refused
        // ldht instead.
        EXPECT_THROW(clerk->query(QStringLiteral("select * from %1").arg(QLatin1String(other))), DbError) << kind.table;
    }
}

// The personnel commands, the changes of employment, a code table, the
// start-up reminders and a backup, each for an operator with just its permission.
TEST_F(ServerRightsTest, ThePersonnelAndChangeCommandsRunWithJustTheirPermissions)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const QString folder = QDir::temp().filePath(QStringLiteral("qinghe-rights-%1").arg(QCoreApplication::applicationPid()));
    // A null permission stands for an operator with no ticks at all.
    struct Command {
        const char *permission;
        std::function<void(Database &)> run;
    };
    // The commands share one database and build on each other, so their order matters. "modify"
    // turns person 2 from 0002 into 0020, and "isdelete" later removes that person as 0020.
    // "lizhi" makes 0001 resign, which gives "fuzhi" its one resigned employee.
    const std::vector<Command> commands = {
        {nullptr, [](Database &db) { startupReminders(db, readBaseSettings(db), QDate(2027, 1, 3)); }},
        {"addnew",
         [](Database &db) {
             // The result is not used; the point is that an operator with only this permission can
             // run the lookup.
             formerHoldersOfNumber(db, QStringLiteral("0003"));
             insertRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"),
                       {{QStringLiteral("id"), 3}, {QStringLiteral("BID"), QStringLiteral("0003")},
                        {QStringLiteral("Name"), QStringLiteral("王新")}, {QStringLiteral("sflz"), 0}});
         }},
        {"modify",
         [](Database &db) {
             // The person's number and the tables referring to it change in one transaction,
             // committed only after both writes have gone through.
             Transaction transaction(db);
             updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), 2, {{QStringLiteral("BID"), QStringLiteral("0020")}});
             renumberReferringTables(db, QStringLiteral("0002"), QStringLiteral("0020"));
             transaction.commit();
         }},
        {"diaodong",
         [](Database &db) {
             saveTransfer(db, *currentEmployeeNow(db, QStringLiteral("0001")),
                          {QDate(2027, 1, 3), QStringLiteral("甲"), QStringLiteral("二科"), {}, {}, {}, {}});
         }},
        {"lizhi",
         [](Database &db) {
             // The result of currentEmployeeNow is dereferenced unchecked, so 0001 must still be a
             // current employee here. That holds after the transfer and would not after a
             // resignation.
             saveResignation(db, *currentEmployeeNow(db, QStringLiteral("0001")),
                             {QDate(2027, 1, 3), QStringLiteral("甲"), QStringLiteral("个人原因")});
         }},
        {"fuzhi",
         [](Database &db) {
             ListModel resigned;
             openResignedEmployees(db, resigned);
             // The one row is 0001, left by the "lizhi" step. A failed ASSERT returns from this
             // lambda only, so the loop goes on with the next command.
             ASSERT_EQ(resigned.rowCount(), 1);
             const ResignedEmployee chosen = resignedEmployeeAt(resigned, 0);
             ReinstatementEntry entry;
             entry.date = QDate(2027, 1, 3);
             entry.operatorName = QStringLiteral("甲");
             saveReinstatement(db, chosen, entry, reinstatementNumber(db, chosen.bid));
         }},
        {"nationset",
         [](Database &db) {
             const CodeTableKind &nations = *findCodeTableKind(QStringLiteral("nationset"));
             const qint64 han = db.scalar(QStringLiteral("select id from nation_set where nation='汉族'")).toLongLong();
             renameCodeValue(db, nations, han, QStringLiteral("汉"), std::nullopt);
         }},
        {"isdelete", [](Database &db) { removePersons(db, {{2, QStringLiteral("0020")}}); }},
        {"databuckup",
         [&folder](Database &db) {
             // The folder is made before the backup writes into it and is removed once all the
             // commands have run.
             QDir().mkpath(folder);
             backUpInto(db, folder, QDate(2027, 1, 3));
         }},
    };
    int n = 0;
    // Each command gets a new operator holding just its own permission, so rights given for an
    // earlier command cannot help a later one.
    for (const Command &command : commands) {
        const QString name = QStringLiteral("职员%1").arg(++n);
        addClerk(name, command.permission ? QStringList{QString::fromLatin1(command.permission)} : QStringList());
        const std::unique_ptr<Database> clerk = connectAs(name);
        try {
            command.run(*clerk);
        } catch (const AppError &e) {
            ADD_FAILURE() << (command.permission ? command.permission : "(none)") << ": " << e.message().toStdString();
        }
    }
    QDir(folder).removeRecursively();
    // 数据初始化 runs alone: the administrator's and the owner's connections go first.
    addClerk(QStringLiteral("初始化员"), {QStringLiteral("datastart")});
    // The operator had to be created and connected while the administrator's connection still
    // existed, since addClerk works through it.
    const std::unique_ptr<Database> clerk = connectAs(QStringLiteral("初始化员"));
    administrator.reset();
    owner.reset();
    EXPECT_NO_THROW(initialiseArchive(*clerk));
    // The owner connects again only after the initialisation has finished, to look at the result
    // from outside the operator's connection.
    owner = Database::openServer(server.connectionString());
    EXPECT_EQ(owner->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 0) << "数据初始化 emptied the archive";
    EXPECT_GT(owner->scalar(QStringLiteral("select count(*) from changelog")).toInt(), 10) << "and kept the history";
}

// A restore replaces the history: the program sends every operator to the owner's step.
TEST_F(ServerRightsTest, OnlyTheOwnerRestoresAServerArchive)
{
    // Even the administrator, who can create operators and set their ticks, is refused, because
    // the right to restore belongs to the owner's connection.
    EXPECT_FALSE(mayRestoreServerArchive(*administrator));
    EXPECT_TRUE(mayRestoreServerArchive(*owner));
}
