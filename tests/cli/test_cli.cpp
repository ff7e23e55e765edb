#include "support/TempArchive.h"

#include "admin/PasswordHash.h"
#include "cli/CliCommands.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

struct CliRun {
    int status;
    QString out;
    QString err;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::copy(QStringLiteral(QH_APP_DIR "/regioncode.dat"), archive.file(QStringLiteral("regioncode.dat")));
        for (int i = 1; i <= 3; ++i) {
            const qint64 id = archive.addPerson(QStringLiteral("000%1").arg(i), QStringLiteral("员工%1").arg(i));
            archive.db().exec(QStringLiteral("update baseinfo set Department=?, Sex=? where id=?"),
                              {i == 3 ? QStringLiteral("财务部") : QStringLiteral("技术部/软件组"),
                               i == 2 ? QStringLiteral("女") : QStringLiteral("男"), id});
        }
        archive.db().exec(QStringLiteral("insert into operator (username, userpass) values (?,?)"),
                          {QStringLiteral("访客"), hashPassword(QStringLiteral("guest"), HashCost::Minimal)});
    }

    CliRun run(const QStringList &args, const QString &stdinText = QString())
    {
        QString input = stdinText, out, err;
        QTextStream in(&input), outStream(&out), errStream(&err);
        cli::CliContext context{archive.dir(), &in, &outStream, &errStream, false};
        const int status = cli::runCli(args, context);
        outStream.flush();
        errStream.flush();
        return {status, out, err};
    }

    TempArchive archive;
};

} // namespace

TEST_F(CliTest, IdCardPrintsTheSixFieldsOrTheMessage)
{
    const CliRun ok = run({QStringLiteral("idcard"), QStringLiteral("11010119900512006x")});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, QStringLiteral("类型=18位号码\n地区代码=110101\n地区名称=北京市东城区\n生日=1990年5月12日\n"
                                     "性别=女\n校验=校验正确\n"));
    const CliRun bad = run({QStringLiteral("idcard"), QStringLiteral("110101199005120018")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, QStringLiteral("输入的身份证号码不正确！\n"));
    EXPECT_EQ(run({QStringLiteral("idcard")}).status, 2);
}

TEST_F(CliTest, ExportWritesTheChosenEmployees)
{
    const QString out = archive.file(QStringLiteral("部门.xlsx"));
    const CliRun r = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                       QStringLiteral("--dept"), QStringLiteral("技术部"), QStringLiteral("--where"),
                       QStringLiteral("Sex=男"), out},
                      QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\n"));
    EXPECT_TRUE(QFile::exists(out));

    const CliRun all = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                         QStringLiteral("--columns"), QStringLiteral("BID,Name"), out},
                        QStringLiteral("888\n"));
    EXPECT_EQ(all.out, QStringLiteral("3\n"));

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

TEST_F(CliTest, LunarPrintsTheStatusBarTextsOrTheCalendarsNames)
{
    const CliRun status = run({QStringLiteral("lunar"), QStringLiteral("2016-05-08")});
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.out, QStringLiteral("2016年 4月 2日\n母亲节 救助贫困母亲日 世界红十字日 世界微笑日\n"));
    EXPECT_EQ(run({QStringLiteral("lunar"), QStringLiteral("2017-07-23")}).out, QStringLiteral("2017年 闰6月 1日\n\n"));

    const CliRun calendar = run({QStringLiteral("lunar"), QStringLiteral("--calendar"), QStringLiteral("2016-06-19")});
    EXPECT_EQ(calendar.status, 0);
    EXPECT_EQ(calendar.out, QStringLiteral("农历=二零一六年五月十五\n节气=\n干支=丙申(猴)年甲午月壬申日\n节日=父亲节\n"));
    EXPECT_TRUE(run({QStringLiteral("lunar"), QStringLiteral("--calendar"), QStringLiteral("2016-03-20")})
                    .out.contains(QStringLiteral("节气=春分\n")));

    const CliRun outside = run({QStringLiteral("lunar"), QStringLiteral("2060-01-01")});
    EXPECT_EQ(outside.status, 1);
    EXPECT_FALSE(outside.err.isEmpty());
    EXPECT_EQ(run({QStringLiteral("lunar"), QStringLiteral("2016-13-01")}).status, 2);
    EXPECT_EQ(run({QStringLiteral("lunar"), QStringLiteral("--help")}).status, 0);
}

TEST_F(CliTest, ExportTableWritesTheSideRecordListAsItsWindowShowsIt)
{
    archive.db().exec(QStringLiteral("update baseinfo set EmployDate='2015-03-01'"));
    archive.db().exec(QStringLiteral("update zdsz set zd_name='进厂日期', sg=0 where zd='EmployDate'"));
    archive.db().exec(QStringLiteral("insert into ldht (BID, StartDate, EndDate, Cizhi) values "
                                     "('0001', '2016-03-01', '2019-02-28', ''), ('0003', '2017-01-01', '2020-12-31', '')"));
    const QString out = archive.file(QStringLiteral("合同.xlsx"));
    const CliRun r = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                          QStringLiteral("--table"), QStringLiteral("ldht"), out},
                         QStringLiteral("888\n"));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), out, QStringLiteral("full")});
    ASSERT_TRUE(python.waitForFinished(120000));
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput())
                                .array()[0].toObject()[QStringLiteral("rows")].toArray();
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
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("访客"),
                   QStringLiteral("--table"), QStringLiteral("ldht"), out},
                  QStringLiteral("guest\n"))
                  .status,
              0);
    const CliRun refused = run({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("访客"),
                                QStringLiteral("--table"), QStringLiteral("peixun"), out},
                               QStringLiteral("guest\n"));
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));
}

TEST_F(CliTest, WrongPasswordAndMissingPermissionTouchNothing)
{
    const QString backups = archive.file(QStringLiteral("copies"));
    const CliRun wrong = run({QStringLiteral("backup"), QStringLiteral("--operator"), QStringLiteral("管理员"), backups},
                          QStringLiteral("999\n"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, QStringLiteral("密码错误，请重新输入！\n"));
    const CliRun refused = run({QStringLiteral("backup"), QStringLiteral("--operator"), QStringLiteral("访客"), backups},
                            QStringLiteral("guest\n"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, QStringLiteral("对不起，您没有这个权限！\n"));
    EXPECT_FALSE(QDir(backups).exists());
    EXPECT_EQ(run({QStringLiteral("check")}).status, 1) << "no operator given";
}

TEST_F(CliTest, BackupMakesTheDaysEncryptedCopy)
{
    const QString backups = archive.file(QStringLiteral("copies"));
    const CliRun r = run({QStringLiteral("backup"), QStringLiteral("--operator"), QStringLiteral("管理员"), backups},
                      QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QString file = r.out.trimmed();
    EXPECT_TRUE(file.startsWith(backups));
    auto copy = Database::open(file, TempArchive::key());
    EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 3);
}

TEST_F(CliTest, CheckReportsFindings)
{
    const QStringList args{QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员")};
    const CliRun clean = run(args, QStringLiteral("888\n"));
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_EQ(clean.out, QStringLiteral("检查完毕，没有发现问题。\n"));
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("重号"));
    archive.db().exec(QStringLiteral("insert into ldht (ID, BID) values (1, 'nobody')"));
    const CliRun found = run(args, QStringLiteral("888\n"));
    EXPECT_EQ(found.status, 1);
    EXPECT_TRUE(found.out.contains(QStringLiteral("在职人员编号重复：0001")));
    EXPECT_TRUE(found.out.contains(QStringLiteral("ldht 中有 1 条记录找不到对应的人员")));
}

TEST_F(CliTest, ReportWritesOneCardPerEmployee)
{
    QDir(archive.dir()).mkpath(QStringLiteral("report"));
    for (const char *name : {"baseinfo.rmf", "ldht.rmf"})
        QFile::copy(QStringLiteral(QH_APP_DIR "/report/") + QLatin1String(name),
                    archive.file(QStringLiteral("report/") + QLatin1String(name)));
    archive.db().exec(QStringLiteral("update zdsz set zd_name='所在科室', sg=0 where zd='Department'"));
    const QString pdf = archive.file(QStringLiteral("cards.pdf"));
    const CliRun r = run({QStringLiteral("report"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                          QStringLiteral("--dept"), QStringLiteral("技术部"), QStringLiteral("baseinfo.rmf"), pdf},
                         QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n")) << "two employees in 技术部, one card each";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(extracted.contains(QStringLiteral("员工2")));
    EXPECT_TRUE(extracted.contains(QStringLiteral("所在科室"))) << "the card uses the current captions";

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

TEST_F(CliTest, DamagedDatabaseGivesTheEnginesMessage)
{
    const QString damaged = archive.file(QStringLiteral("damaged.mdb"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'z'));
    f.close();
    const CliRun r = run({QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                       QStringLiteral("--db"), damaged},
                      QStringLiteral("888\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("file is encrypted or is not a database\n"));
}

TEST_F(CliTest, TheStagedProgramReadsThePasswordFromStandardInput)
{
    QProcess cli;
    cli.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"),
              {QStringLiteral("check"), QStringLiteral("--operator"), QStringLiteral("管理员"), QStringLiteral("--db"),
               archive.file(QStringLiteral("persondata.mdb"))});
    ASSERT_TRUE(cli.waitForStarted());
    cli.write("888\n");
    cli.closeWriteChannel();
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()), QStringLiteral("检查完毕，没有发现问题。\n"));

    QProcess help;
    help.start(QStringLiteral(QH_APP_DIR "/qinghe-cli"), {QStringLiteral("export"), QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(help.readAllStandardOutput()).startsWith(QStringLiteral("用法：qinghe-cli export")));
}
