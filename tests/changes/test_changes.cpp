/*
 * Exercises transfers and resignations against a temporary archive, through the windows, the main
 * window's commands and the save functions themselves. The fixture fills the personnel list; a
 * test typically picks the current row, drives a window and then compares the recorded messages
 * with the rows in baseinfo, personchang and lzda. Modal windows need their callback or answer
 * registered with the recorder before the action that opens them. Later tests cover the history
 * lists over the two tables: searching, deleting, printing to PDF and exporting from the command
 * line.
 */
#include "support/LoggedIn.h"
#include "support/TempArchive.h"
#include "support/PdfText.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "app/TfrmMain.h"
#include "personnel/PersonnelList.h"
#include "changes/ChangeRules.h"
#include "changes/Tfrmdiaodong.h"
#include "changes/Tfrmlizhi.h"
#include "cli/CliCommands.h"
#include "records/RecordRules.h"
#include "records/TfrmRecordList.h"
#include "report/ReportEngine.h"
#include "ui/Dialogs.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::LoggedInAsAdministrator;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// The login comes before the archive and the recorder, since members are built in declaration
// order. The recorder collects message texts and serves the dialogs a test opens. In baseinfo sflz
// is 0 for a current employee and 1 for one who left; a BID may repeat between the two, so a query
// has to say which holder it means.
class ChangeTest : public ::testing::Test {
protected:
    LoggedInAsAdministrator loggedIn;
    void SetUp() override
    {
        // Two current and two former people. 0001 belongs to both 张三 and 前任张, which lets the tests
        // catch code that finds people by number alone. The list is loaded last so that it
        // contains the rows just written.
        add("0001", "张三", "技术部/软件组", 0);
        add("0002", "李四", "财务部", 0);
        add("0003", "王五", "销售部", 1); // left earlier
        add("0001", "前任张", "销售部", 1); // a former holder of 0001
        loadPersonnelList(db(), personnel());
    }
    void add(const char *bid, const char *name, const char *dept, int sflz)
    {
        // The update goes by the row's id because the number can belong to two rows.
        const qint64 id = archive.addPerson(QString::fromUtf8(bid), QString::fromUtf8(name), sflz);
        db().exec(QStringLiteral("update baseinfo set Department=?, WorkType='技术', Business='职员', Technical='工程师' "
                                 "where id=?"),
                  {QString::fromUtf8(dept), id});
    }
    Database &db() { return archive.db(); }
    ListModel &personnel() { return archive.dm().UniQuery1(); }
    ListModel &list() { return archive.dm().UniQuery8(); }
    // Makes the row with this number current in the personnel list. An unknown number leaves the
    // current row as it was.
    void choose(const char *bid)
    {
        for (int r = 0; r < personnel().rowCount(); ++r) {
            if (personnel().text(r, QStringLiteral("BID")) == QLatin1String(bid))
                personnel().setCurrentRow(r);
        }
    }
    // The column name is spliced into the SQL because a placeholder can stand only for a value, so
    // pass fixed names only. The sflz=0 condition skips a former holder of the number.
    QString personValue(const char *column, const char *bid = "0001")
    {
        return db().scalar(QStringLiteral("select %1 from baseinfo where BID=? and sflz=0").arg(QLatin1String(column)),
                           {QString::fromLatin1(bid)})
            .toString();
    }
    // Sorted, so a test does not depend on the list's row order. Duplicates are kept: a row joined
    // to two people would show up as an extra entry.
    QStringList shown(const char *field)
    {
        QStringList values;
        for (int r = 0; r < list().rowCount(); ++r)
            values << list().text(r, QLatin1String(field));
        values.sort();
        return values;
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(ChangeTest, ATransferWritesTheHistoryAndMovesTheEmployee)
{
    choose("0001");
    Tfrmdiaodong window(archive.dm(), QStringLiteral("0001"));
    EXPECT_EQ(child<QLineEdit>(&window, "OldDeptEdt")->text(), QStringLiteral("技术部/软件组"));
    EXPECT_EQ(child<QLineEdit>(&window, "OperatorEdt")->text(), QStringLiteral("管理员"));
    // All four new values empty: refused.
    for (const char *name : {"WorkTypeCmb", "BusinessCmb", "TechnicalCmb"})
        child<QComboBox>(&window, name)->setCurrentText(QString());
    setText(&window, "DeptEdt", QString());
    click(&window, "OkBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请输入调动后的信息！")});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from personchang")).toInt(), 0);
    // Three cleared and one set: saved, the cleared ones as empty texts.
    setText(&window, "DeptEdt", QStringLiteral("销售部"));
    child<QDateEdit>(&window, "DateDTP")->setDate(QDate(2015, 1, 31));
    setText(&window, "MemoEdt", QStringLiteral("  轮岗  "));
    recorder.clear();
    click(&window, "OkBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    const ResultSet row = db().query(QStringLiteral("select * from personchang"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.integer(0, QStringLiteral("ID")), 1);
    EXPECT_EQ(row.text(0, QStringLiteral("OldDeaPart")), QStringLiteral("技术部/软件组"));
    EXPECT_EQ(row.text(0, QStringLiteral("NewDeaPart")), QStringLiteral("销售部"));
    EXPECT_EQ(row.text(0, QStringLiteral("OldWorkType")), QStringLiteral("技术"));
    // The cleared work type is stored as an empty text here and in baseinfo below; it does not
    // fall back to the old value 技术.
    EXPECT_EQ(row.text(0, QStringLiteral("NewWorkType")), QString());
    EXPECT_EQ(row.text(0, QStringLiteral("ChangDate")), QStringLiteral("2015-01-31"));
    EXPECT_EQ(row.text(0, QStringLiteral("Memo")), QStringLiteral("轮岗"));
    EXPECT_EQ(row.text(0, QStringLiteral("Operator")), QStringLiteral("管理员"));
    EXPECT_EQ(personValue("Department"), QStringLiteral("销售部"));
    EXPECT_EQ(personValue("WorkType"), QString());
    EXPECT_EQ(personnel().fieldText(QStringLiteral("Department")), QStringLiteral("销售部")) << "the grid at once";
    EXPECT_EQ(db().scalar(QStringLiteral("select Department from baseinfo where Name='前任张'")).toString(),
              QStringLiteral("销售部"))
        << "the former holder of the number is not touched";
}

TEST_F(ChangeTest, AFailingHistoryRowTakesThePersonnelChangeBack)
{
    // The trigger makes the history insert fail in the middle of the save. The department must
    // then still be 财务部 in the table and in the loaded list, so a save writes both the person and
    // the history or neither.
    db().exec(QStringLiteral("create trigger refuse_history before insert on personchang "
                             "begin select raise(abort, 'refused by test'); end"));
    choose("0002");
    Tfrmdiaodong window(archive.dm(), QStringLiteral("0002"));
    setText(&window, "DeptEdt", QStringLiteral("人力资源部"));
    click(&window, "OkBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("refused by test")});
    EXPECT_EQ(personValue("Department", "0002"), QStringLiteral("财务部"));
    EXPECT_EQ(personnel().fieldText(QStringLiteral("Department")), QStringLiteral("财务部"));

    // A transfer that changes nothing but the remark is recorded like any other.
    db().exec(QStringLiteral("drop trigger refuse_history"));
    // A fresh window starts with the new values equal to the old ones, so saving with only a
    // remark stores OldDeaPart=NewDeaPart and OldTech=NewTech.
    Tfrmdiaodong again(archive.dm(), QStringLiteral("0002"));
    setText(&again, "MemoEdt", QStringLiteral("只改说明"));
    recorder.clear();
    click(&again, "OkBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from personchang where OldDeaPart=NewDeaPart and "
                                         "OldTech=NewTech and Memo='只改说明'"))
                  .toInt(),
              1);
}

TEST_F(ChangeTest, AResignationMarksExactlyTheChosenEmployee)
{
    TfrmMain main(archive.dm());
    choose("0001");
    // Registered before the command because the dialog runs inside runCommand(). The first click
    // is refused and leaves the dialog open, so the same callback can fill in the reason and click
    // again.
    recorder.onNextDialog([](QDialog *d) {
        click(d, "OkBtn"); // no reason
        auto *reason = child<QComboBox>(d, "ReasonCmb");
        reason->setCurrentText(QStringLiteral("  另谋高就  "));
        click(d, "OkBtn");
    });
    main.runCommand(QStringLiteral("resign"));
    EXPECT_EQ(recorder.texts(), (QStringList{"请填写离职原因！", "保存成功！"}));
    const ResultSet row = db().query(QStringLiteral("select * from lzda"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, QStringLiteral("LZ_YY")), QStringLiteral("另谋高就")) << "typed, trimmed";
    EXPECT_EQ(row.text(0, QStringLiteral("LZ_Dept1")), QStringLiteral("技术部/软件组"));
    // No current 0001 remains and two former ones do: 张三, who has just left, and 前任张 from the
    // fixture.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from baseinfo where BID='0001' and sflz=0")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from baseinfo where BID='0001' and sflz=1")).toInt(), 2);
    QStringList left;
    for (int r = 0; r < personnel().rowCount(); ++r)
        left << personnel().text(r, QStringLiteral("BID"));
    EXPECT_EQ(left, QStringList{QStringLiteral("0002")}) << "the employee leaves the main grid";
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数1人"));

    // The employee left meanwhile (another window, another program): nothing is written.
    choose("0002");
    // The window opens while 0002 is still employed; the update behind it then marks the person as
    // left. The save must check the database again and not rely on what was read at opening. lzda
    // keeps only the row of 张三.
    Tfrmlizhi late(archive.dm(), QStringLiteral("0002"));
    db().exec(QStringLiteral("update baseinfo set sflz=1 where BID='0002'"));
    child<QComboBox>(&late, "ReasonCmb")->setCurrentText(QStringLiteral("退休"));
    recorder.clear();
    click(&late, "OkBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("这位员工在数据库中已不存在或已经离职，离职没有保存。")});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from lzda")).toInt(), 1);

    // With no employee in the grid, the commands say so.
    personnel().close();
    recorder.clear();
    main.runCommand(QStringLiteral("resign"));
    main.runCommand(QStringLiteral("transfer"));
    EXPECT_EQ(recorder.texts(), (QStringList{"没有要离职的人员数据！", "没有要调动的人员数据！"}));
}

TEST_F(ChangeTest, HistoriesShowEachRowOnceAndSearchWhatTheyAreAskedFor)
{
    const auto transfer = [this](int id, const char *bid, const char *date, const char *to, const char *memo) {
        db().exec(QStringLiteral("insert into personchang (ID, BID, ChangDate, OldDeaPart, NewDeaPart, Memo) "
                                 "values (?,?,?,'技术部',?,?)"),
                  {id, QString::fromLatin1(bid), QString::fromLatin1(date), QString::fromUtf8(to), QString::fromUtf8(memo)});
    };
    // The apostrophe checks that a search text reaches the query intact and does not end an SQL
    // string early.
    transfer(1, "0001", "2015-01-01", "销售部/一组", "O'Brien 推荐");
    transfer(2, "0002", "2015-01-31", "财务部", "");
    transfer(3, "0002", "2015-02-01", "华东销售中心", "");
    db().exec(QStringLiteral("insert into lzda (ID, BID, LZ_Date, LZ_YY) values (1, '0003', '2014-06-30', '退休')"));
    db().exec(QStringLiteral("insert into lzda (ID, BID, LZ_Date, LZ_YY) values (2, '0001', '2012-03-01', '调离')"));

    TfrmRecordList transfers(archive.dm(), transferHistory());
    EXPECT_EQ(transfers.windowTitle(), QStringLiteral("员工调动信息"));
    EXPECT_EQ(transfers.action("AddBtn"), nullptr);
    EXPECT_EQ(transfers.action("EditBtn"), nullptr);
    EXPECT_EQ(shown("Name"), (QStringList{"张三", "李四", "李四"})) << "0001's transfer with its current holder";
    // Each case gives a criterion, the match mode, a text or a date range and the expected IDs.
    // The range includes both ends: 2015-01-01 and 2015-01-31 are found, 2015-02-01 is not. A
    // fuzzy 销售 finds 销售部/一组 and 华东销售中心; the same text matched exactly finds nothing, since no
    // department is called just that.
    const struct {
        const char *criterion;
        bool fuzzy;
        QString text;
        QDate from, to;
        QStringList ids;
    } searches[] = {
        {"调动日期", true, {}, QDate(2015, 1, 1), QDate(2015, 1, 31), {"1", "2"}},
        {"现部门", true, "销售", {}, {}, {"1", "3"}},
        {"说明", true, "O'Brien", {}, {}, {"1"}},
        {"现部门", false, "销售", {}, {}, {}},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.criterion);
        // The case can be captured by reference because the dialog runs inside trigger() below,
        // within the same loop pass.
        recorder.onNextDialog([&s](QDialog *d) {
            auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
            criterion->setCurrentIndex(criterion->findText(QString::fromUtf8(s.criterion)));
            child<QRadioButton>(d, s.fuzzy ? "rbFuzzy" : "rbExact")->setChecked(true);
            setText(d, "SearchStrEdt", s.text);
            if (s.from.isValid()) {
                child<QDateEdit>(d, "DTP1")->setDate(s.from);
                child<QDateEdit>(d, "DTP2")->setDate(s.to);
            }
            click(d, "SearchBtn");
        });
        transfers.action("FindBtn")->trigger();
        EXPECT_EQ(shown("ID"), s.ids);
    }
    // Deleting a history row changes no employee.
    transfers.action("RefreshBtn")->trigger();
    recorder.answerNextQuestion(true);
    transfers.action("DelBtn")->trigger();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from personchang")).toInt(), 2);
    EXPECT_EQ(personValue("Department"), QStringLiteral("技术部/软件组"));
    // Closes the first window before the next one opens, because both show their rows in the same
    // list.
    transfers.reject();

    TfrmRecordList resignations(archive.dm(), resignationHistory());
    EXPECT_EQ(resignations.windowTitle(), QStringLiteral("员工离职信息"));
    EXPECT_EQ(shown("Name"), (QStringList{"前任张", "王五"})) << "a resignation shows its former employee";
    recorder.clear();
    // The temporary archive has no template of that name, so printing ends in a message instead of
    // a preview.
    resignations.action("PrintBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("找不到报表文件“lizhi.rmf”，重新安装软件可能会解决问题。")});
}

TEST_F(ChangeTest, HistoryTemplatesPrintEveryListedColumnAndTheCommandLineExportsThem)
{
    db().exec(QStringLiteral("insert into personchang (ID, BID, ChangDate, OldDeaPart, NewDeaPart, OldWorkType, "
                             "NewWorkType, OldTech, NewTech, OldBuss, NewBuss, Operator, Memo) values (1, '0002', "
                             "'2015-01-31', '技术部', '财务部', '技术', '会计', '工程师', '会计师', '职员', '主管', '管理员', '轮岗')"));
    db().exec(QStringLiteral("insert into lzda (ID, BID, LZ_Date, LZ_Dept1, LZ_GZ, LZ_ZW, LZ_ZC, LZ_YY, LZ_Reg) values "
                             "(1, '0003', '2014-06-30', '销售部', '销售', '经理', '经济师', '退休', '管理员')"));
    // The expected texts mix a column caption, stored values and the name that comes from
    // baseinfo, so one print checks template, data and join together.
    const struct {
        const RecordKind *kind;
        QStringList expected;
    } cases[] = {{&transferHistory(), {"现职务", "2015-01-31", "会计师", "主管", "轮岗", "李四"}},
                 {&resignationHistory(), {"离职原因", "2014-06-30", "经济师", "退休", "王五"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind->table);
        // The engine takes its rows from the open list, so the list is opened first and then
        // bound, and prepare() has to run before the export.
        openRecordList(db(), list(), *c.kind);
        ReportEngine engine;
        ASSERT_TRUE(engine.load(QStringLiteral(QH_APP_DIR "/report/") + QLatin1String(c.kind->reportTemplate)));
        engine.bindList(&list());
        engine.prepare();
        const QString pdf = archive.file(QLatin1String(c.kind->table) + QStringLiteral(".pdf"));
        engine.exportPdf(pdf);
        const QString printed = pdfText(pdf);
        for (const QString &e : c.expected)
            EXPECT_TRUE(printed.contains(e)) << e.toStdString() << "\n" << printed.toStdString();
    }
    for (const char *table : {"personchang", "lzda"}) {
        QString input = QStringLiteral("888\n"), out, err;
        QTextStream in(&input), outStream(&out), errStream(&err);
        cli::CliContext context{archive.dir(), &in, &outStream, &errStream, false, false, {}};
        const int status = cli::runCli({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                                        QStringLiteral("--table"), QLatin1String(table),
                                        archive.file(QLatin1String(table) + QStringLiteral(".xlsx"))},
                                       context);
        outStream.flush();
        errStream.flush();
        EXPECT_EQ(status, 0) << err.toStdString();
        // Each table holds one row here, and the command prints the number of rows it exported.
        EXPECT_EQ(out, QStringLiteral("1\n"));
    }
}

// The rows a transfer, a resignation and a reinstatement write go through the
// write path: the history lists open on their tables show them at once.
TEST_F(ChangeTest, TheHistoryListsShowTheRowsAChangeWritesAtOnce)
{
    // Two lists of the test's own, open on their tables before anything is saved. No reload
    // follows, so a new row can show up only if the save itself brings the open lists up to date.
    ListModel transfers;
    ListModel resignations;
    openRecordList(db(), transfers, *findHistoryKind(QStringLiteral("personchang")));
    openRecordList(db(), resignations, *findHistoryKind(QStringLiteral("lzda")));
    const int resignedBefore = resignations.rowCount();
    ASSERT_EQ(transfers.rowCount(), 0);
    const auto zhang = currentEmployeeNow(db(), QStringLiteral("0001"));
    ASSERT_TRUE(zhang.has_value());
    saveTransfer(db(), *zhang, {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("财务部"), {}, {}, {}, {}});
    ASSERT_EQ(transfers.rowCount(), 1);
    EXPECT_EQ(transfers.text(0, QStringLiteral("NewDeaPart")), QStringLiteral("财务部"));
    const auto li = currentEmployeeNow(db(), QStringLiteral("0002"));
    ASSERT_TRUE(li.has_value());
    saveResignation(db(), *li, {QDate(2026, 4, 1), QStringLiteral("管理员"), QStringLiteral("个人原因")});
    EXPECT_EQ(resignations.rowCount(), resignedBefore + 1);
}
