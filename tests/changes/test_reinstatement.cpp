/*
 * Checks how former employees are brought back and how their archive is shown, searched, printed
 * and deleted. Tfrmfuzhi lists the resignation rows; choosing one fills its entries, and save()
 * makes the person's baseinfo row current again, writes an fzda row and removes the lzda row,
 * together or not at all. The number gets a suffix only when a current employee holds it.
 * Tfrmlizhi_history shows people with sflz=1, so a reinstated person drops out of it. Dialog
 * callbacks and answers are registered with the recorder before the action that needs them.
 */
#include "support/LoggedIn.h"
#include "support/DocumentFiles.h"
#include "support/TempArchive.h"
#include "support/PdfText.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "app/TfrmMain.h"
#include "personnel/PersonnelList.h"
#include "changes/ChangeRules.h"
#include "changes/Tfrmfuzhi.h"
#include "changes/Tfrmlizhi_history.h"
#include "documents/DocumentRules.h"
#include "documents/TfrmAttachments.h"
#include "cli/CliCommands.h"
#include "records/RecordRules.h"
#include "records/TfrmRecordSearch.h"
#include "report/ReportEngine.h"
#include "report/TfrmPreview.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QLabel>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::LoggedInAsAdministrator;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// Starts with 赵一 and 钱二, who have left, and 孙三, who is employed. The reinstatement window fills
// UniQuery7, the main personnel list is UniQuery1, and the archive and the reinstatement history
// both use UniQuery8.
class ReinstatementTest : public ::testing::Test {
protected:
    LoggedInAsAdministrator loggedIn;
    void SetUp() override
    {
        // A date gives the former person a resignation row as well. A null date stands for a
        // current employee or, in some tests, for somebody who left without such a row.
        add("0012", "赵一", "技术部", 1, "2015-06-30");
        add("0020", "钱二", "财务部", 1, "2016-01-31");
        add("0030", "孙三", "销售部", 0, nullptr);
        loadPersonnelList(db(), personnel());
    }
    // A personnel row; a former one gets its resignation row with the values at leaving.
    qint64 add(const char *bid, const char *name, const char *dept, int sflz, const char *leftOn)
    {
        const qint64 id = archive.addPerson(QString::fromUtf8(bid), QString::fromUtf8(name), sflz);
        db().exec(QStringLiteral("update baseinfo set Department=?, WorkType='技术', Business='职员', Technical='工程师' "
                                 "where id=?"),
                  {QString::fromUtf8(dept), id});
        if (leftOn)
            db().exec(QStringLiteral("insert into lzda (ID, BID, LZ_Date, LZ_Dept1, LZ_GZ, LZ_ZW, LZ_ZC, LZ_YY, LZ_Reg) "
                                     "values (?,?,?,?, '技术', '职员', '工程师', '个人原因', '李登记')"),
                      {db().nextId(QStringLiteral("lzda"), QStringLiteral("ID")), QString::fromUtf8(bid),
                       QString::fromUtf8(leftOn), QString::fromUtf8(dept)});
        return id;
    }
    Database &db() { return archive.db(); }
    ListModel &personnel() { return archive.dm().UniQuery1(); }
    ListModel &resigned() { return archive.dm().UniQuery7(); }
    // Searches by name, since numbers repeat in several tests. Returns -1 when the person is not
    // offered, which is also how a test checks that somebody is gone.
    int rowOf(const char *name)
    {
        for (int r = 0; r < resigned().rowCount(); ++r) {
            if (resigned().text(r, QStringLiteral("Name")) == QString::fromUtf8(name))
                return r;
        }
        return -1;
    }
    // Reads any single number, not just counts: several tests fetch sflz or an id with it.
    qint64 count(const QString &sql, const QVariantList &params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }
    // Calls save() directly instead of clicking the button. The department and the other entries
    // keep what chooseRow() put there, unless the test changed them before.
    void fillAndSave(Tfrmfuzhi &window, const char *reason = "返聘")
    {
        setText(&window, "ReasonEdt", QString::fromUtf8(reason));
        window.save();
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(ReinstatementTest, ATakenNumberGetsTheFirstFreeLetterAndTheValuesAtLeavingAreKept)
{
    // 0012 is held by a current employee now, and so is 0012A.
    add("0012", "新赵", "技术部", 0, nullptr);
    add("0012A", "新赵A", "技术部", 0, nullptr);
    personnel().reload(); // the fixture wrote those rows behind the list's back
    Tfrmfuzhi window(archive.dm());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("员工复职"));
    ASSERT_EQ(resigned().rowCount(), 2) << "one row per resignation, with the former holder only";
    window.chooseRow(rowOf("赵一"));
    EXPECT_EQ(child<QLineEdit>(&window, "IDEdt")->text(), QStringLiteral("0012"));
    EXPECT_EQ(child<QLineEdit>(&window, "DeptEdt")->text(), QStringLiteral("技术部"));
    EXPECT_EQ(child<QComboBox>(&window, "WorkTypeCmb")->currentText(), QStringLiteral("技术"));
    // Two entries are changed before the save, so the history row below can tell the values at
    // leaving (技术部, 技术) from the new ones (生产部, 质检).
    child<QComboBox>(&window, "WorkTypeCmb")->setCurrentText(QStringLiteral("质检"));
    setText(&window, "DeptEdt", QStringLiteral("生产部"));
    QSignalSpy personnelChanged(&window, &Tfrmfuzhi::personnelChanged);
    fillAndSave(window);

    // 0012 and 0012A are both held by current employees, so the first free number is 0012B. The
    // new number is announced before the success message.
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("当前已存在〖0012〗编号,该复职人员\n\n编号系统将重新命名为〖0012B〗！"),
                                             QStringLiteral("保存成功！")}));
    EXPECT_EQ(personnelChanged.count(), 1);
    const ResultSet person = db().query(QStringLiteral("select BID, sflz, Department, WorkType from baseinfo where Name='赵一'"));
    EXPECT_EQ(person.text(0, QStringLiteral("BID")), QStringLiteral("0012B"));
    EXPECT_EQ(person.integer(0, QStringLiteral("sflz")), 0);
    EXPECT_EQ(person.text(0, QStringLiteral("Department")), QStringLiteral("生产部"));
    EXPECT_EQ(person.text(0, QStringLiteral("WorkType")), QStringLiteral("质检"));
    const ResultSet fz = db().query(QStringLiteral("select * from fzda"));
    ASSERT_EQ(fz.rowCount(), 1);
    // The Lz_ fields and LZ_Reg are carried over from the resignation row; the Fz_ fields come
    // from the window, and Fz_Reg is the operator logged in now.
    const QStringList expected[] = {{"BID", "0012B"},         {"Lz_Date", "2015-06-30"}, {"Lz_Dept1", "技术部"},
                                    {"Lz_WorkType", "技术"},  {"Lz_Zw", "职员"},        {"Lz_Zc", "工程师"},
                                    {"Lz_Reson", "个人原因"}, {"LZ_Reg", "李登记"},     {"Fz_Dept1", "生产部"},
                                    {"Fz_WorkType", "质检"},  {"Fz_Reson", "返聘"},     {"Fz_Reg", "管理员"}};
    for (const QStringList &e : expected)
        EXPECT_EQ(fz.text(0, e[0]), e[1]) << e[0].toStdString();
    EXPECT_EQ(fz.text(0, QStringLiteral("Fz_Date")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from lzda where BID='0012'")), 0);
    // Takes the largest number of current rows per BID. With 0012, 0012A, 0012B and 0030 held once
    // each the result is 1; a shared number would give 2 or more.
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where sflz=0 group by BID order by 1 desc limit 1")), 1)
        << "no two current employees share a number";
    // The window stays for the next one, empty, and no longer offers the one who returned.
    EXPECT_EQ(window.result(), QDialog::Rejected) << "not closed by the save";
    EXPECT_TRUE(child<QLineEdit>(&window, "IDEdt")->text().isEmpty());
    EXPECT_EQ(rowOf("赵一"), -1);
    // Four rows: 孙三, 新赵, 新赵A and now 赵一. The test does not reload the list after the save.
    EXPECT_EQ(personnel().rowCount(), count(QStringLiteral("select count(*) from baseinfo where sflz=0")))
        << "the reinstated employee joins the main grid's list";
}

TEST_F(ReinstatementTest, ANumberHeldOnlyByAnotherFormerEmployeeIsKept)
{
    // The number now has two former holders and no current one. Only current holders count as
    // taking a number, so 赵一 gets 0012 back without a suffix and without a message about it.
    add("0012", "另一前任", "财务部", 1, nullptr);
    Tfrmfuzhi window(archive.dm());
    window.chooseRow(rowOf("赵一"));
    fillAndSave(window);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db().scalar(QStringLiteral("select BID from baseinfo where Name='赵一'")).toString(), QStringLiteral("0012"));
}

TEST_F(ReinstatementTest, NumberSuffixesRunFromAToZThenTwoLetters)
{
    // Each case lists the numbers held and the one expected. The last shows that gaps are filled:
    // with A and C taken the answer is B, not D.
    const struct {
        const char *taken;
        const char *expected;
    } cases[] = {{"", "0040"}, {"0040", "0040A"}, {"0040,0040A", "0040B"}, {"0040,0040A,0040C", "0040B"}};
    for (const auto &c : cases) {
        // Clears the rows of the previous case, which would otherwise still count as taken.
        db().exec(QStringLiteral("delete from baseinfo where BID like '0040%'"));
        // SkipEmptyParts matters for the first case: an empty text must add nobody, not one person
        // with an empty number.
        for (const QString &bid : QString::fromLatin1(c.taken).split(QLatin1Char(','), Qt::SkipEmptyParts))
            archive.addPerson(bid, QStringLiteral("在职"));
        EXPECT_EQ(reinstatementNumber(db(), QStringLiteral("0040")), QLatin1String(c.expected)) << c.taken;
    }
    db().exec(QStringLiteral("delete from baseinfo where BID like '0040%'"));
    archive.addPerson(QStringLiteral("0040"), QStringLiteral("在职"));
    // Takes all 26 single letters besides the bare number, 27 numbers in all, so the search has to
    // move on to two letters and starts at AA.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        archive.addPerson(QStringLiteral("0040") + QLatin1Char(letter), QStringLiteral("在职"));
    EXPECT_EQ(reinstatementNumber(db(), QStringLiteral("0040")), QStringLiteral("0040AA"));
}

TEST_F(ReinstatementTest, TheChecksComeInOrderAndTheSearchIsExact)
{
    Tfrmfuzhi window(archive.dm());
    // The window opens with a row highlighted, so the selection is cleared to reach the state with
    // nobody chosen.
    window.grid()->table()->clearSelection();
    EXPECT_TRUE(child<QLineEdit>(&window, "IDEdt")->text().isEmpty()) << "nothing highlighted, nothing chosen";
    window.save();
    EXPECT_EQ(recorder.last().text, QStringLiteral("请先在表格里选取要复职的人员！"));
    window.chooseRow(rowOf("钱二"));
    // Spaces alone count as an empty department. The department is checked before the reason,
    // which is still empty here as well.
    setText(&window, "DeptEdt", QStringLiteral("  "));
    window.save();
    EXPECT_EQ(recorder.last().text, QStringLiteral("部门不能为空！"));
    setText(&window, "DeptEdt", QStringLiteral("财务部"));
    window.save();
    EXPECT_EQ(recorder.last().text, QStringLiteral("请填写复职原因！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fzda")), 0);

    recorder.clear();
    click(&window, "SearchBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请输入查询条件！")});
    // The search compares whole values only: 钱 finds nobody, while the full name 钱二 or the full
    // number 0020 finds one row.
    setText(&window, "SearchEdt", QStringLiteral("钱"));
    click(&window, "SearchBtn");
    EXPECT_EQ(resigned().rowCount(), 0) << "part of a name finds nothing";
    EXPECT_TRUE(child<QLineEdit>(&window, "IDEdt")->text().isEmpty()) << "nothing found clears the entries";
    for (const char *text : {"钱二", "0020"}) {
        setText(&window, "SearchEdt", QString::fromUtf8(text));
        click(&window, "SearchBtn");
        ASSERT_EQ(resigned().rowCount(), 1) << text;
        EXPECT_EQ(resigned().text(0, QStringLiteral("Name")), QStringLiteral("钱二"));
    }
}

// The highlighted row is the chosen one, whether the mouse or the keys put it there.
TEST_F(ReinstatementTest, TheSaveActsOnTheHighlightedEmployee)
{
    Tfrmfuzhi window(archive.dm());
    activate(&window);
    QTableView *table = window.grid()->table();
    EXPECT_EQ(child<QLineEdit>(&window, "NameEdt")->text(), resigned().text(0, QStringLiteral("Name")))
        << "the first row is highlighted and chosen";
    // The test does not assume which of the two rows comes first; it starts on 赵一 and picks the
    // arrow key that leads to 钱二.
    const int qian = rowOf("钱二");
    const int zhao = rowOf("赵一");
    table->setFocus();
    // The move goes through the selection model and not through chooseRow(), so the entries can
    // follow only from the highlight itself.
    table->selectionModel()->setCurrentIndex(window.grid()->gridModel()->index(zhao, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(table, qian > zhao ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(child<QLineEdit>(&window, "NameEdt")->text(), QStringLiteral("钱二")) << "the arrow key chose the row";
    // A search highlights what it finds: that is whom the save brings back.
    setText(&window, "SearchEdt", QStringLiteral("0012"));
    click(&window, "SearchBtn");
    EXPECT_EQ(child<QLineEdit>(&window, "NameEdt")->text(), QStringLiteral("赵一"));
    fillAndSave(window);
    EXPECT_EQ(recorder.last().text, QStringLiteral("保存成功！"));
    // The last choice by keyboard was 钱二, yet the search moved the highlight to 赵一. So only 赵一 is
    // current again, and 钱二 still has sflz 1.
    EXPECT_EQ(count(QStringLiteral("select sflz from baseinfo where Name='赵一'")), 0);
    EXPECT_EQ(count(QStringLiteral("select sflz from baseinfo where Name='钱二'")), 1);
    // After the save the list shows what the now empty search box says: everyone still left.
    EXPECT_EQ(resigned().rowCount(), 1);
    EXPECT_EQ(resigned().text(0, QStringLiteral("Name")), QStringLiteral("钱二"));
    EXPECT_TRUE(child<QLineEdit>(&window, "IDEdt")->text().isEmpty());
}

// Two former employees with one number: each resignation row once, with the one who left.
TEST_F(ReinstatementTest, EachResignationRowGoesWithTheFormerEmployeeWhoLeft)
{
    // 赵一 and 乙 left under the same number from different departments; 丙 shares both number and
    // department with 赵一.
    add("0012", "乙", "二部", 1, "2018-03-31");
    add("0012", "丙", "技术部", 1, nullptr); // left without a resignation row: values equal 赵一's
    Tfrmfuzhi window(archive.dm());
    QStringList offered;
    for (int r = 0; r < resigned().rowCount(); ++r)
        offered << resigned().text(r, QStringLiteral("BID")) + resigned().text(r, QStringLiteral("Name")) +
                       resigned().text(r, QStringLiteral("LZ_Dept1"));
    offered.sort();
    // Four former employees but three resignation rows, so three entries, and 丙 is not offered. A
    // join on the number alone would give 2 * 3 rows for 0012 and one for 0020, seven in all.
    EXPECT_EQ(offered, (QStringList{"0012乙二部", "0012赵一技术部", "0020钱二财务部"}));

    // The history shows each row under the person who left, and a search by that name finds it.
    ListModel history;
    openRecordList(db(), history, resignationHistory());
    QStringList shown;
    for (int r = 0; r < history.rowCount(); ++r)
        shown << history.text(r, QStringLiteral("Name")) + history.text(r, QStringLiteral("LZ_Date"));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"乙2018-03-31", "赵一2015-06-30", "钱二2016-01-31"}));
    openRecordList(db(), history, resignationHistory(), {QStringLiteral("baseinfo.Name=?"), {QStringLiteral("乙")}});
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_EQ(history.text(0, QStringLiteral("LZ_Dept1")), QStringLiteral("二部"));

    // Bringing 乙 back takes 乙's own leaving data and resignation row.
    window.chooseRow(rowOf("乙"));
    fillAndSave(window);
    // Had the save taken the row of 赵一, this would read 技术部2015-06-30. The deletion must be just
    // as exact, because both resignation rows carry the number 0012.
    EXPECT_EQ(db().scalar(QStringLiteral("select Lz_Dept1 || Lz_Date from fzda")).toString(), QStringLiteral("二部2018-03-31"));
    EXPECT_EQ(count(QStringLiteral("select sflz from baseinfo where Name='乙'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from lzda where BID='0012' and LZ_Dept1='技术部'")), 1)
        << "赵一's resignation row stays";
}

TEST_F(ReinstatementTest, AFailureRollsBackThePersonnelRowTheHistoryRowAndTheDeletion)
{
    Tfrmfuzhi window(archive.dm());
    window.chooseRow(rowOf("钱二"));
    // The insert into fzda fails with this text. Whatever the save had written by then must be
    // undone: 钱二 still counts as former and keeps the resignation row.
    db().exec(QStringLiteral("create trigger refuse_fzda before insert on fzda begin select raise(abort, '复职表已锁定'); end"));
    fillAndSave(window);
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("复职表已锁定")));
    EXPECT_EQ(count(QStringLiteral("select sflz from baseinfo where Name='钱二'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from lzda where BID='0020'")), 1);
    EXPECT_EQ(child<QLineEdit>(&window, "IDEdt")->text(), QStringLiteral("0020")) << "the entries stay for another try";

    // The employee returned through another window meanwhile: nothing is written twice.
    db().exec(QStringLiteral("drop trigger refuse_fzda"));
    // Changed behind the open window, which still shows 钱二 as a former employee. The save must
    // notice from the database that sflz is already 0 and write no fzda row.
    db().exec(QStringLiteral("update baseinfo set sflz=0 where Name='钱二'"));
    fillAndSave(window);
    EXPECT_EQ(recorder.last().text, QStringLiteral("这位员工在数据库中已不存在或已经复职，复职没有保存。"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fzda")), 0);
}

TEST_F(ReinstatementTest, TheReinstatementListShowsSearchesAndExportsItsRows)
{
    Tfrmfuzhi window(archive.dm());
    window.chooseRow(rowOf("钱二"));
    fillAndSave(window, "岗位空缺");
    openRecordList(db(), archive.dm().UniQuery8(), reinstatementHistory());
    ASSERT_EQ(archive.dm().UniQuery8().rowCount(), 1);
    EXPECT_EQ(archive.dm().UniQuery8().text(0, QStringLiteral("Name")), QStringLiteral("钱二"));
    RecordFilter filter;
    RecordSearch search;
    search.criterion = 14; // 复职原因
    search.text = QStringLiteral("空缺");
    // Fuzzy matching finds the part 空缺 within the stored reason 岗位空缺.
    search.fuzzy = true;
    // The result tests true when the search is refused, so false means that the filter has been
    // filled in and can be passed on.
    ASSERT_FALSE(recordSearchFilter(reinstatementHistory(), search, filter));
    openRecordList(db(), archive.dm().UniQuery8(), reinstatementHistory(), filter);
    EXPECT_EQ(archive.dm().UniQuery8().rowCount(), 1);

    ReportEngine engine;
    ASSERT_TRUE(engine.load(QStringLiteral(QH_APP_DIR "/report/fuzhi.rmf")));
    engine.bindList(&archive.dm().UniQuery8());
    engine.prepare();
    const QString pdf = archive.file(QStringLiteral("fuzhi.pdf"));
    engine.exportPdf(pdf);
    const QString printed = pdfText(pdf);
    for (const char *e : {"钱二", "岗位空缺", "财务部", "2016-01-31"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(e))) << e;

    QString input = QStringLiteral("888\n"), out, err;
    QTextStream in(&input), outStream(&out), errStream(&err);
    cli::CliContext context{archive.dir(), &in, &outStream, &errStream, false, false, {}};
    const int status = cli::runCli({QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"),
                                    QStringLiteral("--table"), QStringLiteral("fzda"), archive.file(QStringLiteral("fz.xlsx"))},
                                   context);
    outStream.flush();
    errStream.flush();
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("1\n"));
}

// ---------------------------------------------------------------- the former-employee archive

TEST_F(ReinstatementTest, TheArchiveListsFormerEmployeesInTheGridsSettingsAndLeavesReturnedOnesOut)
{
    // The personnel grid hides 曾用名 (third column) and shows 籍贯 under another caption.
    db().exec(QStringLiteral("update fieldshow set is_show=0 where table_name='baseinfo' and field_name='Cym'"));
    // Both settings are changed before the archive window is built, so they are in place when it
    // sets up its columns.
    db().exec(QStringLiteral("update fieldshow set f_name='祖籍' where table_name='baseinfo' and field_name='NativePlace'"));
    Tfrmlizhi_history archiveWindow(archive.dm());
    EXPECT_EQ(archiveWindow.windowTitle(), QStringLiteral("离职员工历史档案信息"));
    ListModel &list = archive.dm().UniQuery8();
    EXPECT_EQ(list.rowCount(), 2);
    const GridModel *model = archiveWindow.grid()->gridModel();
    // A hidden field still counts as a column: the model keeps all 47 and only the table view
    // hides Cym. The caption checked below is the f_name set above.
    EXPECT_EQ(model->columnCount(), 47);
    QTableView *table = archiveWindow.grid()->table();
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridColumn &column = model->columns()[c];
        if (column.field == QLatin1String("Cym")) {
            EXPECT_TRUE(table->isColumnHidden(c));
        }
        if (column.field == QLatin1String("NativePlace")) {
            EXPECT_EQ(column.caption, QStringLiteral("祖籍"));
        }
    }
    for (const char *name : {"AddBtn", "EditBtn"})
        EXPECT_EQ(archiveWindow.action(name), nullptr) << name;

    // A reinstated employee leaves the archive.
    {
        Tfrmfuzhi window(archive.dm());
        window.chooseRow(rowOf("钱二"));
        fillAndSave(window);
    }
    archiveWindow.loadList();
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.text(0, QStringLiteral("Name")), QStringLiteral("赵一"));
}

TEST_F(ReinstatementTest, AFormerEmployeesDocumentsStayWithTheRecordAndCanBeOpenedFromTheArchive)
{
    // Documents are tied to the id of the baseinfo row, not to the employee number, which can
    // change when somebody returns.
    const qint64 qian = count(QStringLiteral("select id from baseinfo where Name='钱二'"));
    QTemporaryDir folder;
    const QString scan = qh::test::writeFile(folder.path(), QStringLiteral("合同.pdf"), "%PDF-1.4");
    documents::addDocument(db(), qian, scan, {QStringLiteral("劳动合同"), QStringLiteral("合同"), {}}, {},
                           QDate::currentDate());

    Tfrmlizhi_history archiveWindow(archive.dm());
    ListModel &list = archive.dm().UniQuery8();
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.text(r, QStringLiteral("Name")) == QStringLiteral("钱二"))
            list.setCurrentRow(r);
    }
    // Starts at -1 because an ASSERT inside the callback leaves only the callback. If the wrong
    // dialog or none appears, the value stays -1 and the check after the trigger fails.
    int shown = -1;
    recorder.onNextDialog([&shown](QDialog *dialog) {
        auto *documentsWindow = qobject_cast<TfrmAttachments *>(dialog);
        ASSERT_NE(documentsWindow, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("档案附件 — 0020 钱二"));
        shown = documentsWindow->list().rowCount();
    });
    archiveWindow.action("DocumentsBtn")->trigger();
    EXPECT_EQ(shown, 1);

    // Reinstated, the employee keeps them.
    Tfrmfuzhi window(archive.dm());
    window.chooseRow(rowOf("钱二"));
    fillAndSave(window);
    // The join runs over the row id. The reinstatement keeps the same baseinfo row and only
    // changes its values, so the document still finds its owner.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fujian f join baseinfo b on b.id=f.PID where b.Name='钱二' and b.sflz=0")), 1);
}

TEST_F(ReinstatementTest, TheArchiveSearchesBirthDatesInARange)
{
    // 赵一 lies in the range searched below, 钱二 one day after its end, and 孙三 inside it but still
    // employed. The two people who must be missing thus test different conditions.
    db().exec(QStringLiteral("update baseinfo set BirthDate='1980-05-04' where Name='赵一'"));
    db().exec(QStringLiteral("update baseinfo set BirthDate='1981-01-01' where Name='钱二'"));
    db().exec(QStringLiteral("update baseinfo set BirthDate='1980-07-07' where Name='孙三'")); // current: never listed
    Tfrmlizhi_history archiveWindow(archive.dm());
    recorder.onNextDialog([](QDialog *d) {
        auto *search = qobject_cast<TfrmRecordSearch *>(d);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("系统查询"));
        auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
        ASSERT_EQ(criterion->count(), 47);
        criterion->setCurrentIndex(criterion->findText(QStringLiteral("出生日期")));
        child<QDateEdit>(d, "DTP1")->setDate(QDate(1980, 1, 1));
        child<QDateEdit>(d, "DTP2")->setDate(QDate(1980, 12, 31));
        search->search();
    });
    archiveWindow.findChild<QAction *>(QStringLiteral("FindBtn"))->trigger();
    EXPECT_TRUE(recorder.messages().isEmpty()) << recorder.texts().join(QLatin1Char('|')).toStdString();
    ListModel &list = archive.dm().UniQuery8();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.text(0, QStringLiteral("Name")), QStringLiteral("赵一"));
}

TEST_F(ReinstatementTest, DeletingAnArchivedRecordTakesItsRecordsAlongUnlessTheNumberIsStillHeld)
{
    // 0012's records belong to 赵一 alone; 0020 is also held by a current employee.
    add("0020", "新钱", "财务部", 0, nullptr);
    // Both numbers get an ldht row, so the two deletions differ only in whether a current employee
    // still holds the number.
    for (const char *bid : {"0012", "0020"})
        db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate) values (?, ?, '2010-01-01')"),
                  {db().nextId(QStringLiteral("ldht"), QStringLiteral("ID")), QString::fromLatin1(bid)});
    db().exec(QStringLiteral("update operator set lizhihistory_delete=1"));
    Tfrmlizhi_history archiveWindow(archive.dm());
    ListModel &list = archive.dm().UniQuery8();
    for (const char *name : {"赵一", "钱二"}) {
        for (int r = 0; r < list.rowCount(); ++r) {
            if (list.text(r, QStringLiteral("Name")) == QString::fromUtf8(name))
                list.setCurrentRow(r);
        }
        // Each deletion asks once, so the answer is set up again in every pass.
        recorder.answerNextQuestion(true);
        archiveWindow.deleteRecord();
        EXPECT_EQ(recorder.last().text, QStringLiteral("确实要删除〖%1〗的本条离职历史信息记录吗？").arg(QString::fromUtf8(name)));
    }
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where sflz=1")), 0);
    // Both people are gone from baseinfo, yet the linked rows differ: those of 0012 go with 赵一,
    // while those of 0020 stay because 新钱 has that number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ldht where BID='0012'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from lzda where BID='0012'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ldht where BID='0020'")), 1) << "still held by 新钱";
    EXPECT_EQ(count(QStringLiteral("select count(*) from lzda where BID='0020'")), 1);

    recorder.clear();
    // With the list empty there is nothing to confirm: the call ends in a message, and no answer
    // was set up for it.
    archiveWindow.deleteRecord();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("没有要删除的人员离职历史信息数据！")});
}

TEST_F(ReinstatementTest, TheArchivePrintsRecordCardsTitledAsTheFormerEmployeesTable)
{
    // Printing takes its template from the report folder of the archive, so the delivered one is
    // copied there first.
    QDir().mkpath(archive.file(QStringLiteral("report")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_DELIVER_DIR "/report/baseinfo.rmf"),
                            archive.file(QStringLiteral("report/baseinfo.rmf"))));
    Tfrmlizhi_history archiveWindow(archive.dm());
    QStringList texts;
    // The texts are copied out inside the callback, where the preview is at hand. Only the first
    // page is read.
    recorder.onNextDialog([&texts](QDialog *d) {
        auto *preview = qobject_cast<TfrmPreview *>(d);
        ASSERT_NE(preview, nullptr);
        texts = preview->engine().pageTexts(0);
    });
    archiveWindow.printList();
    EXPECT_TRUE(texts.contains(QStringLiteral("赵一")));
    EXPECT_FALSE(texts.contains(QStringLiteral("孙三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("青禾科技有限公司")));
}

TEST_F(ReinstatementTest, TheMainMenuOpensTheThreeWindowsAndTheHeadCountFollows)
{
    TfrmMain main(archive.dm());
    main.updateHeadCount();
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数1人"));
    // Saving does not close the reinstatement window, so the callback ends it with reject();
    // otherwise runCommand() would not return.
    recorder.onNextDialog([this](QDialog *d) {
        auto *window = qobject_cast<Tfrmfuzhi *>(d);
        ASSERT_NE(window, nullptr);
        window->chooseRow(rowOf("赵一"));
        setText(d, "ReasonEdt", QStringLiteral("返聘"));
        click(d, "OkBtn");
        d->reject();
    });
    main.runCommand(QStringLiteral("reinstate"));
    // One current employee at the start, 孙三, plus 赵一 makes two. The test does not call
    // updateHeadCount() again, so the panel has to follow from the command itself.
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数2人"));
    QStringList titles;
    for (const char *command : {"reinstatements", "former"}) {
        // A callback serves one dialog, so each command gets its own.
        recorder.onNextDialog([&titles](QDialog *d) {
            titles << d->windowTitle();
            d->reject();
        });
        main.runCommand(QLatin1String(command));
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("员工复职信息"), QStringLiteral("离职员工历史档案信息")}));
    EXPECT_EQ(archive.dm().UniQuery7().isOpen(), false) << "the reinstatement window closed its list";
}
