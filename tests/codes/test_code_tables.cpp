/*
 * Drives the code table windows as a user would, against a temporary archive, and compares the
 * messages, the list and the stored rows with what is expected. A test first queues what the
 * recorder should do with the next dialog, question or file choice and then triggers the action
 * that brings it up; the reverse order would leave the dialog without an answer. The window and
 * the assertions read the same list model, so a change made in the window shows there at once. The
 * last two tests call the add and rename functions directly, to play the part of a second program.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "codes/CodeTables.h"
#include "codes/TfrmCodeSet.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

class CodeTableTest : public ::testing::Test {
protected:
    // The model is the one the open window fills, so it has rows to read only while a window
    // exists and has not been closed through CloseBtn.
    ListModel &list() { return archive.dm().UniQuery8(); }

    // An action that is not found is passed over silently; the mistake then shows in the
    // expectations after the call.
    static void trigger(QWidget *window, const char *action)
    {
        if (auto *a = child<QAction>(window, action))
            a->trigger();
    }

    // Adds values one after another in one entry window.
    void addThroughWindow(TfrmCodeSet &window, const QStringList &values)
    {
        // The values are captured by copy because the callback runs later, once the entry window
        // opens. The window stays open after a save as well as after a refusal, so each value is
        // typed over the one before.
        recorder.onNextDialog([values](QDialog *entry) {
            for (const QString &v : values) {
                setText(entry, "ValueEdt", v);
                click(entry, "SaveBtn");
            }
            click(entry, "ExitBtn");
        });
        trigger(&window, "AddBtn");
    }

    void renameCurrentTo(TfrmCodeSet &window, const QString &value)
    {
        recorder.onNextDialog([value](QDialog *entry) {
            setText(entry, "ValueEdt", value);
            click(entry, "SaveBtn");
            // The entry window may have closed itself after the save, so the exit button is
            // clicked only if the window is still showing, as it is after a refused value.
            if (entry->isVisible())
                click(entry, "ExitBtn");
        });
        trigger(&window, "EditBtn");
    }

    void select(const QString &column, const QString &value)
    {
        for (int r = 0; r < list().rowCount(); ++r) {
            if (list().text(r, column) == value)
                list().setCurrentRow(r);
        }
        // Fails when no row held the value, since the current row then stays where it was. The
        // assertion leaves only this helper, and the calling test carries on.
        ASSERT_EQ(list().fieldText(column), value);
    }

    // The lookup gives a pointer that is dereferenced unchecked, so the command must be one of the
    // known ones.
    const CodeTableKind &kind(const char *command) { return *findCodeTableKind(QString::fromLatin1(command)); }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(CodeTableTest, TenTablesEachWithItsOwnWords)
{
    ASSERT_EQ(codeTableKinds().size(), 10u);
    for (const CodeTableKind &k : codeTableKinds()) {
        TfrmCodeSet window(archive.dm(), k);
        const QString word = QString::fromUtf8(k.itemWord);
        EXPECT_EQ(window.windowTitle(), word + QStringLiteral("设置"));
        // The object name is the kind's listWindow without its first letter: "TfrmAbc" would give
        // "frmAbc".
        EXPECT_EQ(window.objectName(), QString::fromLatin1(k.listWindow).mid(1));
        auto *grid = child<DataGrid>(&window, "DBGridEh1");
        EXPECT_EQ(grid->gridModel()->columns()[0].caption, word + QStringLiteral("名称"));
        EXPECT_EQ(grid->footerText(0), QStringLiteral("共%1条记录").arg(list().rowCount()));
        // Saving with nothing typed must bring up the refusal worded for this kind. The exit click
        // then closes the entry window so that the trigger can return.
        recorder.onNextDialog([word](QDialog *entry) {
            EXPECT_EQ(entry->windowTitle(), QStringLiteral("新增") + word);
            click(entry, "SaveBtn");
            click(entry, "ExitBtn");
        });
        trigger(&window, "AddBtn");
        EXPECT_EQ(recorder.last().text, QStringLiteral("请填写") + word + QStringLiteral("名称！"));
        trigger(&window, "CloseBtn");
        // Closing the window also closes the list, which the next kind in the loop opens again for
        // its own table.
        EXPECT_FALSE(list().isOpen());
    }
}

TEST_F(CodeTableTest, AddRefusesEmptyQuotedAndTrimmedDuplicates)
{
    TfrmCodeSet window(archive.dm(), kind("workset"));
    const int before = list().rowCount();
    // Five values give five messages: the blank one counts as empty after trimming, the second
    // holds a quote, the third matches an existing value once trimmed, and the last two are saved.
    addThroughWindow(window, {QStringLiteral("  "), QStringLiteral("技'工"), QStringLiteral(" 管理人员 "),
                              QStringLiteral(" 技术工人 "), QStringLiteral("保安")});
    EXPECT_EQ(recorder.texts(), (QStringList{"请填写工种类型名称！", "工种类型名称中不能出现引号！",
                                             "您添加的工种类型名称〖管理人员〗已经存在，请核对！", "保存成功！",
                                             "保存成功！"}));
    EXPECT_EQ(recorder.messages()[2].caption, QStringLiteral("提醒"));
    EXPECT_EQ(recorder.messages()[2].icon, MsgIcon::Critical);
    EXPECT_EQ(list().rowCount(), before + 2);
    // Rows count from 0, so the old row count is the index of the first new row: with 5 rows
    // before, the new ones are 5 and 6.
    EXPECT_EQ(list().text(before, QStringLiteral("worktype")), QStringLiteral("技术工人")) << "stored trimmed";
    EXPECT_EQ(child<DataGrid>(&window, "DBGridEh1")->footerText(0), QStringLiteral("共%1条记录").arg(before + 2));
}

TEST_F(CodeTableTest, IdsStartAtOneAndTheLastIdIsReused)
{
    // With the table emptied, the two adds get ids 1 and 2. Deleting 2 leaves 1 as the highest, so
    // the next value gets 2 again.
    archive.db().exec(QStringLiteral("delete from business_set"));
    TfrmCodeSet window(archive.dm(), kind("bussset"));
    addThroughWindow(window, {QStringLiteral("经理"), QStringLiteral("主任")});
    EXPECT_EQ(list().integer(0, QStringLiteral("id")), 1);
    EXPECT_EQ(list().integer(1, QStringLiteral("id")), 2);
    select(QStringLiteral("business"), QStringLiteral("主任"));
    recorder.answerNextQuestion(true);
    trigger(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("确实要删除职务类型〖主任〗吗？"));
    addThroughWindow(window, {QStringLiteral("科员")});
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select id from business_set where business='科员'")).toInt(), 2);
}

TEST_F(CodeTableTest, RenameRewritesCurrentAndFormerEmployees)
{
    for (int i = 0; i < 5; ++i) {
        // Persons 0 to 2 get the flag 0 and persons 3 and 4 the flag 1. The rename must reach both
        // groups, hence the count of 5 below.
        const qint64 id = archive.addPerson(QStringLiteral("%1").arg(i), QStringLiteral("人%1").arg(i), i < 3 ? 0 : 1);
        archive.db().exec(QStringLiteral("update baseinfo set Nation='回族' where id=?"), {id});
    }
    // This person has no Nation, and the rename must leave it null instead of filling it in.
    archive.addPerson(QStringLiteral("9"), QStringLiteral("其他"));
    TfrmCodeSet window(archive.dm(), kind("nationset"));
    select(QStringLiteral("nation"), QStringLiteral("回族"));
    renameCurrentTo(window, QStringLiteral("回族（新）"));
    EXPECT_EQ(recorder.last().text, QStringLiteral("修改成功！"));
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo where Nation='回族（新）'")).toInt(), 5);
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo where Nation is null")).toInt(), 1);
    EXPECT_EQ(list().fieldText(QStringLiteral("nation")), QStringLiteral("回族（新）"));
}

TEST_F(CodeTableTest, RenameToItselfOrToATakenValue)
{
    TfrmCodeSet window(archive.dm(), kind("marrset"));
    select(QStringLiteral("hyzk"), QStringLiteral("已婚"));
    // Trimmed, this is the value the row already has. The check for duplicates must not count the
    // row being renamed, so the save succeeds.
    renameCurrentTo(window, QStringLiteral(" 已婚 "));
    EXPECT_EQ(recorder.last().text, QStringLiteral("修改成功！"));
    renameCurrentTo(window, QStringLiteral("未婚"));
    EXPECT_EQ(recorder.last().text, QStringLiteral("所修改的婚姻状况名称重复！"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
    EXPECT_EQ(list().fieldText(QStringLiteral("hyzk")), QStringLiteral("已婚"));
    // The refused rename must not leave a transaction open behind it.
    EXPECT_FALSE(archive.db().inTransaction());
}

TEST_F(CodeTableTest, RenamingAResignationReasonKeepsTheRecords)
{
    archive.db().exec(QStringLiteral("insert into lzda (ID, BID, LZ_YY) values (1, '1', '辞职')"));
    TfrmCodeSet window(archive.dm(), kind("lizhiset"));
    select(QStringLiteral("ligang"), QStringLiteral("辞职"));
    renameCurrentTo(window, QStringLiteral("个人辞职"));
    EXPECT_EQ(recorder.last().text, QStringLiteral("修改成功！"));
    // Unlike the rename of a nation, which rewrites the personnel rows, this one leaves the reason
    // already recorded in lzda as it was.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select LZ_YY from lzda")).toString(), QStringLiteral("辞职"));
}

TEST_F(CodeTableTest, DeletingAValueInUseKeepsThePersonnelText)
{
    const qint64 id = archive.addPerson(QStringLiteral("1"), QStringLiteral("甲"));
    archive.db().exec(QStringLiteral("update baseinfo set Polity='群众' where id=?"), {id});
    TfrmCodeSet window(archive.dm(), kind("zhengset"));
    select(QStringLiteral("polity"), QStringLiteral("群众"));
    // Answering no must leave the value in the table; the same action answered yes then removes
    // it.
    recorder.answerNextQuestion(false);
    trigger(&window, "DelBtn");
    EXPECT_TRUE(archive.db().scalar(QStringLiteral("select count(*) from polity_set where polity='群众'")).toInt());
    recorder.answerNextQuestion(true);
    trigger(&window, "DelBtn");
    EXPECT_FALSE(archive.db().scalar(QStringLiteral("select count(*) from polity_set where polity='群众'")).toInt());
    // The person's row holds the text itself, so it still reads the same after the value has gone
    // from the code table.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select Polity from baseinfo")).toString(), QStringLiteral("群众"));
}

TEST_F(CodeTableTest, EmptyListMessagesAndExport)
{
    archive.db().exec(QStringLiteral("delete from specialty_set"));
    TfrmCodeSet window(archive.dm(), kind("zhuanyeset"));
    // On an empty list each action ends in its own message. No answer is queued, because no
    // question or file choice should come up.
    trigger(&window, "EditBtn");
    trigger(&window, "DelBtn");
    trigger(&window, "ExportBtn");
    EXPECT_EQ(recorder.texts(), (QStringList{"表格内没有要修改的所学专业数据！", "表格内没有要删除的所学专业数据！",
                                             "表格内没有要导出的所学专业数据！"}));
    addThroughWindow(window, {QStringLiteral("数学")});
    recorder.answerNextFile(archive.file(QStringLiteral("专业.xlsx")));
    trigger(&window, "ExportBtn");
    EXPECT_TRUE(QFile::exists(archive.file(QStringLiteral("专业.xlsx"))));
}

// Adding a value checks, numbers and inserts in one transaction: a value
// already there (added by another program a moment before) is not added twice.
TEST(CodeTableAdds, AValueAlreadyThereIsNotAddedAgain)
{
    qh::test::TempArchive archive;
    const CodeTableKind *nations = findCodeTableKind(QStringLiteral("nationset"));
    ASSERT_NE(nations, nullptr);
    const auto first = addCodeValue(archive.db(), *nations, QStringLiteral("新加的民族"));
    ASSERT_TRUE(first.has_value());
    // The second add returns no value instead of throwing, and the count below shows that no
    // second row was written.
    EXPECT_FALSE(addCodeValue(archive.db(), *nations, QStringLiteral("新加的民族")).has_value());
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from nation_set where nation='新加的民族'")).toInt(), 1);
}

// A rename names the value the window showed: one another program renamed
// meanwhile is left as that program made it.
TEST(CodeTableAdds, ARenameOfAValueRenamedMeanwhileIsRefused)
{
    qh::test::TempArchive archive;
    const CodeTableKind *nations = findCodeTableKind(QStringLiteral("nationset"));
    ASSERT_NE(nations, nullptr);
    // The id is read while the row still has its old name, as a window opened before the other
    // program's change would hold it.
    const qint64 han = archive.db().scalar(QStringLiteral("select id from nation_set where nation='汉族'")).toLongLong();
    archive.db().exec(QStringLiteral("update nation_set set nation='汉' where id=?"), {han}); // the other program
    // The last argument is the name the caller believes the row has. It says 汉族 while the row now
    // says 汉, so the rename throws and the row stays as it is; with 汉 passed below, the same
    // rename goes through.
    EXPECT_THROW(renameCodeValue(archive.db(), *nations, han, QStringLiteral("汉民族"), QStringLiteral("汉族")), StaleRowError);
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select nation from nation_set where id=?"), {han}).toString(), QStringLiteral("汉"));
    EXPECT_TRUE(renameCodeValue(archive.db(), *nations, han, QStringLiteral("汉民族"), QStringLiteral("汉")));
}
