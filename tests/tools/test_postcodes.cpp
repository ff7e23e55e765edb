/*
 * Exercises the window for postcodes and area codes: searching, adding, editing and deleting pairs
 * of province and city. Opening the window loads the shared list, so a test creates it first and
 * then clicks its buttons. Dialog handlers, mostly built by fill(), and answers to questions are
 * set before the click that needs them. What was stored is checked with count(), which asks the
 * table itself and is not affected by a search that narrows the list.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "tools/TfrmYbqh.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// Fixture with a new archive for each test. The archive already has 334 rows in the table ybqh,
// and the tests rely on some of them, such as 广东省 with 深圳市.
class PostcodeTest : public ::testing::Test {
protected:
    ListModel &list() { return archive.dm().UniQuery8(); }

    // Makes the row with this province and city the current one, which the edit and delete
    // commands act on. The window must be open and the row listed. If it is not found, the check
    // at the end fails the test, but it leaves only this helper, and the calling test goes on.
    void select(const QString &province, const QString &city)
    {
        for (int r = 0; r < list().rowCount(); ++r) {
            if (list().text(r, QStringLiteral("province")) == province && list().text(r, QStringLiteral("city")) == city)
                list().setCurrentRow(r);
        }
        ASSERT_EQ(list().fieldText(QStringLiteral("city")), city);
    }

    // Fills the add or edit dialog and saves.
    static TestRecorder::DialogHandler fill(const QStringList &values, int saves = 1)
    {
        // The values are copied into the handler, because it runs later, when fill() has long
        // returned.
        return [values, saves](QDialog *d) {
            const char *fields[] = {"ShengEdt", "CityEdt", "QuhaoEdt", "YoubianEdt"};
            // A null or left out value leaves its box alone, while an empty one clears it. With
            // two nulls and "0755-1", province and city keep their text and only the area code
            // changes.
            for (int i = 0; i < 4; ++i) {
                if (i < values.size() && !values[i].isNull())
                    setText(d, fields[i], values[i]);
            }
            for (int i = 0; i < saves; ++i)
                click(d, "SaveBtn");
            // After a refusal, or after adding, the dialog is still open and has to be closed
            // here; a dialog that closed on saving is left alone.
            if (d->isVisible())
                d->reject();
        };
    }

    // Counts the exact pair. The names are passed as parameters, so a quote in them does no harm.
    int count(const QString &province, const QString &city)
    {
        return archive.db()
            .scalar(QStringLiteral("select count(*) from ybqh where province=? and city=?"), {province, city})
            .toInt();
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(PostcodeTest, ListsEveryRowAndSearchesByEachCriterion)
{
    // The window fills the list while it is constructed; no search is needed to see all rows.
    TfrmYbqh window(archive.dm());
    EXPECT_EQ(list().rowCount(), 334);
    auto *criterion = child<QComboBox>(&window, "CmbTiaoJian");
    EXPECT_EQ(criterion->currentText(), QStringLiteral("省份"));
    EXPECT_EQ(criterion->count(), 4);

    criterion->setCurrentIndex(2); // 区号
    // The spaces around the number must be ignored, as the check below looks for 0755 without
    // them.
    setText(&window, "TxtSearch", QStringLiteral(" 0755 "));
    click(&window, "SearchBtn");
    // Stops the test on an empty result, since the first row is read below and the loop would pass
    // without checking a thing.
    ASSERT_GE(list().rowCount(), 1);
    for (int r = 0; r < list().rowCount(); ++r)
        EXPECT_TRUE(list().text(r, QStringLiteral("tel_id")).contains(QStringLiteral("0755")));
    EXPECT_EQ(list().text(0, QStringLiteral("city")), QStringLiteral("深圳市"));

    criterion->setCurrentIndex(0);
    // Part of a name is enough: 河北 has to find the rows of 河北省, and no other province.
    setText(&window, "TxtSearch", QStringLiteral("河北"));
    click(&window, "SearchBtn");
    EXPECT_GT(list().rowCount(), 5);
    for (int r = 0; r < list().rowCount(); ++r)
        EXPECT_EQ(list().text(r, QStringLiteral("province")), QStringLiteral("河北省"));

    criterion->setCurrentIndex(3);
    setText(&window, "TxtSearch", QStringLiteral("100000"));
    click(&window, "SearchBtn");
    EXPECT_EQ(list().text(0, QStringLiteral("city")), QStringLiteral("北京市"));

    // An empty search text lifts the filter and brings back the full list.
    setText(&window, "TxtSearch", QString());
    click(&window, "SearchBtn");
    EXPECT_EQ(list().rowCount(), 334);
}

TEST_F(PostcodeTest, AddChecksAndRefusesDuplicatePairs)
{
    TfrmYbqh window(archive.dm());
    // A single space counts as no province, so this check fires although the box is not empty.
    recorder.onNextDialog(fill({QStringLiteral(" "), QStringLiteral("某市")}));
    click(&window, "AddBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("请填写省份名称！"));
    // This string is empty but not null, so fill() does write it into the city box.
    recorder.onNextDialog(fill({QStringLiteral("广东省"), QString(QStringLiteral(""))}));
    click(&window, "AddBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("请填写城市名称！"));
    recorder.onNextDialog(fill({QStringLiteral("广东省"), QStringLiteral("深圳市"), QStringLiteral("0755")}));
    click(&window, "AddBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("要保存的省份和城市名与数据库中已有记录重复！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("记录重复"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
    // The refused save must leave just the row that was there before.
    EXPECT_EQ(count(QStringLiteral("广东省"), QStringLiteral("深圳市")), 1);

    // The same city under another province is accepted; the dialog stays open, emptied.
    recorder.onNextDialog([](QDialog *d) {
        // The spaces around the province are trimmed before saving; the count below finds the row
        // under 测试省.
        fill({QStringLiteral(" 测试省 "), QStringLiteral("深圳市"), QStringLiteral("0999"), QStringLiteral("999000")})(d);
    });
    click(&window, "AddBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("成功"));
    EXPECT_EQ(count(QStringLiteral("测试省"), QStringLiteral("深圳市")), 1);
    EXPECT_EQ(list().rowCount(), 335);
    // The list had 334 rows with indexes 0 to 333, so the new one is at 334.
    EXPECT_EQ(list().text(334, QStringLiteral("tel_id")), QStringLiteral("0999")) << "shown at the end";
}

TEST_F(PostcodeTest, EditSavesChangedCodesAndRefusesATakenPair)
{
    TfrmYbqh window(archive.dm());
    select(QStringLiteral("广东省"), QStringLiteral("深圳市"));
    // Only the area code changes: no duplicate check.
    recorder.onNextDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改邮编区号信息"));
        EXPECT_EQ(child<QLineEdit>(d, "QuhaoEdt")->text(), QStringLiteral("0755"));
        // The names stay as they are, so the pair equals the row being edited and must not be
        // taken for a duplicate of itself.
        fill({QString(), QString(), QStringLiteral("0755-1")})(d);
    });
    click(&window, "EditBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(archive.db()
                  .scalar(QStringLiteral("select tel_id from ybqh where province='广东省' and city='深圳市'"))
                  .toString(),
              QStringLiteral("0755-1"));

    // Only the city changes, which turns the pair into 广东省 and 广州市, already present in another
    // row.
    recorder.onNextDialog(fill({QString(), QStringLiteral("广州市")}));
    // Emits the grid's signal directly: a double click on a row opens the same edit dialog as
    // EditBtn.
    emit child<DataGrid>(&window, "DBGridEh1")->rowDoubleClicked(list().currentRow());
    EXPECT_EQ(recorder.last().text, QStringLiteral("修改后的省份和城市名与数据库中已有记录重复！"));
    EXPECT_EQ(count(QStringLiteral("广东省"), QStringLiteral("深圳市")), 1);
}

TEST_F(PostcodeTest, QuotesInNamesDoNotBreakTheDuplicateCheck)
{
    TfrmYbqh window(archive.dm());
    // The first round stores the pair. The second offers it again and must be refused, which shows
    // that the check finds names with quotes as well.
    for (int i = 0; i < 2; ++i) {
        recorder.onNextDialog(fill({QStringLiteral("O'Province"), QStringLiteral("It's City")}));
        click(&window, "AddBtn");
    }
    EXPECT_EQ(recorder.texts(), (QStringList{"保存成功！", "要保存的省份和城市名与数据库中已有记录重复！"}));
    EXPECT_EQ(count(QStringLiteral("O'Province"), QStringLiteral("It's City")), 1);
}

TEST_F(PostcodeTest, DeleteAsksFirstAndEmptyListsSayNothingToDo)
{
    TfrmYbqh window(archive.dm());
    select(QStringLiteral("广东省"), QStringLiteral("深圳市"));
    // A refusal comes first, to show that the row survives it; the same row is still current for
    // the second attempt.
    recorder.answerNextQuestion(false);
    click(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("确实要删除【广东省】省，城市为〖深圳市〗的记录吗？"));
    EXPECT_EQ(count(QStringLiteral("广东省"), QStringLiteral("深圳市")), 1);
    recorder.answerNextQuestion(true);
    click(&window, "DelBtn");
    EXPECT_EQ(count(QStringLiteral("广东省"), QStringLiteral("深圳市")), 0);

    // A search without a match empties the list, so edit and delete have no row to act on.
    setText(&window, "TxtSearch", QStringLiteral("没有这个省"));
    click(&window, "SearchBtn");
    click(&window, "EditBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("没有要修改的数据！"));
    click(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("没有要删除的数据！"));
    // Leaving the window also closes the shared list.
    click(&window, "ExitBtn");
    EXPECT_FALSE(list().isOpen());
}
