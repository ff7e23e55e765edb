/*
 * Exercises the change history window against a temporary archive whose history is built by real
 * row updates. The fixture writes four entries under two operator names; the tests then open the
 * window, drive its fields and buttons by object name, and compare the rows, the page text and the
 * messages caught by the recorder. Searching, paging, export and printing are read back from what
 * the window produces. The two chain tests alter a stored entry with plain SQL before the window
 * opens, then let the event loop run, because the check of the chain goes on after the window is
 * shown.
 */
#include "support/LoggedIn.h"
#include "support/PrintedPdf.h"
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "history/TfrmChangeLog.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

class ChangeLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The operator set here goes into the entries of the updates that follow, so it must be
        // set before them. Zhang's three changes belong to one operator and Li's single change to
        // another, which lets the search test tell the two filters apart.
        changelog::setOperator(QStringLiteral("管理员"));
        zhang = archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
        li = archive.addPerson(QStringLiteral("0002"), QStringLiteral("李四"));
        for (const char *hobby : {"围棋", "书法", "摄影"})
            updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), zhang,
                      {{QStringLiteral("Interest"), QString::fromUtf8(hobby)}});
        changelog::setOperator(QStringLiteral("小李"));
        updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), li, {{QStringLiteral("Sex"), QStringLiteral("女")}});
    }
    // The operator name outlives the fixture, so it is cleared to keep it from reaching the
    // entries of a later test.
    void TearDown() override { changelog::setOperator({}); }

    Database &db() { return archive.db(); }
    static QStringList shown(TfrmChangeLog &window, const char *field)
    {
        // Reads one column from the top row to the bottom one, so the order of the list can be
        // compared as well as its content. It covers the page now in the grid, not the whole
        // history.
        QStringList values;
        for (int r = 0; r < window.list().rowCount(); ++r)
            values << window.list().text(r, QLatin1String(field));
        return values;
    }

    LoggedInAsAdministrator loggedIn;
    TestRecorder recorder;
    TempArchive archive;
    qint64 zhang = 0;
    qint64 li = 0;
};

} // namespace

TEST_F(ChangeLogWindowTest, ShowsNewestFirstAndSearches)
{
    TfrmChangeLog window(archive.dm());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("变更记录"));
    // Li's change was written last and so comes first. Adding the two people left no entries,
    // which is why the total below is 4.
    EXPECT_EQ(shown(window, "new_value"), (QStringList{"女", "摄影", "书法", "围棋"}));
    EXPECT_EQ(shown(window, "tbl").first(), QStringLiteral("人员档案"));
    EXPECT_EQ(shown(window, "field").first(), QStringLiteral("性别"));
    EXPECT_EQ(window.pageText(), QStringLiteral("共 4 条，显示第 1–4 条"));

    setText(&window, "EmployeeEdit", QStringLiteral("张三"));
    click(&window, "SearchBtn");
    EXPECT_EQ(shown(window, "new_value"), (QStringList{"摄影", "书法", "围棋"}));
    // The employee filter is still set, and both conditions must hold: Zhang's entries were made
    // by the other operator, so nothing is left.
    child<QComboBox>(&window, "OperatorBox")->setEditText(QStringLiteral("小李"));
    click(&window, "SearchBtn");
    EXPECT_EQ(window.pageText(), QStringLiteral("没有符合条件的变更记录"));

    click(&window, "ClearBtn");
    setText(&window, "FromDate", QStringLiteral("2026-13-01"));
    click(&window, "SearchBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请输入正确的日期格式！如：2008-08-08")});
    // Both dates are valid now, but the range runs from today back to yesterday. The recorder is
    // cleared first so that the comparison sees this message alone.
    setText(&window, "FromDate", QDate::currentDate().toString(Qt::ISODate));
    setText(&window, "ToDate", QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    recorder.clear();
    click(&window, "SearchBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("开始日期不能晚于结束日期！")});
}

TEST_F(ChangeLogWindowTest, OpensOnOneEmployeeAndPagesThroughALongHistory)
{
    {
        Transaction many(db());
        // With a page of 2000 this adds 2010 entries to Zhang's three, giving 2013: a full page
        // and a second one of 13. Li's entry would make it 2014, so the total also proves that the
        // window opened on one employee.
        for (int i = 0; i < TfrmChangeLog::kPageSize + 10; ++i)
            updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), zhang,
                      {{QStringLiteral("Interest"), QStringLiteral("爱好%1").arg(i)}});
        many.commit();
    }
    TfrmChangeLog window(archive.dm(), QStringLiteral("0001"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("变更记录 — 0001"));
    EXPECT_EQ(window.list().rowCount(), TfrmChangeLog::kPageSize);
    EXPECT_EQ(window.pageText(), QStringLiteral("共 2013 条，显示第 1–2000 条"));
    EXPECT_FALSE(child<QPushButton>(&window, "NewerBtn")->isEnabled());
    click(&window, "OlderBtn");
    EXPECT_EQ(window.pageText(), QStringLiteral("共 2013 条，显示第 2001–2013 条"));
    // The last row of the last page is the oldest change, the first one SetUp made.
    EXPECT_EQ(shown(window, "new_value").last(), QStringLiteral("围棋"));
    EXPECT_FALSE(child<QPushButton>(&window, "OlderBtn")->isEnabled());
    click(&window, "NewerBtn");
    EXPECT_EQ(window.list().text(0, QStringLiteral("new_value")), QStringLiteral("爱好2009"));
}

TEST_F(ChangeLogWindowTest, SaysWhenTheChainIsBroken)
{
    // Plain SQL changes the entry without renewing its check value. Entry 2 is Zhang's second
    // change, so the break has an intact entry before it.
    db().exec(QStringLiteral("update changelog set new_value='男' where id=2"));
    TfrmChangeLog window(archive.dm());
    window.show();
    QTest::qWait(50);
    EXPECT_TRUE(window.chainBroken());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts()[0].startsWith(QStringLiteral("变更记录的校验链在第 2 条断开")));
    EXPECT_TRUE(child<QLabel>(&window, "ChainWarning")->isVisible());
}

TEST_F(ChangeLogWindowTest, ExportsAndPrintsWhatItShows)
{
    TfrmChangeLog window(archive.dm());
    const QString file = archive.file(QStringLiteral("变更记录.xlsx"));
    recorder.answerNextFile(file);
    recorder.setNoDesktopPrograms();
    click(&window, "ExportBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("已导出4行数据到文件：\n") + QDir::toNativeSeparators(file));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), file, QStringLiteral("summary")});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString dump = QString::fromUtf8(python.readAllStandardOutput());
    // Four entries and the heading row make five.
    EXPECT_TRUE(dump.contains(QStringLiteral("\"count\": 5"))) << dump.toStdString();
    for (const char *text : {"原值", "新值", "围棋", "小李", "人员档案"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(text))) << text << dump.toStdString();

    // Printing needs the report template in the archive's own report folder, so it is copied there
    // before the button is clicked.
    QDir().mkpath(archive.file(QStringLiteral("report")));
    QFile::copy(QStringLiteral(QH_APP_DIR "/report/changelog.rmf"), archive.file(QStringLiteral("report/changelog.rmf")));
    const QString printed = printedThroughPreview(recorder, archive.file(QStringLiteral("变更记录.pdf")),
                                                  [&] { click(&window, "PrintBtn"); });
    for (const char *text : {"变更记录一览表", "摄影", "小李", "性别"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << printed.toStdString();
}

// A long history is checked a slice at a time after the window shows: its
// first page can be read and searched meanwhile, and a break near the end is
// still found and said.
TEST_F(ChangeLogWindowTest, ALongHistoryIsCheckedInSlicesWhileTheWindowTakesInput)
{
    {
        Transaction many(db());
        for (int i = 0; i < 2 * TfrmChangeLog::kChainEntriesAStep + 100; ++i)
            updateRow(db(), QStringLiteral("baseinfo"), QStringLiteral("id"), zhang,
                      {{QStringLiteral("Interest"), QStringLiteral("爱好%1").arg(i)}});
        many.commit();
    }
    const qint64 last = db().scalar(QStringLiteral("select max(id) from changelog")).toLongLong();
    // With SetUp's four entries the history holds two full slices and 104 more. The last but one
    // therefore lies in the third slice, where the first turn cannot reach it.
    db().exec(QStringLiteral("update changelog set new_value='改过' where id=?"), {last - 1});
    TfrmChangeLog window(archive.dm());
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.chainCheckRunning()) << "the first turn checks one slice only";
    EXPECT_FALSE(window.chainBroken());
    EXPECT_EQ(window.list().rowCount(), TfrmChangeLog::kPageSize) << "the first page is there meanwhile";
    setText(&window, "EmployeeEdit", QStringLiteral("李四"));
    click(&window, "SearchBtn");
    EXPECT_EQ(shown(window, "new_value"), QStringList{QStringLiteral("女")}) << "and searches work";

    QElapsedTimer waited;
    waited.start();
    // Each wait lets the event loop run further slices; the limit of 20 seconds turns a check that
    // never ends into a failure instead of a hang.
    while (window.chainCheckRunning() && waited.elapsed() < 20000)
        QTest::qWait(10);
    EXPECT_FALSE(window.chainCheckRunning());
    EXPECT_TRUE(window.chainBroken());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts()[0].startsWith(QStringLiteral("变更记录的校验链在第 %1 条断开").arg(last - 1)))
        << recorder.texts()[0].toStdString();
}
