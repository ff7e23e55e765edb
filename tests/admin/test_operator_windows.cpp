/*
 * Drives the operator window and the permission window as a user would, by filling boxes and
 * clicking buttons, then compares the message the recorder caught with what the archive's database
 * holds. CheckPermission and the delete rule follow the operator named in the global session, so
 * tests change session().currentOperator to meet a rule from another operator's side. Answers to
 * questions are queued in the recorder before the click that asks them. Operators that a test
 * selects in a window are stored before that window is built.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/CheckPermission.h"
#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "admin/PermissionCatalog.h"
#include "admin/Session.h"
#include "admin/TfrmCzy.h"
#include "admin/TfrmQuanxian.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"
#include "ui/Dialogs.h"
#include "support/TestRecorder.h"

#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// GoogleTest builds a new fixture for each test, so operators added by one test are not there in
// the next. The session is global and outlives the fixture, which is why SetUp() and TearDown()
// both set it.
class OperatorsTest : public ::testing::Test {
protected:
    void SetUp() override { session() = Session{administratorName(), true, false}; }
    void TearDown() override { session() = Session{}; }

    // Selects the operator in the window's list, as a click on its row does.
    static void select(ModalWindow &window, const QString &name)
    {
        // The operator window and the permission window both name their grid DBGridEh1, so this
        // one helper serves the two.
        auto *grid = child<DataGrid>(&window, "DBGridEh1");
        ListModel *list = grid->list();
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->text(r, QStringLiteral("username")) == name)
                list->setCurrentRow(r);
        }
        // A name missing from the list fails here. ASSERT_EQ returns from this helper only, so the
        // calling test still runs on with whatever row is current.
        ASSERT_EQ(list->fieldText(QStringLiteral("username")), name);
    }

    void addOperatorThroughWindow(const QString &name, const QString &password)
    {
        // The window lives for this one call. Its message stays in the recorder, where the caller
        // can still look at it.
        TfrmCzy window(archive.dm());
        setText(&window, "NameEdt", name);
        setText(&window, "PasswordEdt", password);
        click(&window, "AddBtn");
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

// All steps use one window and one archive, so a later step meets what an earlier one stored: the
// fourth adds 张三, and the fifth is refused because of it.
TEST_F(OperatorsTest, AddChecksNamePasswordAndDuplicatesInOrder)
{
    TfrmCzy window(archive.dm());
    struct Step {
        const char *name;
        const char *password;
        const char *message;
        const char *caption;
        MsgIcon icon;
        const char *focus;
    };
    // Each row gets one check further than the row before: blank name, blank password, name
    // already taken, success. The fourth row has blanks around both texts. They are trimmed before
    // storing, so the plain 张三 of the fifth row counts as a duplicate and the password matches as
    // abc.
    const Step steps[] = {
        {"  ", "1", "请填写操作员名！", "提示", MsgIcon::Information, "NameEdt"},
        {"张三", " ", "请填写该操作员的登陆密码！", "提示", MsgIcon::Information, "PasswordEdt"},
        {"管理员", "1", "操作员名称重复，请检查！", "提醒", MsgIcon::Critical, "NameEdt"},
        {" 张三 ", " abc ", "操作员添加成功！", "提示", MsgIcon::Information, "NameEdt"},
        {"张三", "x", "操作员名称重复，请检查！", "提醒", MsgIcon::Critical, "NameEdt"},
    };
    // Qt gives a widget the focus only in the active window, so the hasFocus() checks below depend
    // on this call.
    activate(&window);
    for (const Step &s : steps) {
        setText(&window, "NameEdt", QString::fromUtf8(s.name));
        setText(&window, "PasswordEdt", QString::fromUtf8(s.password));
        click(&window, "AddBtn");
        EXPECT_EQ(recorder.last().text, QString::fromUtf8(s.message));
        EXPECT_EQ(recorder.last().caption, QString::fromUtf8(s.caption));
        EXPECT_EQ(recorder.last().icon, s.icon) << s.message;
        EXPECT_TRUE(child<QWidget>(&window, s.focus)->hasFocus()) << s.message;
    }
    EXPECT_EQ(child<QLineEdit>(&window, "NameEdt")->text(), QStringLiteral("张三")) << "fields kept after a refusal";
    EXPECT_EQ(operatorNames(archive.db()), (QStringList{"管理员", "张三"}));
    // Still the password of the fourth step: the refused fifth step, with x, must not have
    // replaced it.
    EXPECT_TRUE(passwordMatches(archive.db(), QStringLiteral("张三"), QStringLiteral("abc")));
    EXPECT_EQ(grantedPermissions(archive.db(), QStringLiteral("张三")).size(), 0) << "a new operator has no permission";
}

// An apostrophe ends a text literal in SQL, so a name or password pasted into a statement would
// break it. The test takes such a name through adding, password comparison and the permission
// check.
TEST_F(OperatorsTest, NamesWithQuotesAreStoredSafely)
{
    addOperatorThroughWindow(QStringLiteral("O'Neil"), QStringLiteral("p'w"));
    EXPECT_EQ(recorder.last().text, QStringLiteral("操作员添加成功！"));
    EXPECT_TRUE(passwordMatches(archive.db(), QStringLiteral("O'Neil"), QStringLiteral("p'w")));
    session().currentOperator = QStringLiteral("O'Neil");
    EXPECT_FALSE(CheckPermission(QStringLiteral("likai")));
    // The ordinary refusal shows that the lookup by this name ran to its end and found no
    // permission.
    EXPECT_EQ(recorder.last().text, QStringLiteral("对不起，您没有这个权限！"));
}

TEST_F(OperatorsTest, DeleteProtectsTheCurrentOperatorAndTheAdministrator)
{
    addOperatorThroughWindow(QStringLiteral("李四"), QStringLiteral("1"));
    addOperatorThroughWindow(QStringLiteral("王五"), QStringLiteral("1"));
    // With 李四 logged in, the administrator's row below is not the current operator, so its refusal
    // comes from the rule for the administrator alone.
    session().currentOperator = QStringLiteral("李四");
    TfrmCzy window(archive.dm());

    select(window, QStringLiteral("李四"));
    click(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("不能删除当前登陆操作员！"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);

    select(window, QStringLiteral("管理员"));
    click(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("不能删除超级用户“管理员”！"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Information);

    select(window, QStringLiteral("王五"));
    // The question is asked inside click(), so its answer has to be waiting before the click.
    recorder.answerNextQuestion(false);
    click(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("确实要删除操作员〖王五〗吗？"));
    EXPECT_TRUE(operatorExists(archive.db(), QStringLiteral("王五")));

    // 王五 is still the current row after the declined question, so the second attempt needs no new
    // selection.
    recorder.answerNextQuestion(true);
    click(&window, "DelBtn");
    EXPECT_FALSE(operatorExists(archive.db(), QStringLiteral("王五")));
    EXPECT_EQ(operatorNames(archive.db()), (QStringList{"管理员", "李四"}));
}

TEST_F(OperatorsTest, DeleteOnAnEmptyListHasNothingToDo)
{
    TfrmCzy window(archive.dm());
    // Closing the query empties the window's list while the administrator stays in the database.
    // The delete button therefore has to look at the list and not at the table.
    archive.dm().UniQuery8().close();
    click(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("表格内没有要删除的数据！"));
}

// The query belongs to the archive's data module and not to the window. It is checked while the
// window object still exists, so it is the button, and not the destructor, that must close it.
TEST_F(OperatorsTest, ClosingTheOperatorWindowReleasesItsList)
{
    {
        TfrmCzy window(archive.dm());
        EXPECT_TRUE(archive.dm().UniQuery8().isOpen());
        click(&window, "CancelBtn");
        EXPECT_FALSE(archive.dm().UniQuery8().isOpen());
    }
}

TEST_F(OperatorsTest, PermissionTreeShowsGroupsAndTicksItems)
{
    addOperatorThroughWindow(QStringLiteral("赵六"), QStringLiteral("1"));
    TfrmQuanxian window(archive.dm());
    EXPECT_TRUE(window.property(kResizableWindow).toBool()) << "can be enlarged to show more permission lines";
    QTreeWidget *tree = window.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 7);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("系统管理"));
    EXPECT_EQ(tree->topLevelItem(6)->text(0), QStringLiteral("常用工具"));
    int items = 0;
    for (int g = 0; g < 7; ++g)
        items += tree->topLevelItem(g)->childCount();
    // Only the children of the 7 groups are counted. The administrator's 110 ticked columns below
    // equal this sum, so group lines add nothing to tickedColumns().
    EXPECT_EQ(items, 110);

    // The first operator, the administrator, has everything.
    EXPECT_EQ(window.tickedColumns().size(), 110);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Checked);

    select(window, QStringLiteral("赵六"));
    EXPECT_TRUE(window.tickedColumns().isEmpty());
    EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::Unchecked);

    // Ticking a group ticks its items; one item makes the group partial.
    tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(window.itemFor(QStringLiteral("nationset"))->checkState(0), Qt::Checked);
    EXPECT_EQ(window.itemFor(QStringLiteral("depaset"))->checkState(0), Qt::Checked);
    window.itemFor(QStringLiteral("hetong"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::PartiallyChecked);
    // The ticked second group brings 11 columns and hetong, from the third group, makes 12.
    EXPECT_EQ(window.tickedColumns().size(), 12);
}

// Ticks stay in the window until the grant button is pressed and its question is answered with
// yes. CheckPermission then gives the new result in the same session, without another login.
TEST_F(OperatorsTest, GrantingStoresTheTicksAndCheckPermissionFollowsAtOnce)
{
    addOperatorThroughWindow(QStringLiteral("赵六"), QStringLiteral("1"));
    session().currentOperator = QStringLiteral("赵六");
    EXPECT_FALSE(CheckPermission(QStringLiteral("hetong")));
    EXPECT_EQ(recorder.last().text, QStringLiteral("对不起，您没有这个权限！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));

    TfrmQuanxian window(archive.dm());
    select(window, QStringLiteral("赵六"));
    window.itemFor(QStringLiteral("hetong"))->setCheckState(0, Qt::Checked);
    recorder.answerNextQuestion(false);
    click(&window, "GrantBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("确实要给操作员【赵六】授权吗？"));
    EXPECT_FALSE(hasPermission(archive.db(), QStringLiteral("赵六"), QStringLiteral("hetong")));

    // The declined grant left the tick in the tree, so pressing the button again is enough to
    // store it.
    recorder.answerNextQuestion(true);
    click(&window, "GrantBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("操作员【赵六】授权成功！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));
    // Emptied so that the next check can show that a permission which is held brings up no
    // message.
    recorder.clear();
    EXPECT_TRUE(CheckPermission(QStringLiteral("hetong")));
    EXPECT_TRUE(recorder.messages().isEmpty());
    // Each column is granted by itself: hetong does not bring hetong_add with it.
    EXPECT_FALSE(CheckPermission(QStringLiteral("hetong_add")));

    // Revoking takes effect at the next check as well.
    window.itemFor(QStringLiteral("hetong"))->setCheckState(0, Qt::Unchecked);
    recorder.answerNextQuestion(true);
    click(&window, "GrantBtn");
    EXPECT_FALSE(CheckPermission(QStringLiteral("hetong")));
}

TEST_F(OperatorsTest, TheAdministratorsPermissionsCannotBeChanged)
{
    TfrmQuanxian window(archive.dm());
    select(window, QStringLiteral("管理员"));
    window.itemFor(QStringLiteral("likai"))->setCheckState(0, Qt::Unchecked);
    // No answer is queued, because the refusal comes in place of the question. The tick is gone
    // from the tree but the stored permission remains.
    click(&window, "GrantBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("不能给超级用户——管理员授权！"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
    EXPECT_TRUE(hasPermission(archive.db(), administratorName(), QStringLiteral("likai")));
}

TEST_F(OperatorsTest, PermissionChecksAcceptOnlyCatalogueColumns)
{
    // userpass is a real column of the operator table but no permission, and the second text is a
    // catalogue column with more SQL behind it. Both must throw, not merely return false.
    EXPECT_THROW(hasPermission(archive.db(), administratorName(), QStringLiteral("userpass")), AppError);
    EXPECT_THROW(hasPermission(archive.db(), administratorName(), QStringLiteral("likai from operator --")), AppError);
    // Every catalogue column must be readable from the operator table and granted to the
    // administrator, so a permission added to the catalogue alone fails here.
    for (const Permission &p : permissionCatalog())
        EXPECT_TRUE(hasPermission(archive.db(), administratorName(), QString::fromLatin1(p.column))) << p.column;
    session().currentOperator.clear();
    EXPECT_FALSE(CheckPermission(QStringLiteral("likai"))) << "nobody logged in";
}

// Covers the ways a password gets into the table: the administrator's initial one, one typed in
// the operator window, and one replaced through setOperatorPassword().
TEST_F(OperatorsTest, NoPasswordIsEverStoredInTheClear)
{
    addOperatorThroughWindow(QStringLiteral("甲"), QStringLiteral("secret-1"));
    addOperatorThroughWindow(QStringLiteral("乙"), QStringLiteral("first-pw"));
    setOperatorPassword(archive.db(), QStringLiteral("乙"), QStringLiteral("changed-2"));
    const ResultSet rs = archive.db().query(QStringLiteral("select * from operator"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString stored = rs.text(r, QStringLiteral("userpass"));
        // Argon2 hashes in their encoded form begin with the name of the variant, so a plain text
        // or another kind of hash fails this check.
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
        EXPECT_NE(stored, initialAdministratorPassword());
        for (const char *plain : {"secret-1", "first-pw", "changed-2"})
            EXPECT_FALSE(stored.contains(QString::fromLatin1(plain))) << plain;
    }
}
