// Corrections of current employees from a workbook: checked whole, listed as
// changes, written in one transaction with one history entry per item.

#include "cli/CliRunner.h"
#include "support/ImportBooks.h"
#include "support/TempArchive.h"
#include "support/TestRecorder.h"
#include "support/UiDriver.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/RowWrites.h"
#include "personnel/ExcelImport.h"
#include "personnel/TfrmUpdateImport.h"
#include "personnel/UpdateImport.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// Looks a caption up in the program's own column table, so the sheets written here carry the
// headings the importer knows. The table holds UTF-8 text, hence the fromUtf8.
QString header(const char *column)
{
    for (const ImportColumn &c : importColumns()) {
        if (qstrcmp(c.column, column) == 0)
            return QString::fromUtf8(c.header);
    }
    // ADD_FAILURE because the fatal gtest macros need a function returning void. The test goes on
    // with an empty caption, and the column that was not found is in the log.
    ADD_FAILURE() << column;
    return {};
}

// gtest builds a new fixture for each test, so what one test writes to its archive does not reach
// the next.
class UpdateImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillCliArchive(archive); // 0001 员工1, 0002 员工2, 0003 员工3
        // No where clause: all employees present at this point get the same values, which gives
        // the tests known old values such as 111 and 5. It runs before 0009 is added, so that
        // person is not touched.
        db().exec(QStringLiteral("update baseinfo set Phone1='111', Address='旧地址', gl=5, JobDate='2010-01-01', Hkgk='否'"));
        archive.addPerson(QStringLiteral("0009"), QStringLiteral("离职者"), 1);
    }
    Database &db() { return archive.db(); }
    // The path is the same on each call. A test that needs two sheets side by side must write the
    // other one under its own name, as the window test does.
    QString book(const QList<QStringList> &rows) { return writeSheet(archive.file(QStringLiteral("更新.xlsx")), rows); }

    TempArchive archive;
};

} // namespace

// The preview lists exactly the cells that differ; writing them changes those
// items only, with one history entry each naming the workbook.
TEST_F(UpdateImportTest, OnlyTheChangedCellsAreListedAndWritten)
{
    // Against the fixture's values, 0001 differs in Phone1 only, 0002 in Address and gl, and 0003
    // in nothing. The x under 备注 must cause neither a refusal nor a change.
    const QString file = book({{QStringLiteral("编号"), header("Phone1"), header("Address"), header("gl"), QStringLiteral("备注")},
                               {QStringLiteral("0001"), QStringLiteral("222"), QStringLiteral("旧地址"), QStringLiteral("5"), QStringLiteral("x")},
                               {QStringLiteral("0002"), QStringLiteral("111"), QStringLiteral("新地址"), QStringLiteral("6"), QString()},
                               {QStringLiteral("0003"), QStringLiteral("111"), QStringLiteral("旧地址"), QStringLiteral("5"), QString()}});
    const UpdateImportCheck check = checkUpdateImport(db(), file);
    // gtest evaluates the streamed text only when the assertion fails, so refusal is dereferenced
    // only when it holds a message.
    ASSERT_FALSE(check.refusal) << check.refusal->toStdString();
    EXPECT_EQ(check.sheetRows, 3);
    // Three rows were read, but 0003 has no difference and is not counted here.
    EXPECT_EQ(check.employees, 2);
    // Fatal, because the lines below index the first three changes.
    ASSERT_EQ(check.changes.size(), 3u);
    // Joins number, caption, old and new value so that one comparison covers all four. The
    // expected order is by sheet row, then by column within the row.
    const auto shown = [](const PersonnelItemChange &c) { return QStringList{c.bid, c.caption, c.oldValue, c.newValue}.join(QLatin1Char('|')); };
    EXPECT_EQ(shown(check.changes[0]), QStringLiteral("0001|%1|111|222").arg(header("Phone1")));
    EXPECT_EQ(shown(check.changes[1]), QStringLiteral("0002|%1|旧地址|新地址").arg(header("Address")));
    EXPECT_EQ(shown(check.changes[2]), QStringLiteral("0002|%1|5|6").arg(header("gl")));
    EXPECT_EQ(updateImportSummary(check), QStringLiteral("共 2 名员工的 3 项内容将被更新。"));

    // Counted beforehand, so the check below measures only what this update adds, whatever entries
    // the archive already has.
    const int entries = db().scalar(QStringLiteral("select count(*) from changelog")).toInt();
    EXPECT_EQ(applyUpdateImport(db(), check, QStringLiteral("更新.xlsx")), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select Phone1 || '|' || Address || '|' || gl from baseinfo where BID='0001'")).toString(),
              QStringLiteral("222|旧地址|5"));
    EXPECT_EQ(db().scalar(QStringLiteral("select Phone1 || '|' || Address || '|' || gl from baseinfo where BID='0002'")).toString(),
              QStringLiteral("111|新地址|6"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from changelog")).toInt(), entries + 3) << "one entry per item";
    // The name inside the brackets is the one passed to applyUpdateImport, not the full path of
    // the sheet.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from changelog where command='EXCEL更新导入（更新.xlsx）'")).toInt(), 3);
    EXPECT_TRUE(changelog::verifyChangeChain(db()).intact());
    // The same sheet again changes nothing.
    const UpdateImportCheck again = checkUpdateImport(db(), file);
    EXPECT_TRUE(again.changes.empty());
    EXPECT_EQ(updateImportSummary(again), QString::fromUtf8(kNothingToUpdate));
}

// A personnel list exported by the program and imported back unchanged changes nothing.
TEST_F(UpdateImportTest, AnExportedListImportedBackChangesNothing)
{
    const QString exported = archive.file(QStringLiteral("人事档案.xlsx"));
    const CliRun out = runCliIn(archive.dir(), {QStringLiteral("export"), QStringLiteral("--operator"), QStringLiteral("管理员"), exported},
                                QStringLiteral("888\n"));
    ASSERT_EQ(out.status, 0) << out.err.toStdString();
    const UpdateImportCheck check = checkUpdateImport(db(), exported);
    ASSERT_FALSE(check.refusal) << check.refusal->toStdString();
    // The archive holds four people; the former employee 0009 is not among the exported rows.
    EXPECT_EQ(check.sheetRows, 3);
    // Guards the next check: if the captions were not recognised, no cell would be compared and
    // the list of changes would be empty as well.
    EXPECT_GT(check.captions.size(), 30) << "the export's captions are the items'";
    EXPECT_TRUE(check.changes.empty()) << check.changes.front().caption.toStdString() << ": "
                                       << check.changes.front().oldValue.toStdString() << " -> "
                                       << check.changes.front().newValue.toStdString();
}

// Each refusal names its row and column, and nothing is written.
TEST_F(UpdateImportTest, EachRefusalNamesItsRowAndWritesNothing)
{
    const QStringList head{QStringLiteral("编号"), header("Name"), header("JobDate"), header("gl"), header("Hkgk")};
    // Differs from the stored 0001 in each of the four items, so this row would leave a trace if
    // it were written.
    const QStringList good{QStringLiteral("0001"), QStringLiteral("员工壹"), QStringLiteral("2011-02-03"), QStringLiteral("7"), QStringLiteral("是")};
    // Changes a copy, so good stays valid for the next case. The index follows head: 0 is 编号, 1
    // Name, 2 JobDate, 3 gl, 4 Hkgk.
    const auto with = [&good](int column, const QString &value) {
        QStringList row = good;
        row[column] = value;
        return row;
    };
    // Each refusal is a fragment to be found in the full message. Rows are numbered as in the
    // sheet with the heading as row 1, so a fault in the first data row is reported as 第2行 and one
    // after a good row as 第3行.
    const struct {
        const char *what;
        QList<QStringList> rows;
        const char *refusal;
    } cases[] = {
        {"a number no one holds", {head, with(0, QStringLiteral("0404"))}, "第2行的编号“0404”不是在职员工的编号"},
        {"a former employee's number", {head, good, with(0, QStringLiteral("0009"))}, "第3行的编号“0009”不是在职员工的编号"},
        {"a number twice", {head, good, good}, "第3行的“编号”与第2行重复"},
        {"a date that is none", {head, with(2, QStringLiteral("去年"))}, "第2行的“参加工作时间”格式不是日期型"},
        {"years that are no number", {head, with(3, QStringLiteral("五"))}, "第2行的“工龄”数据格式不对"},
        {"an answer that is neither", {head, with(4, QStringLiteral("也许"))}, "只能为“是”或“否”"},
        {"an empty name", {head, with(1, QString())}, "第2行的“姓名”栏为空"},
        {"no 编号 column", {{header("Name")}, {QStringLiteral("员工壹")}}, "没有“编号”栏"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateImportCheck check = checkUpdateImport(db(), book(c.rows));
        ASSERT_TRUE(check.refusal);
        EXPECT_TRUE(check.refusal->contains(QString::fromUtf8(c.refusal))) << check.refusal->toStdString();
        // A refused check must also be rejected by the writing step, so a caller that overlooks
        // the refusal cannot write from it.
        EXPECT_THROW(applyUpdateImport(db(), check, QStringLiteral("x.xlsx")), AppError);
    }
    // Two of the cases put a valid row for 0001 ahead of the faulty one; a partial write would
    // have left 员工壹 here.
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from baseinfo where BID='0001'")).toString(), QStringLiteral("员工1"));
}

// An item changed by someone else between the check and the writing: nothing is written, and the operator is told.
TEST_F(UpdateImportTest, AnItemChangedSinceTheCheckStopsTheWholeUpdate)
{
    const QString file = book({{QStringLiteral("编号"), header("Phone1")},
                               {QStringLiteral("0001"), QStringLiteral("222")},
                               {QStringLiteral("0002"), QStringLiteral("333")}});
    const UpdateImportCheck check = checkUpdateImport(db(), file);
    ASSERT_EQ(check.changes.size(), 2u);
    // The check still holds 111 as the old value of 0002 while the database now has 999, and
    // applyUpdateImport has to notice the mismatch.
    db().exec(QStringLiteral("update baseinfo set Phone1='999' where BID='0002'"));
    try {
        applyUpdateImport(db(), check, QStringLiteral("更新.xlsx"));
        // Not fatal, so the state of 0001 is still examined below.
        ADD_FAILURE() << "an update onto a changed item went through";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("编号“0002”的员工在检查之后被修改过"))) << e.message().toStdString();
    }
    // 0001 was not touched by anyone else and comes first in the sheet, yet its 222 must not
    // remain when 0002 fails.
    EXPECT_EQ(db().scalar(QStringLiteral("select Phone1 from baseinfo where BID='0001'")).toString(), QStringLiteral("111"))
        << "nothing of the update stays";
}

// The command line lists the changes, then writes them.
TEST_F(UpdateImportTest, TheCommandLineListsTheChangesAndWritesThem)
{
    // The address contains a real tab. The listing separates its fields with tabs, so it must
    // print this one as a backslash and t to keep the columns apart, while the database receives
    // the tab itself.
    const QString file = book({{QStringLiteral("编号"), header("Address")}, {QStringLiteral("0003"), QStringLiteral("新\t址")}});
    const CliRun r = runCliIn(archive.dir(), {QStringLiteral("import"), QStringLiteral("--update"), QStringLiteral("--operator"),
                                              QStringLiteral("管理员"), file},
                              QStringLiteral("888\n"));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("编号\t姓名\t项目\t原值\t新值\n0003\t员工3\t%1\t旧地址\t新\\t址\n已更新 1 名员工的 1 项内容。\n")
                         .arg(header("Address")));
    EXPECT_EQ(db().scalar(QStringLiteral("select Address from baseinfo where BID='0003'")).toString(), QStringLiteral("新\t址"));
    const CliRun none = runCliIn(archive.dir(), {QStringLiteral("import"), QStringLiteral("--update"), QStringLiteral("--operator"),
                                                 QStringLiteral("管理员"), file},
                                 QStringLiteral("888\n"));
    EXPECT_EQ(none.out, QString::fromUtf8(kNothingToUpdate) + QLatin1Char('\n'));
    // 访客 may not change employees.
    EXPECT_EQ(runCliIn(archive.dir(), {QStringLiteral("import"), QStringLiteral("--update"), QStringLiteral("--operator"),
                                       QStringLiteral("访客"), file},
                       QStringLiteral("guest\n"))
                  .status,
              1);
}

// The window lists what would change and writes it on 确定; a sheet with a
// fault says so and offers nothing to write.
TEST_F(UpdateImportTest, TheWindowListsTheChangesAndWritesThemOnOk)
{
    ui::TestRecorder recorder;
    const QString bad = writeSheet(archive.file(QStringLiteral("坏.xlsx")), {{QStringLiteral("编号"), header("Phone1")},
                                                                            {QStringLiteral("0404"), QStringLiteral("1")}});
    const QString good = book({{QStringLiteral("编号"), header("Phone1")}, {QStringLiteral("0002"), QStringLiteral("222")}});
    TfrmUpdateImport window(archive.dm());
    // The answer has to be queued before the click, since the click is what asks for the file.
    recorder.answerNextFile(bad);
    click(&window, "BrowseBtn");
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().first().contains(QStringLiteral("不是在职员工的编号")));
    EXPECT_FALSE(child<QPushButton>(&window, "OkBtn")->isEnabled());
    EXPECT_EQ(window.changes().rowCount(), 0);

    // Drops the refusal's message, so the texts checked next belong to the second sheet alone.
    recorder.clear();
    recorder.answerNextFile(good);
    // The same window is used again: a good sheet after a refused one must fill the list and the
    // summary.
    click(&window, "BrowseBtn");
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(child<QLabel>(&window, "SummaryLbl")->text(), QStringLiteral("共 1 名员工的 1 项内容将被更新。"));
    ASSERT_EQ(window.changes().rowCount(), 1);
    EXPECT_EQ(window.changes().text(0, QStringLiteral("Old")), QStringLiteral("111"));
    EXPECT_EQ(window.changes().text(0, QStringLiteral("New")), QStringLiteral("222"));
    click(&window, "OkBtn");
    // Compares the whole list, so a second message would fail the test too.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("已更新 1 名员工的 1 项内容。")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(db().scalar(QStringLiteral("select Phone1 from baseinfo where BID='0002'")).toString(), QStringLiteral("222"));
}
