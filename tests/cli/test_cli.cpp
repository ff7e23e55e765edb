/*
 * Runs the command line's subcommands against a throwaway archive and checks the exit status, both
 * output streams and what is left on disk. Most tests call the command code inside the test
 * process through string streams; those that depend on the environment, a terminal, resource
 * limits or a second program's locks start the staged binary as a child process instead. Both ways
 * yield the same status-and-streams result, and a subcommand that opens the archive takes the
 * operator's password from the first line of input. Tests usually prepare rows through the
 * archive's own connection, run a command, then read its text or the database again. Throughout, 0
 * is success, 1 a failure or a finding, and 2 a usage error.
 */
#include "cli/CliRunner.h"
#include "support/ImportBooks.h"
#include "support/PdfText.h"
#include "support/DocumentFiles.h"
#include "support/TempArchive.h"

#include "admin/PasswordHash.h"
#include "cli/CliCommands.h"
#include "data/ChainAnchors.h"
#include "records/RecordImport.h"
#include "data/ArchiveLock.h"
#include "app/StartupReminders.h"
#include "data/ChangeLog.h"
#include "documents/DocumentRules.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "stats/Statistics.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <pty.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// The fixture is built anew for each test, so a test may delete rows, change permissions or damage
// files without affecting the next. Tests that run the staged program use the same fixture but go
// round run().
class CliTest : public ::testing::Test {
protected:
    // The counts expected below follow from this filling: 0001 (男) and 0002 (女) are in 技术部/软件组,
    // 0003 (男) is in 财务部, and 访客 is the second operator. Changing the filling shifts expected
    // numbers in many tests, for example 2 for 技术部, 1 for 财务部 and 66.67 as the share of 男.
    void SetUp() override { fillCliArchive(archive); }

    // Runs the command inside this process, with the archive's folder standing in for the
    // program's folder. stdinText must carry the line break after the password, as a terminal
    // would; left out, the command finds an empty input, which suits the subcommands that ask for
    // no password.
    CliRun run(const QStringList &args, const QString &stdinText = QString())
    {
        return runCliIn(archive.dir(), args, stdinText);
    }

    // Its connection stays open while run() works on the same file, so each in-process command
    // shares the archive with a second user. The tests about locks and about restoring rely on
    // this, and one of them disconnects it on purpose.
    TempArchive archive;
};

} // namespace

// One good number, one with a wrong check digit and one call without a number, giving the three
// statuses in turn.
TEST_F(CliTest, IdCardPrintsTheSixFieldsOrTheMessage)
{
    // The check character comes from the weighted sum of the first 17 digits: here 167, and 167
    // mod 11 is 2, which stands for X. The small x must be accepted as well. The 17th digit, 6, is
    // even, hence 性别=女.
    const CliRun ok = run({QStringLiteral("idcard"), QStringLiteral("11010119900512006x")});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, QStringLiteral("类型=18位号码\n地区代码=110101\n地区名称=北京市东城区\n生日=1990年5月12日\n"
                                     "性别=女\n校验=校验正确\n"));
    // Same area and birthday, but the sequence 001 makes the weighted sum 157; 157 mod 11 is 3,
    // which calls for 9, and the number ends in 8. The number is complete, so this is a failure
    // (1) and not a usage error.
    const CliRun bad = run({QStringLiteral("idcard"), QStringLiteral("110101199005120018")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, QStringLiteral("输入的身份证号码不正确！\n"));
    EXPECT_EQ(run({QStringLiteral("idcard")}).status, 2);
}

// --dept takes the department of that path and those under it, never a
// department whose name merely contains it.
TEST_F(CliTest, ADepartmentIsItsPathAndTheDepartmentsUnderIt)
{
    // Two more employees whose departments resemble 技术部 without lying under it: one merely ends
    // with the name, the other goes on after it with _ and % instead of a slash.
    archive.addPerson(QStringLiteral("0004"), QStringLiteral("研发"));
    archive.addPerson(QStringLiteral("0005"), QStringLiteral("百分"));
    archive.db().exec(QStringLiteral("update baseinfo set Department='研发技术部' where BID='0004'"));
    // _ and % are wildcards of SQL's LIKE. Taken as a pattern, 技术部_% would also match 技术部/软件组, so
    // the case for that department would count three people instead of one.
    archive.db().exec(QStringLiteral("update baseinfo set Department='技术部_%/测试' where BID='0005'"));
    // 技术部 gives 2 because 0001 and 0002 sit in a department under it. 软件组 gives nobody, since a
    // path has to be named from its top, and 技术 gives nobody because it is only part of a name.
    const struct {
        const char *dept;
        const char *exported; // what export prints, or nothing when no one is in it
    } cases[] = {
        {"技术部", "2\n"},          {"技术部/软件组", "2\n"}, {"软件组", nullptr}, {"技术", nullptr},
        {"研发技术部", "1\n"},      {"技术部_%", "1\n"},      {"财务部", "1\n"},
    };
    for (const auto &c : cases) {
        const CliRun r = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--dept"),
                              QString::fromUtf8(c.dept), archive.file(QStringLiteral("d.xlsx"))},
                             QStringLiteral("888\n"));
        // A null expectation means that the selection is empty. That is reported on standard error
        // with status 1, not as a count of 0 on standard output.
        if (c.exported) {
            EXPECT_EQ(r.out, QString::fromUtf8(c.exported)) << c.dept << ": " << r.err.toStdString();
        } else {
            EXPECT_EQ(r.status, 1) << c.dept;
            EXPECT_EQ(r.err, QStringLiteral("表格内没有要导出的数据！\n")) << c.dept;
        }
    }
}

// Follows the number of exported people through each kind of selection, then the two ways to go
// wrong: a target that cannot be written and a condition on a column that does not exist.
TEST_F(CliTest, ExportWritesTheChosenEmployees)
{
    const QString out = archive.file(QStringLiteral("部门.xlsx"));
    // The two conditions narrow each other: 技术部 holds 0001 and 0002, and Sex=男 leaves only 0001,
    // so the count printed is 1.
    const CliRun r = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                       QStringLiteral("--dept"), QStringLiteral("技术部"), QStringLiteral("--where"),
                       QStringLiteral("Sex=男"), out},
                      QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\n"));
    EXPECT_TRUE(QFile::exists(out));

    // Without a selection all three employees go out. The target is the workbook the first run
    // wrote, so this also shows that an ordinary existing file may be replaced.
    const CliRun all = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                         QStringLiteral("--columns"), QStringLiteral("BID,Name"), out},
                        QStringLiteral("888\n"));
    EXPECT_EQ(all.out, QStringLiteral("3\n"));

    // The arguments are well formed and only the folder is missing, so the status is 1. Scripts
    // can tell this from the mistyped column below, which gives 2.
    const CliRun unwritable = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                                   QStringLiteral("/nonexistent-folder/x.xlsx")},
                                  QStringLiteral("888\n"));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)\n"));

    const CliRun unknown = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                             QStringLiteral("--where"), QStringLiteral("nosuch=1"), out},
                            QStringLiteral("888\n"));
    EXPECT_EQ(unknown.status, 2);
}

// The plain form prints two lines for the status bar, the --calendar form four name=value lines.
// An item with nothing to say still keeps its line, so that a script can count on the positions.
TEST_F(CliTest, LunarPrintsTheStatusBarTextsOrTheCalendarsNames)
{
    // 8 May 2016 is the second Sunday of May, so the movable 母亲节 has to appear together with the
    // days that have a fixed date.
    const CliRun status = run({QStringLiteral("lunar"), QStringLiteral("2016-05-08")});
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.out, QStringLiteral("2016年 4月 2日\n母亲节 救助贫困母亲日 世界红十字日 世界微笑日\n"));
    // The first day of a leap month must carry 闰. The day has no festival, and the second line is
    // still printed, though empty, hence the two line breaks at the end.
    EXPECT_EQ(run({QStringLiteral("lunar"), QStringLiteral("2017-07-23")}).out, QStringLiteral("2017年 闰6月 1日\n\n"));

    // 19 June 2016 is the third Sunday of June, which gives 父亲节. No solar term falls on it, so 节气=
    // stays with nothing after it.
    const CliRun calendar = run({QStringLiteral("lunar"), QStringLiteral("--calendar"), QStringLiteral("2016-06-19")});
    EXPECT_EQ(calendar.status, 0);
    EXPECT_EQ(calendar.out, QStringLiteral("农历=二零一六年五月十五\n节气=\n干支=丙申(猴)年甲午月壬申日\n节日=父亲节\n"));
    EXPECT_TRUE(run({QStringLiteral("lunar"), QStringLiteral("--calendar"), QStringLiteral("2016-03-20")})
                    .out.contains(QStringLiteral("节气=春分\n")));

    // 2060-01-01 is a proper date that the calendar cannot answer, which is a failure (1). Month
    // 13 below is no date at all and counts as a usage error (2).
    const CliRun outside = run({QStringLiteral("lunar"), QStringLiteral("2060-01-01")});
    EXPECT_EQ(outside.status, 1);
    EXPECT_FALSE(outside.err.isEmpty());
    EXPECT_EQ(run({QStringLiteral("lunar"), QStringLiteral("2016-13-01")}).status, 2);
    EXPECT_EQ(run({QStringLiteral("lunar"), QStringLiteral("--help")}).status, 0);
}

// Exports a side table and reads the workbook back with a separate script, so captions and cells
// are judged from the file itself and not from the exporter's own account. The permissions of the
// two operators come last.
TEST_F(CliTest, ExportTableWritesTheSideRecordListAsItsWindowShowsIt)
{
    // The date belongs to the employee and not to the contract, but the exported list shows it
    // beside each contract. The renamed caption set next must therefore turn up in the header of
    // this list too.
    archive.db().exec(QStringLiteral("update baseinfo set EmployDate='2015-03-01'"));
    archive.db().exec(QStringLiteral("update zdsz set zd_name='进厂日期', sg=0 where zd='EmployDate'"));
    // 0001 and 0003 get one contract each. They are in different departments, so the export with
    // --dept 财务部 further down must count 1 where the whole table counts 2.
    archive.db().exec(QStringLiteral("insert into ldht (BID, StartDate, EndDate, Cizhi) values "
                                     "('0001', '2016-03-01', '2019-02-28', ''), ('0003', '2017-01-01', '2020-12-31', '')"));
    const QString out = archive.file(QStringLiteral("合同.xlsx"));
    const CliRun r = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                          QStringLiteral("--table"), QStringLiteral("ldht"), out},
                         QStringLiteral("888\n"));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n"));
    // The script prints the sheets as JSON, an array whose first element holds the rows of the
    // first sheet. The generous time limit allows for a busy machine.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), out, QStringLiteral("full")});
    ASSERT_TRUE(python.waitForFinished(120000));
    // Unreadable output parses to an empty document, and from there each step yields an empty
    // value rather than an error, so the row count below is what catches a failed dump.
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput())
                                .array()[0].toObject()[QStringLiteral("rows")].toArray();
    // One header row and two contracts make three rows. The test stops here if they are missing,
    // since the cell checks below would only repeat the same failure.
    ASSERT_GE(rows.size(), 3);
    const QJsonArray header = rows[0].toArray();
    EXPECT_EQ(header[0].toString(), QStringLiteral("编号"));
    EXPECT_EQ(header[2].toString(), QStringLiteral("进厂日期")) << "the custom caption of the employment date";
    EXPECT_EQ(header[3].toString(), QStringLiteral("签订劳动合同时间"));
    EXPECT_EQ(header[15].toString(), QStringLiteral("辞职说明"));
    EXPECT_EQ(rows[1].toArray()[1].toString(), QStringLiteral("员工1"));

    const CliRun dept = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                             QStringLiteral("--table"), QStringLiteral("ldht"), QStringLiteral("--dept"),
                             QStringLiteral("财务部"), out},
                            QStringLiteral("888\n"));
    EXPECT_EQ(dept.out, QStringLiteral("1\n"));
    // The table name is known and only its rows are missing, so this ends with 1 and the message
    // for an empty list. The unknown table after it ends with 2.
    const CliRun empty = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                              QStringLiteral("--table"), QStringLiteral("peixun"), out},
                             QStringLiteral("888\n"));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, QStringLiteral("表格内没有要导出的数据！\n"));
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                   QStringLiteral("--table"), QStringLiteral("nosuch"), out},
                  QStringLiteral("888\n"))
                  .status,
              2);
    // The side list needs the permission of its window.
    archive.db().exec(QStringLiteral("update operator set hetong=1, export=0 where username='访客'"));
    // hetong is granted and export is taken away, and the contracts still come out: the list of a
    // side table hangs on the permission of its window, not on the one for exporting employees.
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("访客"),
                   QStringLiteral("--table"), QStringLiteral("ldht"), out},
                  QStringLiteral("guest\n"))
                  .status,
              0);
    // peixun is empty, so the message also shows the order of the checks. Were the rows looked at
    // before the permission, the answer would be that there is nothing to export.
    const CliRun refused = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("访客"),
                                QStringLiteral("--table"), QStringLiteral("peixun"), out},
                               QStringLiteral("guest\n"));
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));
}

// The usage lists every table --table takes, and every table it lists is taken.
TEST_F(CliTest, TheExportUsageListsEveryTableItTakes)
{
    // The help is answered before any login, so no password is supplied.
    const CliRun help = run({QStringLiteral("export"), QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0);
    // Captures the names between "--table " and the closing bracket, as in a|b|c. A change to the
    // layout of the usage has to keep this form; the completion test further down reads it the
    // same way.
    const QRegularExpressionMatch listed = QRegularExpression(QStringLiteral("--table ([a-z|]+)\\]")).match(help.out);
    ASSERT_TRUE(listed.hasMatch()) << help.out.toStdString();
    const QStringList tables = listed.captured(1).split(QLatin1Char('|'));
    // The fixed names catch a table that drops out of the usage. The loop after it takes the other
    // direction, from the usage to the program.
    for (const char *table : {"ldht", "peixun", "zhengjian", "gangwei", "gongzi", "gongshang", "qingjia", "dfgl",
                              "personchang", "lzda", "fzda"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
    for (const QString &table : tables) {
        const CliRun r = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                              QStringLiteral("--table"), table, archive.file(table + QStringLiteral(".xlsx"))},
                             QStringLiteral("888\n"));
        // A table without rows ends with 1, which is fine here. Only 2, the answer to an unknown
        // name, would show that the usage promises a table the option does not take.
        EXPECT_NE(r.status, 2) << table.toStdString() << ": " << r.err.toStdString();
    }
}

// Exit codes and streams as documented: usage errors exit 2 with the
// subcommand's Chinese usage on standard error; --option=value is --option value.
TEST_F(CliTest, UsageErrorsFailuresAndSuccessesEachHaveTheirStatusAndStream)
{
    // Nothing creates this file. Naming an archive that is not there must fail, and not quietly
    // start an empty one in its place.
    const QString missing = archive.file(QStringLiteral("missing.mdb"));
    // Each row fixes both streams, because a message on the wrong one would mislead a script. Help
    // that was asked for goes to standard output with 0; the same usage shown after a mistake goes
    // to standard error with 2.
    const struct {
        QStringList args;
        int status;
        const char *out; // what standard output starts with ("" for nothing)
        const char *err; // what standard error starts with ("" for nothing)
    } cases[] = {
        {{}, 2, "", "用法：qinghe-cli 子命令"},
        {{QStringLiteral("--help")}, 0, "用法：qinghe-cli 子命令", ""},
        {{QStringLiteral("idcard")}, 2, "", "用法：qinghe-cli idcard 身份证号码"},
        {{QStringLiteral("check")}, 2, "", "请用 --operator 指定操作员。\n用法：qinghe-cli check"},
        {{QStringLiteral("backup"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("--operator"), QStringLiteral("管理员")},
         2, "", "用法：qinghe-cli backup --operator 操作员 [--db 档案文件] [--wait 秒数] [备份文件夹]"},
        {{QStringLiteral("export"), QStringLiteral("--nope"), QStringLiteral("x.xlsx")}, 2, "", "未知的选项：--nope"},
        {{QStringLiteral("lunar"), QStringLiteral("--calendar=1"), QStringLiteral("2016-02-04")}, 2, "", "选项 --calendar 不带值"},
        {{QStringLiteral("stats"), QStringLiteral("--operator=管理员"), QStringLiteral("Sex")}, 0, "性别", ""},
        {{QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--db=") + missing}, 1, "",
         "没有找到档案文件“"},
        {{QStringLiteral("help"), QStringLiteral("lunar")}, 0, "用法：qinghe-cli lunar", ""},
    };
    for (const auto &c : cases) {
        const QString shown = c.args.join(QLatin1Char(' '));
        // The password is offered to each case alike. A case that stops at its arguments has no
        // need of it.
        const CliRun r = run(c.args, QStringLiteral("888\n"));
        EXPECT_EQ(r.status, c.status) << shown.toStdString() << "\n" << r.err.toStdString();
        // An empty expectation is tested for separately, because startsWith("") holds for any text
        // and would let unexpected output pass.
        EXPECT_TRUE(QString::fromUtf8(c.out).isEmpty() ? r.out.isEmpty() : r.out.startsWith(QString::fromUtf8(c.out)))
            << shown.toStdString() << ": " << r.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(c.err).isEmpty() ? r.err.isEmpty() : r.err.startsWith(QString::fromUtf8(c.err)))
            << shown.toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(run({QStringLiteral("help"), QStringLiteral("lunar")}).out.contains(QStringLiteral("节气")))
        << "the help says what --calendar prints";
}

// The window program answers --version and --help without a display.
TEST_F(CliTest, TheWindowProgramAnswersVersionAndHelpWithoutStarting)
{
    // Starts the staged window program itself, since the point is what it does before it needs a
    // window.
    for (const char *option : {"--version", "--help"}) {
        QProcess program;
        // An environment built this way begins empty, so the program gets these two variables and
        // nothing else: no display is named and HOME leads nowhere. Copying the test's own
        // environment would hide a dependence on either.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QH_APP_DIR "/qinghe"), {QLatin1String(option)});
        // A program that started its window after all would sit waiting and run into this limit
        // instead of ending.
        ASSERT_TRUE(program.waitForFinished(10000)) << option;
        EXPECT_EQ(program.exitCode(), 0) << option;
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QLatin1String(option) == QLatin1String("--version") ? QStringLiteral("qinghe ")
                                                                                         : QStringLiteral("用法：qinghe")))
            << out.toStdString();
    }
}

// The help, the version and the tools that need no archive leave HOME alone:
// the data folder is made by the first subcommand that opens an archive.
TEST_F(CliTest, OnlyASubcommandThatOpensAnArchiveMakesTheDataFolder)
{
    // The path lies in the test's temporary folder but is deliberately not created; its existence
    // later tells whether a subcommand set up its data.
    const QString folder = archive.file(QStringLiteral("not-yet"));
    // Needs the real program, because the data folder is chosen from its environment. The write
    // channel is closed in all cases, so that a subcommand waiting for input sees the end of it.
    const auto runCli = [&folder](const QStringList &args, const QByteArray &input = {}) {
        QProcess cli;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
        environment.insert(QStringLiteral("QINGHE_DATA_DIR"), folder);
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"), args);
        cli.write(input);
        cli.closeWriteChannel();
        cli.waitForFinished(30000);
        return cli.exitCode();
    };
    const QStringList tools[] = {
        {QStringLiteral("--version")}, {QStringLiteral("help")}, {QStringLiteral("help"), QStringLiteral("lunar")},
        {QStringLiteral("export"), QStringLiteral("--help")}, {QStringLiteral("idcard"), QStringLiteral("11010519491231002X")},
        {QStringLiteral("lunar"), QStringLiteral("2024-02-10")},
    };
    // The folder is looked for after each tool and not once at the end, so that a failure names
    // the one that made it.
    for (const QStringList &args : tools) {
        EXPECT_EQ(runCli(args), 0) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << args.join(QLatin1Char(' ')).toStdString();
    }
    // This must stay the last step: it creates the folder, and a tool checked after it would fail.
    // The folder begins without an archive, so the run also shows that a new one takes 管理员 with
    // this password.
    EXPECT_EQ(runCli({QStringLiteral("stats"), QStringLiteral("Sex"), QStringLiteral("--operator"), QStringLiteral("管理员")}, "888\n"), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("persondata.mdb"))));
}

// Ctrl+C at the password prompt of a terminal gives the terminal its echo back.
TEST_F(CliTest, CtrlCAtThePasswordPromptLeavesTheTerminalEchoing)
{
    // A pipe would not do: the echo exists only on a terminal. forkpty gives the child a
    // pseudo-terminal as its own and leaves the other end to the test.
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // The child is a copy of the whole test program and must not return into it. It sets its
    // variables, which the parent does not see, and becomes the command line; if that fails it
    // leaves through _exit.
    if (child == 0) {
        setenv("QINGHE_DATA_DIR", archive.dir().toLocal8Bit().constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(QH_APP_DIR "/qinghe-cli", "qinghe-cli", "check", "--operator", "管理员", static_cast<char *>(nullptr));
        _exit(127);
    }
    // Until the prompt shows (the echo is off by then).
    QByteArray seen;
    // At most 20 seconds, asked in steps of 200 ms. The prompt may arrive in pieces, and its two
    // characters take several bytes each, so the search runs over what has been collected and not
    // over the last read.
    QElapsedTimer waited;
    waited.start();
    while (!seen.contains("密码") && waited.elapsed() < 20000) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 200) > 0) {
            char buffer[256];
            const ssize_t got = read(terminal, buffer, sizeof buffer);
            if (got > 0)
                seen.append(buffer, int(got));
        }
    }
    ASSERT_TRUE(seen.contains("密码")) << seen.toStdString();
    // The settings belong to the terminal and not to one end, so the test can read from its own
    // side what the program has set on the other.
    termios during{};
    ASSERT_EQ(tcgetattr(terminal, &during), 0);
    // Without this check the last one would prove nothing: a program that never turned the echo
    // off would pass it as well.
    EXPECT_EQ(during.c_lflag & ECHO, tcflag_t(0)) << "the password is not echoed";
    kill(child, SIGINT);
    int status = 0;
    // The settings are compared only after the child has ended. Before that, the program might not
    // yet have put them back.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Restoring the terminal must not swallow the signal. A shell or script that started the
    // program learns from this ending that it was interrupted, which an ordinary exit status would
    // not say.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "ends as interrupted";
    // This end is still open, so the terminal outlives the program and its settings can still be
    // read. Closing it has to come last.
    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, tcflag_t(0)) << "the terminal echoes again";
    close(terminal);
}

// Neither program can leave a core dump (it would hold the key and decrypted rows).
TEST_F(CliTest, TheProgramsLeaveNoCoreDump)
{
    // Both programs are stopped at a point where they wait, so that their limits can be looked up
    // from outside while they are running.
    for (const char *program : {"qinghe-cli", "qinghe"}) {
        SCOPED_TRACE(program);
        QProcess running;
        // Here the test's own environment is kept and only two values are set: the offscreen
        // platform lets the window program start without a display, and the data folder leads both
        // programs to the test archive.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QINGHE_DATA_DIR"), archive.dir());
        running.setProcessEnvironment(environment);
        // The command line waits for the password; the window program at its login.
        const QStringList args = QLatin1String(program) == QLatin1String("qinghe-cli")
            ? QStringList{QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员")}
            : QStringList{};
        running.start(QStringLiteral(QH_APP_DIR "/") + QLatin1String(program), args);
        ASSERT_TRUE(running.waitForStarted(10000));
        // The program lowers its limit first thing in main(); on a busy machine
        // the first look may come before that, so it looks again for a while.
        QString line;
        // Fifty looks, 100 ms apart, allow at least five seconds. The loop ends as soon as the
        // line is right, so a quick start costs a single round.
        for (int i = 0; i < 50 && !line.simplified().startsWith(QStringLiteral("Max core file size 0 0")); ++i) {
            QThread::msleep(100);
            // The kernel's table shows the limits in force for that process. simplified() folds
            // the padding between the columns, and the two zeros are the soft and the hard limit;
            // an unprivileged process cannot raise the hard one again.
            QFile file(QStringLiteral("/proc/%1/limits").arg(running.processId()));
            if (file.open(QIODevice::ReadOnly))
                line = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral("Max core file size")).value(0);
        }
        // Both programs would wait for input for ever, so they are killed before the result is
        // judged. A failed check then leaves nothing running.
        running.kill();
        running.waitForFinished(10000);
        EXPECT_TRUE(line.simplified().startsWith(QStringLiteral("Max core file size 0 0"))) << line.toStdString();
    }
}

// Two refusals at different steps, a wrong password and a right one without the permission. Each
// must come before the first write.
TEST_F(CliTest, WrongPasswordAndMissingPermissionTouchNothing)
{
    const QString backups = archive.file(QStringLiteral("copies"));
    const CliRun wrong = run({QStringLiteral("backup"), QStringLiteral("--operator"), QStringLiteral("管理员"), backups},
                          QStringLiteral("999\n"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, QStringLiteral("密码错误，请重新输入！\n"));
    // The password is right this time, so the message has to be the one about permission. Mixing
    // the two up would send an operator looking for a typing error.
    const CliRun refused = run({QStringLiteral("backup"), QStringLiteral("--operator"), QStringLiteral("访客"), backups},
                            QStringLiteral("guest\n"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));
    // Not even the target folder may have been created by either attempt.
    EXPECT_FALSE(QDir(backups).exists());
    EXPECT_EQ(run({QStringLiteral("check")}).status, 2) << "no operator given is a usage error";
}

// Takes the copy's path from the output and opens that file, so the test covers both what the
// command says and what it wrote.
TEST_F(CliTest, BackupMakesTheDaysEncryptedCopy)
{
    const QString backups = archive.file(QStringLiteral("copies"));
    const CliRun r = run({QStringLiteral("backup"), QStringLiteral("--operator"), QStringLiteral("管理员"), backups},
                      QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Scripts take the path from the first line and the history's head from the second. A further
    // message would have to go after them or to standard error.
    const QString file = r.out.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(r.out.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("变更记录校验链头："))) << "the last line: the history's head";
    EXPECT_TRUE(file.startsWith(backups));
    // The copy has to open with the archive's own key. Counting the three employees shows that it
    // holds the data, not merely that a file exists.
    auto copy = Database::open(file, TempArchive::key());
    EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 3);
}

// A backup of another archive (--db) without a folder goes beside that archive,
// so the day's backup of the user's own archive stays; so does a restore's safety copy.
TEST_F(CliTest, ABackupOfAnotherArchiveGoesBesideIt)
{
    // The archive's own backup is made first. The other archive's backup of the same day could
    // then overwrite it if both went to one folder.
    const CliRun own = run({QStringLiteral("backup"), QStringLiteral("--operator"), QStringLiteral("管理员")}, QStringLiteral("888\n"));
    ASSERT_EQ(own.status, 0) << own.err.toStdString();
    QTemporaryDir elsewhere;
    const QString other = QDir(elsewhere.path()).filePath(QStringLiteral("branch.mdb"));
    // A copy has the same key and the same operators, so 管理员 and the same password work for it
    // too.
    ASSERT_TRUE(QFile::copy(archive.file(QStringLiteral("persondata.mdb")), other));
    const QStringList onOther{QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--db"), other};
    const CliRun theirs = run(QStringList{QStringLiteral("backup")} + onOther, QStringLiteral("888\n"));
    ASSERT_EQ(theirs.status, 0) << theirs.err.toStdString();
    // With no folder named, the target follows from the place of the --db file: a folder backup
    // beside branch.mdb, and not the one of the data folder.
    EXPECT_EQ(QFileInfo(theirs.out.section(QLatin1Char('\n'), 0, 0)).absolutePath(), QDir(elsewhere.path()).filePath(QStringLiteral("backup")));
    EXPECT_NE(QFileInfo(theirs.out.section(QLatin1Char('\n'), 0, 0)).absoluteFilePath(), QFileInfo(own.out.section(QLatin1Char('\n'), 0, 0)).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(own.out.section(QLatin1Char('\n'), 0, 0))) << "the own archive's backup of the day stays";
    // branch.mdb is open nowhere else, so the restore is not held up as it would be for the
    // fixture's own archive.
    const CliRun restored = run(QStringList{QStringLiteral("restore"), theirs.out.section(QLatin1Char('\n'), 0, 0)} + onOther, QStringLiteral("888\n"));
    ASSERT_EQ(restored.status, 0) << restored.err.toStdString();
    // The restore sets the replaced archive aside and names the place after 另存为：. The path is
    // taken from that message, so its wording is part of what is tested.
    const QString safety = restored.out.section(QStringLiteral("另存为："), 1).trimmed();
    EXPECT_EQ(QFileInfo(safety).absolutePath(), QDir(elsewhere.path()).filePath(QStringLiteral("backup")));
}

// Side records from a workbook on the command line: with the kind's permissions,
// all or nothing, and the kind's template on request.
TEST_F(CliTest, ImportTableAddsSideRecordsAndWritesItsTemplate)
{
    // Does not exist yet; with --template the argument is a file to be written and not a workbook
    // to be read.
    const QString blank = archive.file(QStringLiteral("工资模板.xlsx"));
    const QStringList asAdministrator{QStringLiteral("--operator"), QStringLiteral("管理员")};
    const CliRun templ = run(QStringList{QStringLiteral("import"), QStringLiteral("--table"), QStringLiteral("gongzi"),
                                         QStringLiteral("--template"), blank} + asAdministrator,
                             QStringLiteral("888\n"));
    ASSERT_EQ(templ.status, 0) << templ.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(blank));
    // The header is taken from the importer's own list of columns, so the sheet stays valid when a
    // column is added to the kind.
    QStringList header;
    for (const RecordImportHeader &h : recordImportHeaders(*findRecordKind(QStringLiteral("gongzi"))))
        header << h.caption;
    // The row opens with the employee's number and name and is filled up with 100 to the width of
    // the header, a value the remaining salary columns accept.
    QStringList row{QStringLiteral("0001"), QStringLiteral("员工1")};
    while (row.size() < header.size())
        row << QStringLiteral("100");
    const QString book = writeSheet(archive.file(QStringLiteral("工资.xlsx")), {header, row});
    const QStringList importing = QStringList{QStringLiteral("import"), QStringLiteral("--table"), QStringLiteral("gongzi"), book};
    const CliRun done = run(importing + asAdministrator, QStringLiteral("888\n"));
    ASSERT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_EQ(done.out, QStringLiteral("成功导入 1 条工资收入管理记录！\n"));
    // The message gives the count; this makes sure that the record reached the table and under the
    // right employee.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from gongzi where BID='0001'")).toInt(), 1);
    // 访客 has no permission to add salaries: refused, nothing written.
    const CliRun refused = run(importing + QStringList{QStringLiteral("--operator"), QStringLiteral("访客")}, QStringLiteral("guest\n"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));
    // Still the one record from the successful run. Any other number would mean that the refused
    // import had already written something.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from gongzi")).toInt(), 1);
    // The workbook is a good one, so the status 2 can only be about the name of the table.
    EXPECT_EQ(run(QStringList{QStringLiteral("import"), QStringLiteral("--table"), QStringLiteral("nosuch"), book} + asAdministrator,
                  QStringLiteral("888\n"))
                  .status,
              2);
}

// Someone with the archive's key rewrites an entry and hashes the rest of the
// chain again (with the engine's own shell): the chain alone still holds, but
// the heads written down at the backup and the last check name the rewrite.
TEST_F(CliTest, AHistoryRewrittenAndHashedAgainIsNamedByTheHeadsWrittenDownElsewhere)
{
    const QStringList asAdministrator{QStringLiteral("--operator"), QStringLiteral("管理员")};
    // updateRow enters a change in the history under the operator set here. The name is cleared
    // again after the loop, so that later steps of the test do not run under it.
    changelog::setOperator(QStringLiteral("管理员"));
    // The phone number goes to 1, 2 and 3 in turn, which leaves three entries in the chain.
    // Rewriting the first of them then means that those after it must be hashed again as well.
    for (int i = 1; i <= 3; ++i)
        updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"),
                  archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0001'")), {{QStringLiteral("Phone1"), QString::number(i)}});
    changelog::setOperator({});
    const QString folder = archive.file(QStringLiteral("backup"));
    // The order matters: the backup writes down the head while the history is still genuine. Made
    // after the rewrite, it would confirm the false one.
    const CliRun backup = run(QStringList{QStringLiteral("backup"), folder} + asAdministrator, QStringLiteral("888\n"));
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    const QString copy = backup.out.section(QLatin1Char('\n'), 0, 0);
    const QString list = QDir(folder).filePath(QString::fromUtf8(kAnchorListName));
    ASSERT_TRUE(QFileInfo::exists(list)) << "the backup wrote the head beside itself";
    // The smallest id is the oldest of the three entries. The field is sought by its caption,
    // since that is what the history stores.
    const qint64 rewritten = archive.db().scalar(QStringLiteral("select min(id) from changelog where field='联系电话'")).toLongLong();
    // Works on the archive file from outside, with its key, past the code that normally keeps the
    // history. The options say what is done to it.
    const auto rehash = [&](const QStringList &how) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral(QH_TESTS_DIR "/support/rehash_history.py"), archive.file(QStringLiteral("persondata.mdb")),
                                 TempArchive::key()} + how);
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    };
    rehash({QStringLiteral("--rewrite"), QString::number(rewritten), QStringLiteral("改过的")});

    // With no head written down (an empty list) the re-hashed chain passes: that is all the chain proves.
    const QString empty = archive.file(QStringLiteral("空.txt"));
    QFile(empty).open(QIODevice::WriteOnly);
    // An explicit list takes the place of the default one. As it holds no head, there is nothing
    // to contradict the chain and the check ends with 0.
    const CliRun fooled = run(QStringList{QStringLiteral("check"), QStringLiteral("--anchors"), empty} + asAdministrator, QStringLiteral("888\n"));
    EXPECT_EQ(fooled.status, 0) << fooled.out.toStdString();
    // The list beside the backups, and the backup file itself, name it.
    const struct {
        const char *what;
        QStringList anchors;
    } witnesses[] = {
        {"the list beside the backups", {}},
        {"the backup file", {QStringLiteral("--anchors"), copy}},
    };
    // Without --anchors the check finds the list in the backup folder by itself; with the option
    // it reads the head out of the backup file. Either one has to expose the rewrite.
    for (const auto &w : witnesses) {
        SCOPED_TRACE(w.what);
        const CliRun r = run(QStringList{QStringLiteral("check")} + w.anchors + asAdministrator + QStringList{QStringLiteral("--db"), archive.file(QStringLiteral("persondata.mdb"))},
                             QStringLiteral("888\n"));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.contains(QStringLiteral("变更记录被改写过"))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("已不是当时的内容"))) << r.out.toStdString();
    }
    // Dropping the last entry and lowering the head is named too.
    rehash({QStringLiteral("--drop-last")});
    // The shortened chain is consistent in itself, but the backup recorded a head whose entry is
    // gone. This is reported in other words than an entry whose content has changed.
    const CliRun dropped = run(QStringList{QStringLiteral("check"), QStringLiteral("--anchors"), copy} + asAdministrator, QStringLiteral("888\n"));
    EXPECT_EQ(dropped.status, 1);
    EXPECT_TRUE(dropped.out.contains(QStringLiteral("已不在档案中"))) << dropped.out.toStdString();
}

// Checks the same archive before and after two defects are put in, so that the findings can only
// come from them.
TEST_F(CliTest, CheckReportsFindings)
{
    const QStringList args{QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员")};
    // The filling itself must be free of findings. If it were not, the status 1 further down would
    // prove nothing.
    const CliRun clean = run(args, QStringLiteral("888\n"));
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_TRUE(clean.out.startsWith(QStringLiteral("检查完毕，没有发现问题。\n变更记录校验链头："))) << clean.out.toStdString();
    // A second employee with the number 0001 and a contract for a number nobody has. Both go in
    // through the plain connection, which does not object to either.
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("重号"));
    archive.db().exec(QStringLiteral("insert into ldht (ID, BID) values (1, 'nobody')"));
    const CliRun found = run(args, QStringLiteral("888\n"));
    // A finding counts as a failure even though the check itself ran to its end, so a scheduled
    // job can act on the status alone.
    EXPECT_EQ(found.status, 1);
    EXPECT_TRUE(found.out.contains(QStringLiteral("在职人员编号重复：0001")));
    EXPECT_TRUE(found.out.contains(QStringLiteral("ldht 中有 1 条记录找不到对应的人员")));
}

// Places dates just inside and just outside each kind's number of days, then checks the list line
// by line, the options that narrow it and what a restricted operator gets to see.
TEST_F(CliTest, RemindersListWhatComesDueUnderEachKindsOwnDaysAndPermission)
{
    Database &db = archive.db();
    const QDate today = QDate::currentDate();
    // All due dates are counted from today, so the expected days remaining hold on whatever day
    // the test runs.
    const auto day = [&today](int days) { return today.addDays(days).toString(Qt::ISODate); };
    const qint64 first = db.scalar(QStringLiteral("select id from baseinfo where BID='0001'")).toLongLong();
    // Someone who has left. Their contract and document fall due soon as well, and neither may
    // appear in the list.
    const qint64 former = archive.addPerson(QStringLiteral("0009"), QStringLiteral("离职者"), 1);
    // Each kind has its own number of days: contracts 30, certificates 5, leave 2. The values are
    // chosen so that the rows below fall on both sides of them.
    db.exec(QStringLiteral("update baseset set alerhetong=30, alerzhen=5, alerjia=2, AlerDays=0"));
    // 0001 has one end in 20 days, within the 30, and a second in 40 days, beyond them. The
    // contract of 0009 ends in 3 days but belongs to the employee who has left, so one item
    // remains.
    db.exec(QStringLiteral("insert into ldht (ID, BID, EndDate, End1) values (1, '0001', ?, ?), (2, '0009', ?, NULL)"),
            {day(20), day(40), day(3)});
    // Five days is exactly the limit and is still listed; six is one too many. The pair holds the
    // boundary in place.
    db.exec(QStringLiteral("insert into zhengjian (ID, BID, Z_Fu2) values (1, '0002', ?), (2, '0003', ?)"), {day(5), day(6)});
    // Both leaves end tomorrow, within the two days. Only the one still marked 未销假 needs a
    // reminder.
    db.exec(QStringLiteral("insert into qingjia (ID, BID, Xjrq, Zt) values (1, '0003', ?, '未销假'), (2, '0002', ?, '已销假')"),
            {day(1), day(1)});
    db.exec(QStringLiteral("update baseinfo set BirthDate=? where BID='0002'"),
            {QDate(1990, today.month(), today.day()).isValid() ? QDate(1990, today.month(), today.day()).toString(Qt::ISODate)
                                                               : QStringLiteral("1990-02-28")});
    QTemporaryDir folder;
    const QString scan = qh::test::writeFile(folder.path(), QStringLiteral("证.pdf"), "%PDF-1.4");
    // The title contains a tab on purpose. The list is separated by tabs, so an unescaped one
    // would push the remaining columns out of place.
    documents::addDocument(db, first, scan, {QStringLiteral("资格证书"), QStringLiteral("电工\t证"), today.addDays(7)},
                           {}, today);
    documents::addDocument(db, former, scan, {QStringLiteral("身份证"), QStringLiteral("旧"), today.addDays(7)},
                           {}, today);

    const QStringList reminders{QStringLiteral("reminders"), QStringLiteral("--operator"), QStringLiteral("管理员")};
    const CliRun all = run(reminders, QStringLiteral("888\n"));
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    EXPECT_EQ(all.err, QString());
    const QStringList lines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Eight lines: the summary, the column names, five items and the history's head.
    ASSERT_EQ(lines.size(), 8) << all.out.toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("变更记录校验链头："))) << "the mail carries the history's head";
    EXPECT_EQ(lines[0], QStringLiteral("到期提醒（%1）：共 5 项（劳动合同 1，证件复审 1，销假 1，证件到期 1，生日 1）。").arg(day(0)));
    EXPECT_EQ(lines[1], QStringLiteral("事项\t编号\t姓名\t部门\t日期\t剩余天数"));
    // The items are looked for in any order, so the test does not fix how the list is sorted. The
    // tests' own escapes double the backslash: \\t here is a backslash and a t in the output.
    const QStringList items = lines.mid(2);
    EXPECT_TRUE(items.contains(QStringLiteral("生日\t0002\t员工2\t技术部/软件组\t%1\t0").arg(day(0)))) << all.out.toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("销假到期\t0003\t员工3\t财务部\t%1\t1").arg(day(1))));
    EXPECT_TRUE(items.contains(QStringLiteral("第二次复审到期\t0002\t员工2\t技术部/软件组\t%1\t5").arg(day(5))));
    EXPECT_TRUE(items.contains(QStringLiteral("证件到期：资格证书《电工\\t证》\t0001\t员工1\t技术部/软件组\t%1\t7").arg(day(7))));
    EXPECT_TRUE(items.contains(QStringLiteral("劳动合同到期\t0001\t员工1\t技术部/软件组\t%1\t20").arg(day(20))));

    // With 40 days both ends of the contract of 0001 count, at 20 and 40, which makes 2. With 0
    // days the leave that ends tomorrow is out, and an empty list is still a success.
    const struct {
        const char *why;
        QStringList options;
        int status;
        int items; // -1: a usage error
    } cases[] = {
        {"one kind", {QStringLiteral("--kind"), QStringLiteral("contracts")}, 0, 1},
        {"more days", {QStringLiteral("--kind"), QStringLiteral("contracts"), QStringLiteral("--days"), QStringLiteral("40")}, 0, 2},
        {"nothing due", {QStringLiteral("--kind"), QStringLiteral("leave"), QStringLiteral("--days"), QStringLiteral("0")}, 0, 0},
        {"unknown kind", {QStringLiteral("--kind"), QStringLiteral("salary")}, 2, -1},
        {"days no number", {QStringLiteral("--days"), QStringLiteral("soon")}, 2, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const CliRun r = run(reminders + c.options, QStringLiteral("888\n"));
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        if (c.items < 0)
            continue;
        const QStringList out = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An empty list has the summary alone, a filled one the summary, the column names and its
        // items; the head is added to both. So 0, 1 and 2 items give 2, 4 and 5 lines.
        EXPECT_EQ(out.size(), (c.items == 0 ? 1 : c.items + 2) + 1) << "and the history's head";
        if (c.items == 0) {
            EXPECT_EQ(out.value(0), QStringLiteral("到期提醒（%1）：没有到期的事项。").arg(day(0)));
        }
    }

    // An operator sees the kinds of their permissions; asking for another kind is refused.
    db.exec(QStringLiteral("update operator set qingjia=1 where username='访客'"));
    const QStringList guest{QStringLiteral("reminders"), QStringLiteral("--operator"), QStringLiteral("访客")};
    // Left to itself the command shows the permitted kinds, names the withheld ones in the summary
    // and succeeds. The reader can then tell a kind that has nothing due from one they may not
    // see.
    const CliRun partial = run(guest, QStringLiteral("guest\n"));
    EXPECT_EQ(partial.status, 0);
    EXPECT_TRUE(partial.out.startsWith(QStringLiteral("到期提醒（%1）：共 1 项（销假 1）。没有权限查看：劳动合同、证件复审、证件到期、生日。").arg(day(0))))
        << partial.out.toStdString();
    // Here the withheld kind is asked for by name. An empty list would read as if nothing were
    // due, so the command refuses.
    const CliRun refused = run(guest + QStringList{QStringLiteral("--kind"), QStringLiteral("documents")}, QStringLiteral("guest\n"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));
}

// What scripts read: CSV as RFC 4180 quotes it, TSV and the history escaped
// so that every value comes back whole, shares as numbers.
TEST_F(CliTest, ScriptsReadEveryValueBackWhole)
{
    // One value with a comma, double quotes, a line break, a tab and a backslash, which between
    // them are special to CSV or to the tab-separated output.
    const QString awkward = QStringLiteral("北京,\"东城\"\n二号\t院\\3");
    changelog::setOperator(QStringLiteral("管理员"));
    const qint64 first = archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0001'")).toLongLong();
    // Written through updateRow so that the same value also stands in the history, which is read
    // further down.
    updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), first, {{QStringLiteral("Address"), awkward}});
    changelog::setOperator({});
    const QStringList exportFirst{QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                                  QStringLiteral("--where"), QStringLiteral("BID=0001"), QStringLiteral("--columns"),
                                  QStringLiteral("BID,Address")};
    const CliRun csv = run(exportFirst + QStringList{QStringLiteral("--format=csv"), QStringLiteral("-")}, QStringLiteral("888\n"));
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    // Two columns are separated by exactly one comma. The captions themselves are not fixed here.
    const QString header = csv.out.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_EQ(header.count(QLatin1Char(',')), 1) << header.toStdString();
    // CSV quotes the whole field and doubles the quotes inside it. The line break, the tab and the
    // backslash stay as they are, and the record ends with a carriage return and a line feed.
    EXPECT_EQ(csv.out.section(QStringLiteral("\r\n"), 1),
              QStringLiteral("0001,\"北京,\"\"东城\"\"\n二号\t院\\3\"\r\n"));
    const CliRun tsv = run(exportFirst + QStringList{QStringLiteral("--format"), QStringLiteral("tsv"), QStringLiteral("-")},
                           QStringLiteral("888\n"));
    ASSERT_EQ(tsv.status, 0) << tsv.err.toStdString();
    // TSV goes the other way: the line break, the tab and the backslash become \n, \t and \\,
    // while commas and quotes need no care. One record is therefore one line, and a script can
    // split before it unescapes.
    EXPECT_EQ(tsv.out.section(QLatin1Char('\n'), 1), QStringLiteral("0001\t北京,\"东城\"\\n二号\\t院\\\\3\n"));
    // Into a file the row count is told, as for a workbook.
    const QString file = archive.file(QStringLiteral("people.csv"));
    const CliRun toFile = run(exportFirst + QStringList{QStringLiteral("--format=csv"), file}, QStringLiteral("888\n"));
    EXPECT_EQ(toFile.out, QStringLiteral("1\n"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file has to equal what went to standard output, so a script may change from one to the
    // other without a new parser.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), csv.out);
    // No format is given, so this is a workbook, which is not offered on standard output. The
    // command says which option to use and ends with 2.
    const CliRun workbookOut = run(exportFirst + QStringList{QStringLiteral("-")}, QStringLiteral("888\n"));
    EXPECT_EQ(workbookOut.status, 2);
    EXPECT_TRUE(workbookOut.err.startsWith(QStringLiteral("导出到标准输出（-）时请用 --format csv"))) << workbookOut.err.toStdString();

    const CliRun history = run({QStringLiteral("history"), QStringLiteral("--operator"), QStringLiteral("管理员")}, QStringLiteral("888\n"));
    ASSERT_EQ(history.status, 0) << history.err.toStdString();
    const QStringList lines = history.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The column names and the single change. An unescaped line break in the value would make
    // three lines of it.
    ASSERT_EQ(lines.size(), 2) << "one line for the change, however many breaks its value has";
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t北京,\"东城\"\\n二号\\t院\\\\3"))) << lines[1].toStdString();

    const CliRun stats = run({QStringLiteral("stats"), QStringLiteral("Sex"), QStringLiteral("--operator"), QStringLiteral("管理员")},
                             QStringLiteral("888\n"));
    ASSERT_EQ(stats.status, 0);
    // Two of three employees are 66.67 per cent. The share comes without a sign, so that a script
    // can read it as a number.
    EXPECT_TRUE(stats.out.contains(QStringLiteral("\n男\t2\t66.67\n"))) << stats.out.toStdString();
}

// Two changes by two operators supply the history. It is listed, filtered and refused, and at the
// end one entry is deleted to break the chain.
TEST_F(CliTest, HistoryListsTheChangesAndCheckFollowsTheChain)
{
    // Two changes made by programs of operators who logged in.
    changelog::setOperator(QStringLiteral("管理员"));
    const qint64 first = archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0001'")).toLongLong();
    // The operator set just before is the one the entry names, so the name has to be switched
    // between the two updates.
    updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), first, {{QStringLiteral("Sex"), QStringLiteral("女")}});
    changelog::setOperator(QStringLiteral("访客"));
    const qint64 second = archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0002'")).toLongLong();
    updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), second,
              {{QStringLiteral("Name"), QStringLiteral("员工贰")}});
    changelog::setOperator({});

    const QStringList history{QStringLiteral("history"), QStringLiteral("--operator"), QStringLiteral("管理员")};
    const CliRun all = run(history, QStringLiteral("888\n"));
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    QStringList lines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("时间\t操作员\t命令\t编号\t姓名\t数据表\t项目\t原值\t新值"));
    // Tables and fields appear under their captions, 人员档案 and 性别, and not under the names they
    // have in the database.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t管理员\t修改\t0001\t员工1\t人员档案\t性别\t男\t女"))) << lines[1].toStdString();
    // The entry shows the employee under the name held before the change, 员工2, although the new
    // value is 员工贰. An old entry thus keeps saying whom it was about.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\t访客\t修改\t0002\t员工2\t人员档案\t姓名\t员工2\t员工贰"))) << lines[2].toStdString();

    // The number of lines leaves out the column names, which are printed even when nothing
    // matches. The last day given with --to is included, so both of today's changes are found.
    const struct {
        const char *name;
        QStringList options;
        int lines;
    } filters[] = {
        {"by employee", {QStringLiteral("--employee"), QStringLiteral("0002")}, 1},
        {"by operator", {QStringLiteral("--by"), QStringLiteral("管理员")}, 1},
        {"from tomorrow", {QStringLiteral("--from"), QDate::currentDate().addDays(1).toString(Qt::ISODate)}, 0},
        {"to today", {QStringLiteral("--to"), QDate::currentDate().toString(Qt::ISODate)}, 2},
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.name);
        const CliRun r = run(history + f.options, QStringLiteral("888\n"));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), f.lines + 1);
    }
    // 30 February has the form of a date but is none. It is a usage error, and not a filter that
    // matches nothing.
    EXPECT_EQ(run(history + QStringList{QStringLiteral("--from"), QStringLiteral("2026-02-30")}, QStringLiteral("888\n")).status, 2);
    // Only the administrator may read it, until granted.
    const CliRun refused = run({QStringLiteral("history"), QStringLiteral("--operator"), QStringLiteral("访客")},
                               QStringLiteral("guest\n"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));

    // Deletes the first entry past the program. The second still refers to it, so the break shows
    // at the second entry, and the message names the one missing before it.
    archive.db().exec(QStringLiteral("delete from changelog where id=1"));
    const CliRun check = run({QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员")},
                             QStringLiteral("888\n"));
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("变更记录的校验链在第 2 条断开：它前面的第 1 条记录已被删除"))) << check.out.toStdString();
}

// Prints the employees of a department to a PDF and reads the text and the metadata back with
// other tools, then goes through the ways to be refused.
TEST_F(CliTest, ReportWritesOneCardPerEmployee)
{
    // The template is given below by its bare name, which is looked for in the report folder of
    // the program's folder. In these tests that is the archive's folder, so the templates have to
    // be copied there first.
    QDir(archive.dir()).mkpath(QStringLiteral("report"));
    for (const char *name : {"baseinfo.rmf", "ldht.rmf"})
        QFile::copy(QStringLiteral(QH_APP_DIR "/report/") + QLatin1String(name),
                    archive.file(QStringLiteral("report/") + QLatin1String(name)));
    // The card must use the caption as it stands in the archive and not one fixed in the template.
    archive.db().exec(QStringLiteral("update zdsz set zd_name='所在科室', sg=0 where zd='Department'"));
    // The & has a reason: the metadata is XML, where it must appear as &amp;. Written raw it would
    // make the metadata unreadable.
    archive.db().exec(QStringLiteral("update baseset set title=?"), {QStringLiteral("青禾测试单位 & 分部")});
    const QString pdf = archive.file(QStringLiteral("cards.pdf"));
    const CliRun r = run({QStringLiteral("report"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                          QStringLiteral("--dept"), QStringLiteral("技术部"), QStringLiteral("baseinfo.rmf"), pdf},
                         QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n")) << "two employees in 技术部, one card each";
    const QString extracted = qh::test::pdfText(pdf, false);
    EXPECT_TRUE(extracted.contains(QStringLiteral("员工2")));
    EXPECT_TRUE(extracted.contains(QStringLiteral("所在科室"))) << "the card uses the current captions";
    // The document says what it is and whose it is.
    QProcess info;
    // -meta prints the XML metadata. The second call, without it, reads the separate document
    // information; viewers may show either, so the title has to be right in both.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString metadata = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(metadata.contains(QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>人事档案卡片</rdf:li>")))
        << metadata.toStdString();
    EXPECT_TRUE(metadata.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>青禾测试单位 &amp; 分部</rdf:li>")))
        << metadata.toStdString();
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Title:           人事档案卡片")));

    // The template for contracts is a proper one, but nobody has a contract in this test, so there
    // is nothing to print and the status is 1.
    const CliRun empty = run({QStringLiteral("report"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                              QStringLiteral("ldht.rmf"), pdf},
                             QStringLiteral("888\n"));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, QStringLiteral("没有要打印的数据！\n"));
    const CliRun refused = run({QStringLiteral("report"), QStringLiteral("--operator"), QStringLiteral("访客"),
                                QStringLiteral("baseinfo.rmf"), pdf},
                               QStringLiteral("guest\n"));
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));
    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                   QStringLiteral("nosuch.rmf"), pdf},
                  QStringLiteral("888\n"))
                  .status,
              2);
}

// A damaged file has to end in one readable message and a failing status.
TEST_F(CliTest, DamagedDatabaseGivesTheEnginesMessage)
{
    const QString damaged = archive.file(QStringLiteral("damaged.mdb"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Eight kilobytes of one letter have the size of a small database but nothing of its
    // structure, whichever key is tried.
    f.write(QByteArray(8192, 'z'));
    f.close();
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                       QStringLiteral("--db"), damaged},
                      QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 1);
    // With an encrypted file the engine cannot tell damage from a wrong key or a foreign file, so
    // the message names all three. The engine's own words follow in brackets.
    EXPECT_EQ(r.err, QStringLiteral("数据库文件已损坏，或者不是本系统的数据库文件，或者数据库密钥不对。（file is encrypted or is not a database）\n"));
}

// The other route for the password: a real program with a pipe as its standard input, where nobody
// could answer a prompt.
TEST_F(CliTest, TheStagedProgramReadsThePasswordFromStandardInput)
{
    QProcess cli;
    cli.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"),
              {QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--db"),
               archive.file(QStringLiteral("persondata.mdb"))});
    ASSERT_TRUE(cli.waitForStarted());
    // The line is written and the channel closed at once. A program that asked for anything
    // further would meet the end of the input rather than hang until the time limit.
    cli.write("888\n");
    cli.closeWriteChannel();
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardOutput()).startsWith(QStringLiteral("检查完毕，没有发现问题。\n")));

    QProcess help;
    help.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"), {QStringLiteral("export"), QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(help.readAllStandardOutput()).startsWith(QStringLiteral("用法：qinghe-cli export")));
}

// Every output the command line writes: the archive, the installation and a
// folder are refused with a message and a failing status, the archive untouched.
TEST_F(CliTest, AnOutputNeverOverwritesTheArchiveOrTheInstallation)
{
    const QString db = archive.file(QStringLiteral("persondata.mdb"));
    // The whole file is kept in memory and compared byte for byte at the end, which would also
    // catch damage that a query might not notice.
    const QByteArray before = [&db] {
        QFile f(db);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The full message is part of each case, because it has to name the file and say whether it is
    // the archive, an installed file or a folder.
    struct Case {
        const char *what;
        QStringList args;
        QString target;
        QString message;
    };
    const QString shownDb = QDir::toNativeSeparators(db);
    const QString region = archive.file(QStringLiteral("regioncode.dat"));
    // In-process runs take the archive's folder as the program's folder, so an installed name
    // inside it counts as part of the installation.
    const auto installed = [this](const QString &name) {
        return QStringLiteral("“%1”是本软件的安装文件，不能被覆盖，请另选文件名。")
            .arg(QDir::toNativeSeparators(archive.file(name)));
    };
    const std::vector<Case> cases = {
        {"export over the archive", {QStringLiteral("export")}, db,
         QStringLiteral("“%1”是正在使用的数据库文件，不能被覆盖，请另选文件名。").arg(shownDb)},
        {"export of records over the archive", {QStringLiteral("export"), QStringLiteral("--table"), QStringLiteral("ldht")},
         db, QStringLiteral("“%1”是正在使用的数据库文件，不能被覆盖，请另选文件名。").arg(shownDb)},
        {"report over the archive", {QStringLiteral("report"), QStringLiteral(QH_APP_DIR "/report/baseinfo.rmf")}, db,
         QStringLiteral("“%1”是正在使用的数据库文件，不能被覆盖，请另选文件名。").arg(shownDb)},
        {"export over an installed file", {QStringLiteral("export")}, region,
         QStringLiteral("“%1”是本软件的安装文件，不能被覆盖，请另选文件名。").arg(QDir::toNativeSeparators(region))},
        {"export over the .xls helper", {QStringLiteral("export")}, archive.file(QStringLiteral("qinghe-xlsread")),
         installed(QStringLiteral("qinghe-xlsread"))},
        {"export over the icon", {QStringLiteral("export")}, archive.file(QStringLiteral("qinghe.png")),
         installed(QStringLiteral("qinghe.png"))},
        {"export over the settings", {QStringLiteral("export"), QStringLiteral("--table"), QStringLiteral("ldht")},
         archive.file(QStringLiteral("qinghe.ini")), installed(QStringLiteral("qinghe.ini"))},
        {"report over a template", {QStringLiteral("report"), QStringLiteral(QH_APP_DIR "/report/baseinfo.rmf")},
         archive.file(QStringLiteral("report/ldht.rmf")), installed(QStringLiteral("report/ldht.rmf"))},
        {"export over the manual", {QStringLiteral("export")}, archive.file(QStringLiteral("help/index.html")),
         installed(QStringLiteral("help/index.html"))},
        {"export over the import template", {QStringLiteral("export")},
         archive.file(QStringLiteral("人事资料导入模板.xls")), installed(QStringLiteral("人事资料导入模板.xls"))},
        {"export into a folder", {QStringLiteral("export")}, archive.dir(),
         QStringLiteral("“%1”是一个文件夹，请指定要写入的文件名。").arg(QDir::toNativeSeparators(archive.dir()))},
        {"report into a folder", {QStringLiteral("report"), QStringLiteral(QH_APP_DIR "/report/baseinfo.rmf")},
         archive.dir(), QStringLiteral("“%1”是一个文件夹，请指定要写入的文件名。").arg(QDir::toNativeSeparators(archive.dir()))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList args = c.args;
        // The operator goes in directly after the subcommand and the target at the very end. For a
        // report this gives the subcommand, the operator, the template and then the output file.
        args.insert(1, QStringLiteral("--operator"));
        args.insert(2, QStringLiteral("管理员"));
        args << c.target;
        const CliRun r = run(args, QStringLiteral("888\n"));
        // The command line is well formed, so the refusal is a failure (1), and nothing at all may
        // appear on standard output.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message + QLatin1Char('\n'));
        EXPECT_TRUE(r.out.isEmpty());
    }
    QFile after(db);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "the archive is untouched";
    EXPECT_TRUE(QFileInfo(archive.dir()).isDir());
}

// A disk that fills up, or a job that is killed, in the middle of writing
// leaves the earlier workbook as it was.
TEST_F(CliTest, AFullDiskOrAKilledJobLeavesTheEarlierFile)
{
    {
        // Enough distinct text that the workbook cannot fit the small disk or the size limit below.
        Transaction many(archive.db());
        // The 64-bit product matters: 7919 × 104729 is 829,348,951, so from i = 3 on it no longer
        // fits 31 bits. In base 36 it gives each employee a different text, and the numbers 90000
        // to 91999 stay clear of the fixture's.
        for (int i = 0; i < 2000; ++i)
            archive.addPerson(QStringLiteral("9%1").arg(i, 4, 10, QLatin1Char('0')),
                              QString::number(qint64(i) * 7919 * 104729, 36).repeated(6));
        // The export runs in a program of its own and sees only what has been committed. One
        // transaction for all the rows also saves 2000 separate commits.
        many.commit();
    }
    const QString cli = QStringLiteral("'" QH_APP_DIR "/qinghe-cli' export --operator 管理员 --db '%1'")
                            .arg(archive.file(QStringLiteral("persondata.mdb")));
    // The program inherits the shell's standard input, so the password written here reaches it
    // through the shell. The ending and the code are returned together, because a killed program
    // is recognised by both.
    const auto runShell = [](const QString &script, QString &err) {
        QProcess shell;
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        shell.waitForStarted();
        shell.write("888\n");
        shell.closeWriteChannel();
        shell.waitForFinished(120000);
        err = QString::fromUtf8(shell.readAllStandardError());
        return std::make_pair(shell.exitStatus(), shell.exitCode());
    };

    // Killed by the size limit in the middle of the workbook.
    {
        const QString out = archive.file(QStringLiteral("名单.xlsx"));
        QFile earlier(out);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier workbook");
        earlier.close();
        QString err;
        // bash counts this limit in units of 1024 bytes, so the first file to grow beyond 8 KB
        // stops the program with SIGXFSZ. The limit holds for this shell and its children only.
        const auto [status, code] = runShell(QStringLiteral("ulimit -f 8; %1 '%2'").arg(cli, out), err);
        // The shell runs the program in its own place (a crash) or reports 128 + the signal.
        EXPECT_TRUE((status == QProcess::CrashExit && code == SIGXFSZ) || code == 128 + SIGXFSZ)
            << code << " " << err.toStdString();
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        // Had the program opened the old workbook for writing, it would have been emptied before
        // the signal came. The full text shows that it was not touched until the new one was
        // complete.
        EXPECT_EQ(earlier.readAll(), QByteArray("the earlier workbook"));
    }

    // A disk that is full: a small file system of its own, seen only by this command.
    if (geteuid() != 0)
        GTEST_SKIP() << "a small disk of its own needs the superuser";
    // The killed job has been checked by now, so a run without the superuser skips only the part
    // about the full disk.
    const QString disk = archive.file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString result = archive.file(QStringLiteral("after.bin"));
    // 90 marks a failed mount, so that it is not mistaken for an answer of the program. The
    // program's status is saved at once, because cp and ls would replace it, and the workbook is
    // copied out while the small disk can still be reached.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs '%1' || exit 90; printf 'the earlier workbook' > '%1/名单.xlsx'; "
        "%2 '%1/名单.xlsx'; status=$?; cp '%1/名单.xlsx' '%3'; ls -A '%1' >&2; exit $status")
                               .arg(disk, cli, result);
    // The script contains quotes of its own and is put in a file instead of being nested in
    // another command line. This also leaves standard input free for the password.
    const QString scriptFile = archive.file(QStringLiteral("full-disk.sh"));
    {
        QFile f(scriptFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    QString err;
    // The mount is made in a name space of its own: no other program sees it, and it goes away
    // with the last process inside, even if the script breaks off.
    const auto [status, code] = runShell(QStringLiteral("unshare -m bash '%1'").arg(scriptFile), err);
    ASSERT_NE(code, 90) << "no small disk could be made: " << err.toStdString();
    EXPECT_EQ(status, QProcess::NormalExit);
    // Unlike the size limit, a full disk is an error the program can report, so it has to end
    // normally with 1 and its message.
    EXPECT_EQ(code, 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("路径不存在或者文件不可写"))) << err.toStdString();
    EXPECT_TRUE(err.endsWith(QStringLiteral("名单.xlsx\n"))) << "nothing but the earlier file is left: " << err.toStdString();
    QFile after(result);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("the earlier workbook"));
}

// First the limit itself at its edge, then an input so large that reading it whole would show in
// the memory used.
TEST_F(CliTest, AnOverlongPasswordIsRefusedWithoutReadingItWhole)
{
    // One character over the limit, and the message names the limit. Cutting the input short
    // instead would make it look like a wrong password.
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员")},
                         QString(kMaxPasswordLength + 1, QLatin1Char('8')) + QLatin1Char('\n'));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("密码太长（最多 %1 个字符）。\n").arg(kMaxPasswordLength));

    // 100 MB on standard input costs the program no more than a little memory.
    const QString big = archive.file(QStringLiteral("big-input"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One MiB without a line break, written a hundred times, makes a first line of 100 MiB
        // that never ends.
        const QByteArray block(1 << 20, '8');
        for (int i = 0; i < 100; ++i)
            f.write(block);
    }
    QProcess cli;
    // The program reads the file directly. Sending it through a pipe would have this test hold the
    // data as well.
    cli.setStandardInputFile(big);
    cli.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"),
              {QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--db"),
               archive.file(QStringLiteral("persondata.mdb"))});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 1);
    rusage usage{};
    // Covers only children that have been waited for, so it must come after waitForFinished. On
    // Linux the figure is in kilobytes, and 100 × 1024 of them is the size of the input, which a
    // program keeping it all would exceed.
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak kilobytes of the largest child so far";
}

// Scripts link no window library: the command line runs where no desktop is installed.
TEST(CliProgram, LinksNoWidgetLibrary)
{
    // ldd also lists the libraries that other libraries bring in, so an indirect link to one of
    // the window libraries would be noticed as well.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(QH_APP_DIR "/qinghe-cli")});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // Guards the checks below: they look for absent names and would pass on empty output.
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
    for (const char *library : {"libQt6Widgets", "libQt6Multimedia", "libQt6Network", "libQt6PrintSupport"})
        EXPECT_FALSE(libraries.contains(QLatin1String(library))) << library;
}

namespace {

// Starts the staged command line on the test's archive (its data folder the
// archive's, so nothing of the build's own copy is read or written) and gives it the password.
void startStaged(QProcess &cli, const TempArchive &archive, const QStringList &args,
                 const QString &password = QStringLiteral("888"), const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QINGHE_DATA_DIR"), archive.dir());
    // The extra values go in last and replace those set before them.
    environment.insert(extra);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"), args);
    EXPECT_TRUE(cli.waitForStarted());
    // One line break is added here, so a subcommand that asks for more gets its further lines
    // inside password: 888, the new key and the new key again, separated by line breaks.
    cli.write(password.toUtf8() + "\n");
    cli.closeWriteChannel();
}

// The counterpart of run() for cases that need a separate process: it has its own connection to
// the archive and meets locks as another program would. It returns the same three values, so the
// checks read alike.
CliRun runStaged(const TempArchive &archive, const QStringList &args, const QString &password = QStringLiteral("888"),
                 const QProcessEnvironment &extra = {})
{
    QProcess cli;
    startStaged(cli, archive, args, password, extra);
    EXPECT_TRUE(cli.waitForFinished(60000));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

} // namespace

// A job beside a long write of another program (a compaction, a backup) waits
// for it, says once that it waits and what for, and gives up only after --wait.
TEST_F(CliTest, AJobWaitsForTheArchiveAnotherProgramHolds)
{
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    // A second connection beside the fixture's, so that the lock can be taken and given back
    // without disturbing the one the test queries with.
    auto holder = Database::open(file, TempArchive::key());
    holder->exec(QStringLiteral("BEGIN EXCLUSIVE")); // as a compaction holds it
    const QStringList check{QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员")};

    const CliRun gaveUp = runStaged(archive, check + QStringList{QStringLiteral("--wait"), QStringLiteral("1")});
    EXPECT_EQ(gaveUp.status, 1);
    // The program tries again and again while it waits, but the notice must come once. Repeated at
    // each attempt it would fill a job's log.
    EXPECT_EQ(gaveUp.err.count(QStringLiteral("档案正被其他程序使用（例如正在备份或压缩），等待它完成，最多 1 秒")), 1)
        << gaveUp.err.toStdString();
    EXPECT_TRUE(gaveUp.err.contains(QStringLiteral("等待 1 秒后档案仍被占用，作业放弃。"))) << gaveUp.err.toStdString();

    // The default wait outlasts a hold of a few seconds.
    QProcess waiting;
    // Started without waiting for its end, because the lock has to be released while it runs.
    startStaged(waiting, archive, check);
    // A timeout is the expected result here: after three seconds the job must still be running.
    // Had it ended already, it would have given up or ignored the lock.
    EXPECT_FALSE(waiting.waitForFinished(3000)) << "the job waits while the archive is held";
    holder->exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(waiting.waitForFinished(60000));
    const QString err = QString::fromUtf8(waiting.readAllStandardError());
    EXPECT_EQ(waiting.exitCode(), 0) << err.toStdString();
    // Without --wait the notice names 600 seconds, which fixes the default.
    EXPECT_EQ(err.count(QStringLiteral("等待它完成，最多 600 秒")), 1) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(waiting.readAllStandardOutput()).startsWith(QStringLiteral("检查完毕，没有发现问题。\n")));

    // A negative number, a word and a number above the limit of 604800 seconds, which is seven
    // days. All are usage errors.
    for (const char *bad : {"-1", "soon", "999999999"}) {
        const CliRun r = run(check + QStringList{QStringLiteral("--wait"), QLatin1String(bad)}, QStringLiteral("888\n"));
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("--wait 须是 0 到 604800 之间的秒数"))) << r.err.toStdString();
    }
}

// A key change or a restore replaces what every other program read, or the
// key it opened the archive with: neither runs while another program has the
// archive open (this test's own connection), and nothing is changed.
TEST_F(CliTest, KeyChangeAndRestoreWaitForTheArchiveToBeClosedElsewhere)
{
    const QString copy = archive.file(QStringLiteral("P20261214.mdb"));
    // The copy is taken before the deletion, so it holds three employees and the archive two. The
    // count alone then tells whether a restore has taken place.
    archive.db().backupTo(copy);
    archive.db().exec(QStringLiteral("delete from baseinfo where BID='0003'"));
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    const QStringList common{QStringLiteral("--operator"), QStringLiteral("管理员")};
    // Three lines are needed: the operator's password, the new key and the new key once more. All
    // are supplied, so the refusal can only come from the archive being open.
    const CliRun rekey = runStaged(archive, QStringList{QStringLiteral("rekey")} + common,
                                   QStringLiteral("888\n新的密钥12345\n新的密钥12345"));
    EXPECT_EQ(rekey.status, 1);
    EXPECT_TRUE(rekey.err.contains(QString::fromUtf8(kArchiveOpenElsewhere))) << rekey.err.toStdString();
    const CliRun restore = runStaged(archive, QStringList{QStringLiteral("restore")} + common + QStringList{copy});
    EXPECT_EQ(restore.status, 1);
    EXPECT_TRUE(restore.err.contains(QString::fromUtf8(kArchiveOpenElsewhere))) << restore.err.toStdString();
    EXPECT_FALSE(QFile::exists(archive.file(QStringLiteral("qinghe.ini")))) << "no key was set aside";
    // Read through the connection that was open all along. It would no longer work if the key had
    // been changed under it, and it would find three rows after a restore.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 2)
        << "the archive still reads under its key and was not restored";

    // Once this program has let go, the same restore runs.
    archive.dm().disconnect();
    // The arguments are the same as in the refused attempt, so the open connection was all that
    // stood in the way.
    const CliRun alone = runStaged(archive, QStringList{QStringLiteral("restore")} + common + QStringList{copy});
    EXPECT_EQ(alone.status, 0) << alone.err.toStdString();
    // The fixture's connection was closed above, so the file is opened afresh. Three employees
    // show that the copy is now the archive.
    EXPECT_EQ(Database::open(file, TempArchive::key())->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 3);
}

// An archive the operator may not write is never exchanged for a copy elsewhere:
// the commands that would change it say so and change nothing; reading still works.
TEST_F(CliTest, CommandsThatChangeAReadOnlyArchiveSaySo)
{
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    const auto everyoneReads = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto everyoneEnters = everyoneReads | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Each case takes away one of two rights that writing needs. The folder counts because the
    // engine creates its journal beside the database, so a writable file in a closed folder cannot
    // be changed either.
    const struct {
        const char *what;
        QFile::Permissions archive;
        QFile::Permissions folder;
    } cases[] = {
        {"read-only file", everyoneReads, everyoneEnters | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther},
        {"read-only folder", everyoneReads | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther, everyoneEnters},
    };
    const QStringList common{QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--db"), file};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The modes are set while the test still has its full rights; after the change of user
        // below it might not be allowed to.
        QFile::setPermissions(archive.dir(), c.folder);
        QFile::setPermissions(file, c.archive);
        // The superuser writes anything; look at it as an ordinary operator would.
        const bool asRoot = geteuid() == 0;
        // Only the effective user is changed. The real one stays the superuser, which is what
        // allows the way back a few lines down.
        if (asRoot) {
            ASSERT_EQ(seteuid(65534), 0);
        }
        const CliRun compact = run(QStringList{QStringLiteral("compact")} + common, QStringLiteral("888\n"));
        // x.xlsx does not exist. The answer must still be the one about the archive, so the
        // archive is looked at before the workbook.
        const CliRun imported = run(QStringList{QStringLiteral("import")} + common + QStringList{QStringLiteral("x.xlsx")},
                                    QStringLiteral("888\n"));
        // Checking only reads and has to work in both cases; its status is judged together with
        // the others once the rights are back.
        const CliRun checked = run(QStringList{QStringLiteral("check")} + common, QStringLiteral("888\n"));
        if (asRoot) {
            ASSERT_EQ(seteuid(0), 0);
        }
        // The owner gets the rights back before anything is judged. The next case starts from
        // them, and the temporary folder can be removed at the end.
        QFile::setPermissions(archive.dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const QString message = QStringLiteral("数据库文件“%1”是只读的，修改将无法保存。").arg(QDir::toNativeSeparators(file));
        for (const CliRun *r : {&compact, &imported}) {
            EXPECT_EQ(r->status, 1);
            EXPECT_TRUE(r->err.startsWith(message)) << r->err.toStdString();
        }
        EXPECT_EQ(checked.status, 0) << checked.err.toStdString();
    }
}

// Asks for the help of each subcommand in both ways and holds it to one form: usage, description
// and exit codes, in Chinese.
TEST_F(CliTest, VersionAndHelpForEverySubcommandInChinese)
{
    const CliRun version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("qinghe-cli 4.0\n"));

    const CliRun overview = run({QStringLiteral("help")});
    EXPECT_EQ(overview.status, 0);
    // Kept by hand, so a new subcommand has to be added here to have its help checked.
    const QStringList names{"idcard", "lunar", "export", "backup", "report", "stats", "import",
                            "restore", "rekey", "compact", "check", "history", "reminders", "server"};
    // Names of formats and standards stay as they are written.
    static const QRegularExpression englishWord(
        QStringLiteral("\\b(?!(?:CSV|TSV|RFC|UTF|CRLF|PDF)\\b)[A-Z]{3,}\\b|\\b(on|the|and|or|then)\\b"));
    for (const QString &name : names) {
        EXPECT_TRUE(overview.out.contains(QStringLiteral("qinghe-cli ") + name + QLatin1Char(' '))) << name.toStdString();
        const CliRun asked = run({QStringLiteral("help"), name});
        const CliRun flagged = run({name, QStringLiteral("--help")});
        EXPECT_EQ(asked.status, 0) << name.toStdString();
        // help NAME and NAME --help must give the same text, which keeps the two from drifting
        // apart.
        EXPECT_EQ(asked.out, flagged.out) << name.toStdString();
        EXPECT_TRUE(asked.out.startsWith(QStringLiteral("用法：qinghe-cli ") + name)) << asked.out.toStdString();
        EXPECT_TRUE(asked.out.contains(QStringLiteral("退出码：0 完成；1 失败")));
        EXPECT_TRUE(asked.out.contains(QStringLiteral("\n说明："))) << name.toStdString() << ": says what it does";
        // Looks for words of three or more capitals other than the exempted names, and for a few
        // small English words. Either would mean that a piece of text was left untranslated.
        const QRegularExpressionMatch english = englishWord.match(asked.out);
        EXPECT_FALSE(english.hasMatch()) << name.toStdString() << ": " << english.captured(0).toStdString();
    }
    const CliRun exportHelp = run({QStringLiteral("help"), QStringLiteral("export")});
    // The line break and the two spaces before the option ask for a line of its own in the list.
    // The usage line also mentions options, and that alone is not enough.
    for (const char *option : {"--operator 操作员", "--db 档案文件", "--wait 秒数", "--dept 部门路径", "--where 字段=值",
                               "--table 表名", "--columns 列,列,..."})
        EXPECT_TRUE(exportHelp.out.contains(QLatin1String("\n  ") + QString::fromUtf8(option))) << option;

    const CliRun unknown = run({QStringLiteral("help"), QStringLiteral("nosuch")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("未知的子命令：nosuch"))) << unknown.err.toStdString();
}

// Run from cron (no session, almost no environment), a job that succeeds
// writes nothing on standard error: cron would mail it.
TEST_F(CliTest, AJobFromCronWritesNothingOnStandardError)
{
    QProcess job;
    // The environment begins empty, and no language is set either. The program must still print
    // its Chinese text as UTF-8.
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    bare.insert(QStringLiteral("HOME"), archive.dir());
    job.setProcessEnvironment(bare);
    job.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"), {QStringLiteral("idcard"), QStringLiteral("11010519491231002X")});
    ASSERT_TRUE(job.waitForFinished(30000));
    EXPECT_EQ(job.exitCode(), 0);
    // Exactly nothing, so a warning from a library counts as much as one from the program.
    EXPECT_EQ(QString::fromUtf8(job.readAllStandardError()), QString());
    EXPECT_TRUE(QString::fromUtf8(job.readAllStandardOutput()).contains(QStringLiteral("地区名称=北京市朝阳区")));
}

namespace {

// What bash completes for `qinghe-cli WORDS…`, the last word being typed, in the current folder `in`.
QStringList completed(const QStringList &words, const QString &in = QString())
{
    // Runs the packaged completion file through a small script in a real bash. The last element of
    // words is the one under the cursor; an empty one asks for everything possible at that place.
    QProcess bash;
    if (!in.isEmpty())
        bash.setWorkingDirectory(in);
    bash.start(QStringLiteral("/bin/bash"), QStringList{QStringLiteral(QH_TESTS_DIR "/cli/complete.sh"),
                                                        QStringLiteral(QH_TESTS_DIR "/../deliver/package/qinghe-cli.bash-completion")}
                                                + words);
    // A failure comes back as a single entry with bash's own message. The comparison that follows
    // then shows the reason, where an empty list would look like a command without completions.
    if (!bash.waitForFinished(30000) || bash.exitCode() != 0)
        return {QStringLiteral("bash failed: ") + QString::fromUtf8(bash.readAllStandardError())};
    return QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Takes the expected names from the program itself, so a subcommand or a reminder kind added later
// fails here until the completion file knows it.
TEST_F(CliTest, BashCompletesEverySubcommandAndTheReminderKinds)
{
    // Every subcommand the program lists completes.
    const CliRun help = run({QStringLiteral("--help")});
    QStringList listed;
    // Picks the word after the program's name in each line of the help. One subcommand can appear
    // in several lines, hence the duplicates removed below.
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("qinghe-cli ([a-z]+) ")).globalMatch(help.out))
        listed << m.captured(1);
    listed.removeDuplicates();
    listed.removeAll(QStringLiteral("help"));
    // If the pattern stopped matching the help, the list would be empty and the loop below would
    // check nothing. One name known to be there rules that out.
    ASSERT_TRUE(listed.contains(QStringLiteral("reminders")));
    QStringList offered = completed({QString()});
    for (const QString &command : std::as_const(listed))
        EXPECT_TRUE(offered.contains(command)) << command.toStdString();
    QStringList kinds;
    for (const ReminderKindInfo &k : reminderKinds())
        kinds << QLatin1String(k.name);
    // The two lists are compared in order, so the program's kinds are sorted to match the
    // completion.
    kinds.sort();
    EXPECT_EQ(completed({QStringLiteral("reminders"), QStringLiteral("--kind"), QString()}), kinds);
    EXPECT_TRUE(completed({QStringLiteral("history"), QStringLiteral("--")}).contains(QStringLiteral("--employee")));
}

// Here the candidates are mostly compared as complete lists, so a superfluous one is noticed as
// well as a missing one.
TEST_F(CliTest, BashCompletesSubcommandsOptionsTablesCategoriesAndFiles)
{
    EXPECT_EQ(completed({QStringLiteral("re")}), (QStringList{QStringLiteral("rekey"), QStringLiteral("reminders"),
                                                               QStringLiteral("report"), QStringLiteral("restore")}));
    EXPECT_EQ(completed({QStringLiteral("lunar"), QStringLiteral("--")}),
              (QStringList{QStringLiteral("--calendar"), QStringLiteral("--help")}));
    EXPECT_TRUE(completed({QStringLiteral("export"), QStringLiteral("--")}).contains(QStringLiteral("--columns")));
    EXPECT_EQ(completed({QStringLiteral("help"), QStringLiteral("ex")}), QStringList{QStringLiteral("export")});

    // The tables and the categories are the program's own.
    const CliRun help = run({QStringLiteral("export"), QStringLiteral("--help")});
    // The same reading of the usage as in the test of the export tables. The completion file is
    // thus held to the tables the program names.
    const QRegularExpressionMatch listed = QRegularExpression(QStringLiteral("--table ([a-z|]+)\\]")).match(help.out);
    ASSERT_TRUE(listed.hasMatch());
    QStringList tables = listed.captured(1).split(QLatin1Char('|'));
    tables.sort();
    EXPECT_EQ(completed({QStringLiteral("export"), QStringLiteral("--table"), QString()}), tables);
    QStringList categories;
    // A category can be given by its number or by its column, so each adds two candidates. The one
    // without a column goes by age.
    for (int i = 0; i < int(statCategories().size()); ++i) {
        categories << QString::number(i);
        const QString column = QLatin1String(statCategories().at(i).column);
        categories << (column.isEmpty() ? QStringLiteral("age") : column);
    }
    // Sorted as text and not by value, so that 10 would stand before 2, which is the order the
    // completion has to give.
    categories.sort();
    EXPECT_EQ(completed({QStringLiteral("stats"), QString()}), categories);

    // Files: the kind each argument takes.
    QDir folder(archive.dir());
    // The files stay empty, since completion goes by their names alone. Each kind stands for an
    // argument of some subcommand.
    for (const char *name : {"a.xls", "b.xlsx", "c.mdb", "d.pdf", "e.rmf"})
        QFile(folder.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    folder.mkdir(QStringLiteral("folder"));
    // Only workbooks are offered, although the archive itself lies in the same folder. The
    // subfolder belongs to the list because the wanted file may be inside it.
    EXPECT_EQ(completed({QStringLiteral("import"), QString()}, archive.dir()),
              (QStringList{QStringLiteral("a.xls"), QStringLiteral("b.xlsx"), QStringLiteral("folder")}));
    EXPECT_TRUE(completed({QStringLiteral("restore"), QString()}, archive.dir()).contains(QStringLiteral("c.mdb")));
    EXPECT_FALSE(completed({QStringLiteral("restore"), QString()}, archive.dir()).contains(QStringLiteral("a.xls")));
    // A backup is given a folder to write to, so none of the files may be offered.
    EXPECT_EQ(completed({QStringLiteral("backup"), QString()}, archive.dir()), QStringList{QStringLiteral("folder")});
}

// On a desktop whose only Chinese font is Noto CJK (which draws 青 and the
// radical ⻘ with one glyph), a printed PDF's text still reads as printed.
TEST_F(CliTest, APrintedPdfReadsAsPrintedWithNotoCjkTheOnlyChineseFont)
{
    const QString noto = QStringLiteral("/usr/share/fonts/opentype/noto");
    ASSERT_TRUE(QDir(noto).exists()) << "fonts-noto-cjk is one of the packages";
    const QString config = archive.file(QStringLiteral("fonts.conf"));
    {
        // This configuration replaces the system's, so the program sees no fonts but those of the
        // two folders. The cache goes into the test's folder, since one made for other fonts has
        // no place here.
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "  <dir>%1</dir>\n  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                  "  <cachedir>%2</cachedir>\n</fontconfig>\n")
                       .arg(noto, archive.file(QStringLiteral("fontcache")))
                       .toUtf8());
    }
    QDir(archive.dir()).mkpath(QStringLiteral("report"));
    QFile::copy(QStringLiteral(QH_APP_DIR "/report/baseinfo.rmf"), archive.file(QStringLiteral("report/baseinfo.rmf")));
    // The name begins with 青, the very character that shares its glyph, and is long enough to be
    // recognised in the extracted text.
    archive.db().exec(QStringLiteral("update baseinfo set Name='青禾一二', Nation='汉族' where BID='0001'"));
    QProcessEnvironment onlyNoto;
    // Handed to the child alone; the test process keeps its own fonts.
    onlyNoto.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    const QString pdf = archive.file(QStringLiteral("卡片.pdf"));
    const CliRun r = runStaged(archive, {QStringLiteral("report"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                                         QStringLiteral("--dept"), QStringLiteral("技术部"), QStringLiteral("baseinfo.rmf"), pdf},
                               QStringLiteral("888"), onlyNoto);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    const QString used = QString::fromUtf8(fonts.readAllStandardOutput());
    // Shows that the PDF really uses the font in question. Had the program found another one, the
    // text below could be right without proving anything.
    EXPECT_TRUE(used.contains(QStringLiteral("Noto"))) << "printed with Noto CJK: " << used.toStdString();
    const QString text = qh::test::pdfText(pdf, false); // fails on any radical in the text
    EXPECT_TRUE(text.contains(QStringLiteral("青禾一二"))) << text.left(300).toStdString();
}
