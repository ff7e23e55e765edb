/*
 * Drives the department window and its rule functions against an archive whose department table
 * starts empty. Test data goes straight into the database through addPath; the window then shows
 * it, and its actions are triggered by name as a user would. What the program says in message
 * boxes is collected by one recorder per test, shared by all the windows the test opens. A reply
 * to a dialog or question has to be queued with the recorder before the action that opens it.
 * Results are checked in three places: the recorded messages, the table's rows and the tree.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "codes/DepartmentRules.h"
#include "codes/TfrmDepartSet.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QLabel>
#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// The test framework builds a fresh object for each test, so neither rows nor recorded messages
// carry over from one test to the next.
class DepartmentTest : public ::testing::Test {
protected:
    // The delivered archive comes with departments of its own. Clearing them lets a test count on
    // the first id being 1 and on a truly empty tree.
    void SetUp() override
    {
        // 总部 > 甲 > 乙 > 丙 ..., plus 销售部 under 总部, and 财务部 at the top.
        archive.db().exec(QStringLiteral("delete from department_set"));
    }

    // Adds each name as a child of the one before it. For {总部, 甲} that is 总部 under the root, then
    // 甲 under 总部. It bypasses any window, so a window already open must call loadTree to see the
    // new rows.
    void addPath(const QStringList &path)
    {
        DepartmentNode parent; // the root
        for (const QString &name : path) {
            addDepartment(archive.db(), parent, name);
            // The right side is built before the assignment, so parent.name is still the previous
            // department here. After 总部 the node is level 1 with the root's name as parent; after
            // 甲 it is level 2 with 总部 as parent. The root, level 0, needs its display name put in
            // because keys of top-level departments start with it.
            parent = {parent.level + 1, name, parent.level == 0 ? QString::fromUtf8(kDepartmentRoot) : parent.name};
        }
    }

    // Looks a department up by its path key, which holds just the parent's name and its own: 甲/一组,
    // not 总部/甲/一组. When no row has the key the result is an invalid QVariant, and the renaming
    // test relies on that.
    QVariant row(const char *column, const QString &key)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the key is
        // bound.
        return archive.db().scalar(
            QStringLiteral("select %1 from department_set where department_bak=?").arg(QLatin1String(column)), {key});
    }

    static void trigger(QWidget *window, const char *action)
    {
        // An action that is not found is passed over, so a mistyped name shows up only when a
        // later expectation fails.
        if (auto *a = child<QAction>(window, action))
            a->trigger();
    }

    // Runs the entry window with a name typed.
    void answerEntry(const QString &name)
    {
        // The name is captured by value because the dialog opens after this function has returned.
        recorder.onNextDialog([name](QDialog *entry) {
            setText(entry, "NameEdt", name);
            click(entry, "SaveBtn");
            // A refused name leaves the entry window open. It must be closed here, or the action
            // that opened it would not return to the test.
            if (entry->isVisible())
                click(entry, "ExitBtn");
        });
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

// The two levels follow different rules. A new top-level name is refused if the name is in use
// deeper down, as 总部/销售部 is here. Below the top level only the names under the same parent count,
// so 分部 may have a 销售部 too.
TEST_F(DepartmentTest, AddingChecksTopLevelAndSiblingNames)
{
    addPath({QStringLiteral("总部"), QStringLiteral("销售部")});
    TfrmDepartSet window(archive.dm());
    // An empty path finds the root node.
    window.tree()->setCurrentItem(window.findNode({}));
    answerEntry(QStringLiteral("销售部"));
    trigger(&window, "AddBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("所填写的部门名称已经存在！请检查。"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("重复"));

    addPath({QStringLiteral("分部")});
    // 分部 was written behind the window's back, so the tree has to be read again before it can be
    // selected.
    window.loadTree();
    window.tree()->setCurrentItem(window.findNode({QStringLiteral("分部")}));
    // The blanks around the name are dropped before it is stored, as the key 分部/销售部 below shows.
    answerEntry(QStringLiteral(" 销售部 "));
    trigger(&window, "AddBtn");
    // The link to the parent is kept twice: pid holds the parent's id, and the key holds its name.
    EXPECT_EQ(row("pid", QStringLiteral("分部/销售部")).toLongLong(),
              row("id", QStringLiteral("部门列表/分部")).toLongLong());
    EXPECT_EQ(row("haschild", QStringLiteral("部门列表/分部")).toInt(), 1);
    EXPECT_NE(window.findNode({QStringLiteral("分部"), QStringLiteral("销售部")}), nullptr);

    window.tree()->setCurrentItem(window.findNode({QStringLiteral("分部")}));
    answerEntry(QStringLiteral("销售部"));
    trigger(&window, "AddBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("所填写的部门名称已经在该级中存在！请检查。"));

    // A name of blanks counts as empty, and an apostrophe is enough to be refused. Each round adds
    // one message, so the last two are compared.
    for (const char *bad : {"  ", "O'Shea"}) {
        answerEntry(QString::fromUtf8(bad));
        trigger(&window, "AddBtn");
    }
    EXPECT_EQ(recorder.texts().mid(recorder.texts().size() - 2),
              (QStringList{"请填写部门名称！", "部门名称中不能出现引号！"}));
}

TEST_F(DepartmentTest, NothingSelectedMeansTheRoot)
{
    TfrmDepartSet window(archive.dm());
    EXPECT_EQ(window.tree()->currentItem(), nullptr) << "an empty table selects nothing";
    answerEntry(QStringLiteral("办公室"));
    trigger(&window, "AddBtn");
    // A missing row would also read as 0 here. The id checked next proves that the row exists.
    EXPECT_EQ(row("pid", QStringLiteral("部门列表/办公室")).toInt(), 0);
    EXPECT_EQ(row("id", QStringLiteral("部门列表/办公室")).toInt(), 1) << "the first department gets id 1";
}

// A department with children cannot be deleted. Once both groups are gone, the stored haschild
// flag of 甲 must fall back to 0, and the tree must stop offering to expand it.
TEST_F(DepartmentTest, DeletingTheLastChildClearsTheParentsFlag)
{
    addPath({QStringLiteral("总部"), QStringLiteral("甲"), QStringLiteral("一组")});
    addPath({QStringLiteral("总部"), QStringLiteral("甲"), QStringLiteral("二组")});
    TfrmDepartSet window(archive.dm());
    QTreeWidgetItem *jia = window.findNode({QStringLiteral("总部"), QStringLiteral("甲")});
    window.tree()->setCurrentItem(jia);
    trigger(&window, "DelBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("准备删除的部门分类下还有子类，不能被删除！"));

    for (const char *group : {"一组", "二组"}) {
        // The node is looked up again in each round, since the deletion before it changed the
        // tree.
        window.tree()->setCurrentItem(window.findNode({QStringLiteral("总部"), QStringLiteral("甲"), QString::fromUtf8(group)}));
        recorder.answerNextQuestion(true);
        trigger(&window, "DelBtn");
    }
    // Message 0 is the refusal above, so message 1 is the question about the first group.
    EXPECT_EQ(recorder.messages()[1].text, QStringLiteral("确实要删除部门类型【一组】吗？"));
    EXPECT_EQ(row("haschild", QStringLiteral("总部/甲")).toInt(), 0);
    // Reloading makes the tree take the expand indicator from the database instead of from what
    // the window remembers.
    window.loadTree();
    QTreeWidgetItem *reloaded = window.findNode({QStringLiteral("总部"), QStringLiteral("甲")});
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

// The node is made by hand and has no row, as when someone else has deleted it since the tree was
// loaded. The rename must throw before it touches a key.
TEST_F(DepartmentTest, RenamingADepartmentThatIsGoneIsRefused)
{
    addPath({QStringLiteral("总部"), QStringLiteral("甲"), QStringLiteral("一组")});
    // All keys joined into one text make a snapshot: a single rewritten key makes the later
    // comparison fail.
    const QVariant before = archive.db().scalar(QStringLiteral("select group_concat(department_bak, ';') from department_set"));
    EXPECT_THROW(renameDepartment(archive.db(), DepartmentNode{2, QStringLiteral("已删除"), QStringLiteral("总部")},
                                  QStringLiteral("新名")),
                 AppError);
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select group_concat(department_bak, ';') from department_set")), before)
        << "no path key rewritten";
}

// A key names only the direct parent, so renaming 甲 to 乙 changes its own key to 总部/乙 and its
// children's from 甲/一组 to 乙/一组. The key 一组/小队 does not contain 甲 and must stay.
TEST_F(DepartmentTest, RenamingRewritesOnlyTheChildrensKeys)
{
    addPath({QStringLiteral("总部"), QStringLiteral("甲"), QStringLiteral("一组"), QStringLiteral("小队")});
    addPath({QStringLiteral("总部"), QStringLiteral("甲"), QStringLiteral("二组")});
    TfrmDepartSet window(archive.dm());
    window.tree()->setCurrentItem(window.findNode({QStringLiteral("总部"), QStringLiteral("甲")}));
    answerEntry(QStringLiteral("乙"));
    trigger(&window, "EditBtn");
    // A successful rename says nothing, so a message here would mean it was refused.
    EXPECT_TRUE(recorder.messages().isEmpty());
    EXPECT_TRUE(row("id", QStringLiteral("总部/乙")).isValid());
    EXPECT_TRUE(row("id", QStringLiteral("乙/一组")).isValid());
    EXPECT_TRUE(row("id", QStringLiteral("乙/二组")).isValid());
    EXPECT_TRUE(row("id", QStringLiteral("一组/小队")).isValid()) << "grandchildren untouched";
    EXPECT_FALSE(row("id", QStringLiteral("甲/一组")).isValid());
    EXPECT_EQ(window.tree()->currentItem()->text(0), QStringLiteral("乙"));

    // A top-level rename touches only the top-level row, not a deeper namesake.
    addPath({QStringLiteral("财务")});
    // Now 财务 exists twice, with the keys 部门列表/财务 and 总部/财务. Matching on the name alone would
    // rename both.
    addPath({QStringLiteral("总部"), QStringLiteral("财务")});
    window.loadTree();
    window.tree()->setCurrentItem(window.findNode({QStringLiteral("财务")}));
    answerEntry(QStringLiteral("财务中心"));
    trigger(&window, "EditBtn");
    EXPECT_TRUE(row("id", QStringLiteral("部门列表/财务中心")).isValid());
    EXPECT_TRUE(row("id", QStringLiteral("总部/财务")).isValid());

    // Renaming to a sibling's or another top-level name is refused.
    window.tree()->setCurrentItem(window.findNode({QStringLiteral("总部"), QStringLiteral("财务")}));
    // 乙 is the department renamed above, now a sibling of this 财务.
    answerEntry(QStringLiteral("乙"));
    trigger(&window, "EditBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("所填写的部门名称已经该级中存在！请检查。"));
    window.tree()->setCurrentItem(window.findNode({QStringLiteral("财务中心")}));
    answerEntry(QStringLiteral("总部"));
    trigger(&window, "EditBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("修改填写的部门名称已经存在！请检查。"));
}

// For the root, editing, deleting and picking each answer with a message. Other actions depend on
// what the window was opened for: maintenance has no picking, and picking has no adding.
TEST_F(DepartmentTest, TheRootCannotBeRenamedDeletedOrPicked)
{
    addPath({QStringLiteral("总部")});
    TfrmDepartSet maintenance(archive.dm());
    maintenance.tree()->setCurrentItem(maintenance.findNode({}));
    trigger(&maintenance, "EditBtn");
    trigger(&maintenance, "DelBtn");
    EXPECT_FALSE(child<QAction>(&maintenance, "SelectBtn")->isEnabled());
    TfrmDepartSet picking(archive.dm(), nullptr, DepartmentCaller::Transfer);
    EXPECT_FALSE(child<QAction>(&picking, "AddBtn")->isEnabled());
    picking.tree()->setCurrentItem(picking.findNode({}));
    trigger(&picking, "SelectBtn");
    // Both windows report to the same recorder, so the texts stand in the order in which the
    // actions were triggered.
    EXPECT_EQ(recorder.texts(), (QStringList{"【部门列表】为系统默认，不能被修改！", "【部门列表】为系统默认，不能被删除！",
                                             "【部门列表】为系统默认，不能被选择！"}));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
}

// With no departments at all, picking, editing and deleting say that there is no data. Adding
// still works in that state, under the root.
TEST_F(DepartmentTest, EmptyTableMessages)
{
    TfrmDepartSet window(archive.dm(), nullptr, DepartmentCaller::Registration);
    trigger(&window, "SelectBtn");
    TfrmDepartSet maintenance(archive.dm());
    trigger(&maintenance, "EditBtn");
    trigger(&maintenance, "DelBtn");
    EXPECT_EQ(recorder.texts(), (QStringList{"没有要选择的部门类型数据！", "没有要修改的部门类型数据！",
                                             "没有要删除的部门类型数据！"}));
}

TEST_F(DepartmentTest, PickingReturnsThePathForTheCaller)
{
    addPath({QStringLiteral("总部"), QStringLiteral("甲"), QStringLiteral("乙")});
    // pickDepartment makes its own window, so the test can reach it only from inside the dialog
    // hook.
    recorder.onNextDialog([](QDialog *d) {
        auto *window = static_cast<TfrmDepartSet *>(d);
        EXPECT_EQ(window->caller(), DepartmentCaller::Editing);
        window->tree()->setCurrentItem(window->findNode({QStringLiteral("总部"), QStringLiteral("甲"), QStringLiteral("乙")}));
        window->selectClicked();
    });
    // The caller gets the whole path from the top level down without the root, unlike the two-part
    // key stored in the table. The fallback to an empty text makes a missing result fail the
    // comparison instead of throwing.
    EXPECT_EQ(pickDepartment(archive.dm(), nullptr, DepartmentCaller::Editing).value_or(QString()), QStringLiteral("总部/甲/乙"));

    recorder.onNextDialog([](QDialog *d) { static_cast<TfrmDepartSet *>(d)->reject(); });
    EXPECT_FALSE(pickDepartment(archive.dm(), nullptr, DepartmentCaller::Editing).has_value()) << "closed without picking";
}

// Picking at level nine ends like closing the window: it shuts, and there is no value. Eight names
// are the deepest path that is still joined.
TEST_F(DepartmentTest, NodesBelowLevelEightGiveNoPath)
{
    QStringList deep;
    for (int i = 1; i <= 9; ++i)
        deep << QStringLiteral("第%1级").arg(i);
    addPath(deep);
    recorder.onNextDialog([deep](QDialog *d) {
        auto *window = static_cast<TfrmDepartSet *>(d);
        window->tree()->setCurrentItem(window->findNode(deep));
        window->selectClicked();
        EXPECT_FALSE(window->isVisible()) << "the window closes";
    });
    EXPECT_FALSE(pickDepartment(archive.dm(), nullptr, DepartmentCaller::Transfer).has_value()) << "caller left unchanged";
    EXPECT_EQ(departmentPath(deep.mid(0, 8)), deep.mid(0, 8).join(QLatin1Char('/')));
}

// The label breaks the name after 20 characters: these 25 become a line of 20 and a line of 5. The
// break is for display only and must not get into the stored key.
TEST_F(DepartmentTest, LongParentNamesShowOnTwoLines)
{
    const QString longName = QStringLiteral("一二三四五六七八九十一二三四五六七八九十甲乙丙丁戊");
    // The name must be longer than 20 characters, or there would be no second line to check.
    ASSERT_EQ(longName.size(), 25);
    EXPECT_EQ(Tfrmbm_set_add::parentCaption(longName), longName.left(20) + QLatin1Char('\n') + longName.mid(20));
    addPath({longName});
    TfrmDepartSet window(archive.dm());
    window.tree()->setCurrentItem(window.findNode({longName}));
    recorder.onNextDialog([&](QDialog *entry) {
        EXPECT_EQ(child<QLabel>(entry, "ParentLbl")->text(), Tfrmbm_set_add::parentCaption(longName));
        setText(entry, "NameEdt", QStringLiteral("科室"));
        click(entry, "SaveBtn");
    });
    trigger(&window, "AddBtn");
    EXPECT_TRUE(row("id", longName + QStringLiteral("/科室")).isValid()) << "the key keeps the name in one piece";
}

TEST_F(DepartmentTest, NodesCarryTheRootAndDepartmentIconsAndTheSelectedOneShowsOpen)
{
    addPath({QStringLiteral("总部"), QStringLiteral("甲")});
    TfrmDepartSet window(archive.dm());
    QTreeWidgetItem *root = window.tree()->topLevelItem(0);
    QTreeWidgetItem *head = window.findNode({QStringLiteral("总部")});
    ASSERT_NE(head, nullptr);
    EXPECT_FALSE(root->icon(0).isNull());
    EXPECT_FALSE(head->icon(0).isNull());
    // Icons sharing the same data have the same cache key, so different keys mean two different
    // icons.
    EXPECT_NE(root->icon(0).cacheKey(), head->icon(0).cacheKey()) << "the root has its own icon";
    // Rendering both modes to images compares the pixels that are shown.
    const QImage normal = head->icon(0).pixmap(16, QIcon::Normal).toImage();
    const QImage selected = head->icon(0).pixmap(16, QIcon::Selected).toImage();
    EXPECT_NE(normal, selected) << "the selected node shows a highlighted icon";
}
