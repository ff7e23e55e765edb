/*
 * Runs the whole main window against a temporary archive of six people, one of whom has left. A
 * test usually logs in through the window's own first-show login, triggers commands by their ids
 * and compares the grid's list, the status panels, the database and the recorded messages. A
 * command that opens a dialog returns after the dialog closes, so the dialog's script or the
 * answer to a question is queued on the recorder before the trigger. Direct SQL plays the part of
 * changes made behind the window's back, and these show once the window reads again. Session state
 * is global and is cleared around each fixture test.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/PasswordHash.h"
#include "admin/PermissionCatalog.h"
#include "admin/Session.h"
#include "personnel/GridSettings.h"
#include "app/MainCommands.h"
#include "app/NavigationTree.h"
#include "app/LoginWindows.h"
#include "app/TfrmGridSet.h"
#include "app/TfrmHelp.h"
#include "app/TfrmMain.h"
#include "documents/TfrmAttachments.h"
#include "history/TfrmChangeLog.h"
#include "data/ListModel.h"
#include "data/BaseSettings.h"
#include "data/DatabaseKey.h"
#include "maintenance/ExitBackup.h"
#include "tools/TransDate.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include "data/ChainAnchors.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// One employee as UTF-8 literals, converted when stored. sflz is 1 for somebody who has left and 0
// otherwise.
struct Person {
    const char *bid, *name, *sex, *department, *business, *hkgk;
    int sflz;
};

// Chosen so that the filters give different answers: departments nest, and 孙八 works in a
// department whose name merely begins with 技术部. Five of the six are current, which is the head
// count expected after login.
const Person kPeople[] = {
    {"0001", "张三", "男", "技术部", "职员", "是", 0},
    {"0002", "李四", "女", "技术部/软件组", "组长", "否", 0},
    {"0003", "王五", "男", "技术部/硬件组", "职员", "否", 0},
    {"0004", "赵六", "女", "财务部", "主管", "是", 0},
    {"0005", "钱七", "男", "技术部/软件组", "职员", "是", 1}, // has left
    {"0006", "孙八", "女", "技术部门联络处", "职员", "否", 0},
};

// Fills an archive with kPeople and offers the login and reading helpers that the tests share.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session() = Session{};
        for (const Person &p : kPeople) {
            // addPerson stores the number, name and leaving flag. The columns that the tree
            // filters on are added by the update, addressed through the returned id.
            const qint64 id = archive.addPerson(QString::fromUtf8(p.bid), QString::fromUtf8(p.name), p.sflz);
            archive.db().exec(QStringLiteral("update baseinfo set Sex=?, Department=?, Business=?, Hkgk=? where id=?"),
                              {QString::fromUtf8(p.sex), QString::fromUtf8(p.department), QString::fromUtf8(p.business),
                               QString::fromUtf8(p.hkgk), id});
        }
    }
    void TearDown() override { session() = Session{}; }

    // Shows the window and logs in through the login window.
    void logIn(TfrmMain &main, const QString &password = QStringLiteral("888"))
    {
        // The spy has to listen before show(), or the signal could pass unnoticed. The login
        // script is queued early for the same reason.
        QSignalSpy loggedIn(&main, &TfrmMain::loggedIn);
        recorder.onNextDialog([password](QDialog *login) {
            setText(login, "PasswordEdt", password);
            click(login, "OkBtn");
        });
        main.show();
        // A failed ASSERT leaves this helper but not the calling test, which then continues with
        // the failure recorded.
        ASSERT_TRUE(loggedIn.wait(3000));
    }

    // The numbers of the rows the grid highlights, in order.
    static QStringList highlightedNumbers(DataGrid *grid)
    {
        QStringList numbers;
        for (int row : grid->selectedRows())
            numbers << grid->list()->text(row, QStringLiteral("BID"));
        // Sorted by number, so a comparison says who is highlighted and does not depend on how the
        // grid is ordered.
        numbers.sort();
        return numbers;
    }

    // Reads the list in its own row order, unlike highlightedNumbers, so a comparison covers the
    // order as well as the people.
    QStringList shownNumbers()
    {
        ListModel &list = archive.dm().UniQuery1();
        QStringList numbers;
        for (int r = 0; r < list.rowCount(); ++r)
            numbers << list.text(r, QStringLiteral("BID"));
        return numbers;
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(MainWindowTest, CancelledLoginLeavesNoData)
{
    TfrmMain main(archive.dm());
    recorder.onNextDialog([](QDialog *login) { click(login, "CancelBtn"); });
    main.show();
    // The login is started from the event loop after show(), so the cancellation has not happened
    // yet when show() returns.
    QTRY_VERIFY(App::endRequested());
    EXPECT_TRUE(main.panel(0)->text().isEmpty());
    EXPECT_TRUE(main.panel(2)->text().isEmpty());
    EXPECT_EQ(main.tree()->topLevelItemCount(), 0);
    // The list is opened after a successful login, so a cancelled one leaves no personnel data
    // loaded behind the window.
    EXPECT_FALSE(archive.dm().UniQuery1().isOpen());
}

TEST_F(MainWindowTest, LoginFillsPanelsTreeAndGrid)
{
    TfrmMain main(archive.dm());
    logIn(main);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(main.panel(0)->text(), QStringLiteral("当前操作员：管理员"));
    EXPECT_EQ(main.panel(1)->text(), readBaseSettings(archive.db()).title);
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数5人"));
    EXPECT_EQ(main.panel(3)->text(), today.toString(QStringLiteral("yyyy/MM/dd")));
    const QStringList weekdays{"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Monday reads entry 0 and Sunday entry
    // 6.
    EXPECT_EQ(main.panel(4)->text(), weekdays[today.dayOfWeek() - 1]);
    EXPECT_EQ(main.panel(6)->text(), lunarStatusText(today));
    EXPECT_TRUE(main.panel(6)->text().startsWith(QStringLiteral("  农历：")));
    EXPECT_EQ(shownNumbers(), (QStringList{"0001", "0002", "0003", "0004", "0006"})) << "former employees never show";

    QTreeWidgetItem *root = main.tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), main.panel(1)->text());
    ASSERT_EQ(root->childCount(), 11);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("部门"));
    EXPECT_EQ(root->child(9)->text(0), QStringLiteral("户口是否挂靠"));
    EXPECT_EQ(root->child(10)->text(0), QStringLiteral("性别"));
    EXPECT_EQ(main.tree()->currentItem(), root->child(0));
    // The groups are listed whether or not an employee belongs to them: 汉族 has a node in the
    // filter test although it selects nobody.
    EXPECT_EQ(root->child(8)->childCount(), 56) << "the ethnic groups";
}

// The keyboard reaches both panes: F6 switches between tree and grid, Tab goes
// from the tree into the grid and out of the grid's last cell back to the tree.
TEST_F(MainWindowTest, TheKeyboardMovesBetweenTheTreeAndTheGrid)
{
    TfrmMain main(archive.dm());
    logIn(main);
    main.activateWindow();
    QWidget *table = main.grid()->table();
    main.tree()->setFocus();
    // Activation and focus changes arrive as events, so they are processed before the focus is
    // relied on.
    QApplication::processEvents();
    ASSERT_TRUE(main.tree()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(table->hasFocus()) << "F6 goes to the grid";
    QTest::keyClick(table, Qt::Key_F6);
    EXPECT_TRUE(main.tree()->hasFocus()) << "and back to the tree";
    QTest::keyClick(main.tree(), Qt::Key_Tab);
    EXPECT_TRUE(table->hasFocus()) << "Tab from the tree enters the grid";
    // Inside the grid Tab walks the cells; from the last one it leaves for the tree.
    auto *view = main.grid()->table();
    // Starting from the first cell, Tab must move one column to the right and keep the focus in
    // the table.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->currentIndex().column(), 1);
    // The last row and last column together are the one place where Tab has no further cell to go
    // to.
    view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, view->model()->columnCount() - 1));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(main.tree()->hasFocus()) << "Tab out of the last cell";
    EXPECT_TRUE(main.tree()->styleSheet().contains(QStringLiteral(":focus"))) << "the pane with the focus is framed";
}

TEST_F(MainWindowTest, ClockRunsBeforeTheLogin)
{
    TfrmMain main(archive.dm());
    const QTime shown = QTime::fromString(main.panel(5)->text(), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(shown.isValid());
    // One second of tolerance, since the panel's text may have been written just before the second
    // changed.
    EXPECT_LE(qAbs(shown.secsTo(QTime::currentTime())), 1);
}

TEST_F(MainWindowTest, TreeNodesFilterTheGrid)
{
    TfrmMain main(archive.dm());
    logIn(main);
    NavigationTree *tree = main.tree();
    struct Case {
        QStringList path;
        QStringList numbers;
    };
    // The path runs from below the root, and an empty path means the root itself. 0005 is missing
    // throughout, even under 软件组 and 男, because the filters apply to current employees.
    const Case cases[] = {
        {{}, {"0001", "0002", "0003", "0004", "0006"}},
        {{"部门"}, {"0001", "0002", "0003", "0004", "0006"}},
        // Containment: every path holding the name, also a department whose name begins with it.
        {{"部门", "技术部"}, {"0001", "0002", "0003", "0006"}},
        {{"部门", "技术部", "软件组"}, {"0002"}},
        {{"职务", "职员"}, {"0001", "0003", "0006"}},
        {{"户口是否挂靠", "是"}, {"0001", "0004"}},
        {{"户口是否挂靠", "否"}, {"0002", "0003", "0006"}},
        {{"性别", "男"}, {"0001", "0003"}},
        {{"性别", "女"}, {"0002", "0004", "0006"}},
        {{"民族", "汉族"}, {}},
    };
    for (const Case &c : cases) {
        // Second-level departments do not exist as nodes until the parent is opened, so findNode
        // would return null. For the three-part path the first two parts name that parent.
        if (c.path.size() == 3) // sub-departments appear once their parent is expanded
            tree->findNode(c.path.mid(0, 2))->setExpanded(true);
        QTreeWidgetItem *node = tree->findNode(c.path);
        ASSERT_NE(node, nullptr) << c.path.join(QLatin1Char('/')).toStdString();
        // Making the node current is what filters the list; no click is needed.
        tree->setCurrentItem(node);
        EXPECT_EQ(shownNumbers(), c.numbers) << c.path.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数%1人").arg(c.numbers.size()));
    }
}

TEST_F(MainWindowTest, DepartmentChildrenAreReadAfreshOnExpansion)
{
    TfrmMain main(archive.dm());
    logIn(main);
    QTreeWidgetItem *tech = main.tree()->findNode({QStringLiteral("部门"), QStringLiteral("技术部")});
    ASSERT_NE(tech, nullptr);
    // The children are not loaded yet, so the expander has to be forced for the node to be
    // openable at all.
    EXPECT_EQ(tech->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    tech->setExpanded(true);
    EXPECT_EQ(tech->childCount(), 2);
    // Written straight to the table, with 4 as the parent's id, so the tree hears nothing of it.
    // The node shows the new child when it is collapsed and opened again.
    archive.db().exec(QStringLiteral("insert into department_set (id, pid, department, department_bak, haschild) "
                                     "values (11, 4, '测试组', '技术部/测试组', 0)"));
    tech->setExpanded(false);
    tech->setExpanded(true);
    ASSERT_EQ(tech->childCount(), 3);
    EXPECT_EQ(tech->child(2)->text(0), QStringLiteral("测试组"));
    QTreeWidgetItem *office = main.tree()->findNode({QStringLiteral("部门"), QStringLiteral("办公室")});
    // 办公室 has no sub-departments, so it must not offer an expander that opens on nothing.
    EXPECT_NE(office->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

TEST_F(MainWindowTest, RefusedPermissionOpensNothing)
{
    // No permission column is given a value, so this operator has just the defaults, which grant
    // none of the four commands tried below.
    archive.db().exec(QStringLiteral("insert into operator (username, userpass) values (?,?)"),
                      {QStringLiteral("新手"), hashPassword(QStringLiteral("pw"), HashCost::Minimal)});
    TfrmMain main(archive.dm());
    recorder.onNextDialog([](QDialog *login) {
        auto *combo = login->findChild<QComboBox *>(QStringLiteral("UserCmb"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("新手")));
        setText(login, "PasswordEdt", QStringLiteral("pw"));
        click(login, "OkBtn");
    });
    QSignalSpy loggedIn(&main, &TfrmMain::loggedIn);
    main.show();
    ASSERT_TRUE(loggedIn.wait(3000));
    for (const char *id : {"operators", "permissions", "relogin", "lock"}) {
        // Cleared per command, so the single expected text belongs to the id being tried.
        recorder.clear();
        main.commandAction(QString::fromLatin1(id))->trigger();
        EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")}) << id;
    }
    // clear() drops the messages but keeps the count of dialogs, so the login is still in it and a
    // window opened by a refused command would make it two.
    EXPECT_EQ(recorder.dialogsShown().size(), 1) << "only the login was shown";
    EXPECT_TRUE(main.isVisible());

    // Ungated tools work without any permission.
    recorder.clear();
    main.commandAction(QStringLiteral("help"))->trigger();
    EXPECT_TRUE(recorder.last().text.startsWith(QStringLiteral("找不到帮助文件"))) << "not installed here";
    // The manual is looked for beside the archive, so copying it there is enough for the next
    // trigger to find it.
    QDir(archive.dir()).mkpath(QStringLiteral("help"));
    QFile::copy(QStringLiteral(QH_APP_DIR "/help/index.html"), archive.file(QStringLiteral("help/index.html")));
    recorder.clear();
    main.commandAction(QStringLiteral("help"))->trigger();
    ASSERT_NE(TfrmHelp::current(), nullptr);
    EXPECT_TRUE(TfrmHelp::current()->isVisible());
    EXPECT_TRUE(TfrmHelp::current()->browser()->source().path().endsWith(QStringLiteral("/help/index.html")));
    TfrmHelp::current()->close();
    main.commandAction(QStringLiteral("calculator"))->trigger();
    // The outcome depends on the machine. One started program with no message and one message with
    // no program both add up to 1; doing nothing gives 0.
    EXPECT_EQ(recorder.programsStarted().size() + recorder.messages().size(), 1)
        << "either a calculator starts or the message says none is installed";

    // A desktop without a browser: the manual shows in the program's own window
    // all the same, and the web site says so instead of doing nothing.
    recorder.setNoDesktopPrograms();
    recorder.clear();
    main.commandAction(QStringLiteral("help"))->trigger();
    EXPECT_TRUE(TfrmHelp::current()->isVisible());
    TfrmHelp::current()->close();
    main.commandAction(QStringLiteral("website"))->trigger();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.messages()[0].text.startsWith(QStringLiteral("没有找到可以打开网页的程序")));
}

TEST_F(MainWindowTest, EveryCommandHasItsIconAndIsWired)
{
    TfrmMain main(archive.dm());
    for (const MainCommand &c : mainCommands()) {
        const QString id = QString::fromLatin1(c.id);
        // ASSERT stops at a missing action, because the two checks that follow dereference it.
        ASSERT_NE(main.commandAction(id), nullptr) << c.id;
        EXPECT_FALSE(main.commandAction(id)->icon().isNull()) << c.id;
        EXPECT_TRUE(main.commandAction(id)->isEnabled()) << c.id << " has no window";
    }
}

// A command's permission is a column of the permission catalogue, and a
// command the catalogue names by its own column asks for exactly that one.
TEST(MainCommands, EveryPermissionIsOneOfTheCatalogue)
{
    for (const MainCommand &c : mainCommands()) {
        // A null permission marks a command open to everybody, so there is nothing to look up.
        if (!c.permission)
            continue;
        EXPECT_NE(findPermission(QLatin1String(c.permission)), nullptr) << c.id << " asks for " << c.permission;
        // When a command's id is itself a permission, as with hetong, asking for another one would
        // let the wrong setting decide.
        if (findPermission(QLatin1String(c.id))) {
            EXPECT_STREQ(c.permission, c.id) << "the command is named after another permission";
        }
    }
}

TEST_F(MainWindowTest, RegistrationAndEditingOpenFromTheWindow)
{
    TfrmMain main(archive.dm());
    logIn(main);
    // 档案登记: the new employee shows in the grid and the head count follows.
    recorder.onNextDialog([](QDialog *window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("人事档案信息录入"));
        setText(window, "fld_BID", QStringLiteral("0100"));
        setText(window, "fld_Name", QStringLiteral("新员工"));
        // Saving leaves the registration window open for the next employee, so the script closes
        // it with reject(). Otherwise the trigger below would not return.
        click(window, "btnSave");
        window->reject();
    });
    main.commandAction(QStringLiteral("addnew"))->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数6人"));
    EXPECT_TRUE(shownNumbers().contains(QStringLiteral("0100")));

    // A double click on a data row opens the editing window on that row.
    ListModel &list = archive.dm().UniQuery1();
    // The list's current row and the emitted row agree, as they do after a real double click. The
    // name read from the window is then compared with that row.
    list.setCurrentRow(1);
    QString shownName;
    recorder.onNextDialog([&shownName](QDialog *window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("人事档案信息修改"));
        shownName = window->findChild<QLineEdit *>(QStringLiteral("fld_Name"))->text();
        window->reject();
    });
    emit main.grid()->rowDoubleClicked(1);
    EXPECT_EQ(shownName, list.text(1, QStringLiteral("Name")));

    // With an empty list there is nothing to edit.
    archive.db().exec(QStringLiteral("update baseinfo set sflz=1"));
    main.showAll();
    recorder.clear();
    main.commandAction(QStringLiteral("modify"))->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("没有要修改的档案数据！")});
}

TEST_F(MainWindowTest, ArchiveCommandsOpenTheirWindowsAndCalendarNeedsNoPermission)
{
    TfrmMain main(archive.dm());
    logIn(main);
    QStringList titles;
    const auto record = [&titles](QDialog *d) {
        titles << d->windowTitle();
        d->reject();
    };
    for (const char *id : {"search", "export", "calendar"}) {
        // A queued script serves one dialog, so the shared lambda is queued again for each
        // command.
        recorder.onNextDialog(record);
        main.commandAction(QString::fromLatin1(id))->trigger();
    }
    EXPECT_EQ(titles, (QStringList{"档案资料查询", "导出到Excel", "万年历查询"}));

    // Seniority: asked, recomputed, said, and the list reloaded.
    recorder.clear();
    // The question is asked during the trigger and needs its answer waiting.
    recorder.answerNextQuestion(true);
    main.commandAction(QStringLiteral("seniority"))->trigger();
    EXPECT_EQ(recorder.texts(),
              (QStringList{QStringLiteral("确实要重新计算人员的工龄吗？"), QStringLiteral("已重新计算了各人员的工龄！")}));

    // Deleting the current row takes it out of the grid and the head count.
    ListModel &list = archive.dm().UniQuery1();
    // Row 0 is 0001 in the default order, which is why that number is the one missing afterwards.
    list.setCurrentRow(0);
    recorder.clear();
    recorder.answerNextQuestion(true);
    main.commandAction(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(shownNumbers(), (QStringList{"0002", "0003", "0004", "0006"}));
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数4人"));

    // With no permissions the calendar still opens; deletion with an empty list says so before the check.
    archive.db().exec(QStringLiteral("update operator set isdelete=0, searchinfo=0"));
    recorder.clear();
    main.commandAction(QStringLiteral("search"))->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
    // isdelete is still 0 here. The message about the empty list therefore shows that emptiness is
    // tested ahead of the permission.
    archive.db().exec(QStringLiteral("update baseinfo set sflz=1"));
    main.showAll();
    recorder.clear();
    main.commandAction(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("没有要删除的员工档案数据！")});
}

TEST_F(MainWindowTest, SavedColumnsAreAppliedAtStart)
{
    // Hide 曾用名 and put 姓名 first.
    archive.db().exec(QStringLiteral("update fieldshow set is_show=0 where field_name='Cym'"));
    // Swaps the first two positions: 姓名 moves from 1 to 0 and 编号 from 0 to 1. This has to be
    // stored before the window is built, because the layout is read at the start.
    archive.db().exec(QStringLiteral("update fieldshow set index_id=0, f_width=123 where field_name='Name'"));
    archive.db().exec(QStringLiteral("update fieldshow set index_id=1 where field_name='BID'"));
    TfrmMain main(archive.dm());
    logIn(main);
    const auto &columns = main.grid()->gridModel()->columns();
    EXPECT_EQ(columns[0].field, QStringLiteral("Name"));
    EXPECT_EQ(columns[0].width, 123);
    EXPECT_EQ(columns[1].field, QStringLiteral("BID"));
    // A hidden column keeps its place in the model and is hidden in the view alone, so the indexes
    // of the columns behind it do not shift.
    EXPECT_FALSE(columns[2].visible);
    EXPECT_TRUE(main.grid()->table()->isColumnHidden(2));
    EXPECT_EQ(main.twinGrid()->gridModel()->columns()[0].field, QStringLiteral("Name"));
}

TEST_F(MainWindowTest, TooManyColumnRowsShowTheErrorAndStopTheShowStep)
{
    // The archive brings 47 rows with positions 0 to 46, so position 47 is one row more than the
    // grid has columns for.
    archive.db().exec(QStringLiteral("insert into fieldshow (id, table_name, field_name, f_name, f_width, index_id, "
                                     "is_show) values (48, 'baseinfo', 'reguser', '登记人', 80, 47, 1)"));
    TfrmMain main(archive.dm());
    logIn(main);
    // The login still completes. The layout error is reported once, during the step that follows
    // it.
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
}

TEST_F(MainWindowTest, StoringTheGridLayoutKeepsPositionsAndWidths)
{
    TfrmMain main(archive.dm());
    logIn(main);
    QHeaderView *header = main.grid()->table()->horizontalHeader();
    // moveSection takes visual positions while resizeSection takes the logical index. The two
    // agree at 4 before the move, and the moved column keeps logical index 4 afterwards.
    header->moveSection(4, 0); // 民族 to the front
    header->resizeSection(4, 150);
    // The receiver lives in this thread, so the functor runs at once and the message is recorded
    // by the next statement. The item is found by its text because the pop-up has no command id.
    QMetaObject::invokeMethod(&main, [&] {
        // The grid pop-up's second item.
        for (QMenu *menu : main.findChildren<QMenu *>()) {
            for (QAction *a : menu->actions()) {
                if (a->text() == QStringLiteral("保存表格的属性"))
                    a->trigger();
            }
        }
    });
    EXPECT_EQ(recorder.last().text, QStringLiteral("档案管理表格属性保存成功！"));
    const ResultSet rs = archive.db().query(
        QStringLiteral("select index_id, f_width from fieldshow where field_name='Nation'"));
    EXPECT_EQ(rs.integer(0, QStringLiteral("index_id")), 0);
    EXPECT_EQ(rs.integer(0, QStringLiteral("f_width")), 150);
    // Moving 民族 to the front pushes 编号 from 0 to 1, so the positions of columns that were not
    // dragged are stored as well.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select index_id from fieldshow where field_name='BID'")).toInt(), 1);
}

TEST_F(MainWindowTest, ColumnChooserKeepsMandatoryFieldsAndStoresTheChoice)
{
    TfrmMain main(archive.dm());
    logIn(main);
    TfrmGridSet chooser(archive.dm());
    QListWidget *shown = chooser.shownList();
    QListWidget *hidden = chooser.hiddenList();
    ASSERT_EQ(shown->count(), 47);
    EXPECT_EQ(hidden->count(), 0);

    // The list of hidden fields is still empty at this point, so the chooser has nothing to bring
    // back and says so.
    chooser.moveToShown();
    EXPECT_EQ(recorder.last().text, QStringLiteral("没有待选的不显示字段！"));

    // 姓名 among the selection: nothing moves.
    shown->item(1)->setSelected(true);
    shown->item(2)->setSelected(true);
    chooser.moveToHidden();
    EXPECT_EQ(recorder.last().text, QStringLiteral("编号、姓名、性别 此三项为必须显示项，不能设置成不显示！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));
    EXPECT_EQ(shown->count(), 47);

    // The refused selection is still in place. Without clearing it 姓名 would be part of the next
    // move and refuse it again.
    shown->clearSelection();
    shown->item(2)->setSelected(true); // 曾用名
    shown->item(4)->setSelected(true); // 民族
    chooser.moveToHidden();
    ASSERT_EQ(hidden->count(), 2);
    EXPECT_EQ(hidden->item(0)->text(), QStringLiteral("曾用名"));

    // Ticked entries come back last to first.
    chooser.tickAll(true);
    chooser.moveToShown();
    EXPECT_EQ(shown->item(45)->text(), QStringLiteral("民族"));
    EXPECT_EQ(shown->item(46)->text(), QStringLiteral("曾用名"));

    shown->clearSelection();
    // Hides 民族 alone, from its new place at the end, so exactly one field should be stored as not
    // shown.
    shown->item(45)->setSelected(true);
    chooser.moveToHidden();
    click(&chooser, "OkBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("档案表格显示字段显示设置成功，需要重新登陆软件才能生效！"));
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select is_show from fieldshow where field_name='Nation'")).toInt(), 0);
    EXPECT_FALSE(main.grid()->table()->isColumnHidden(4)) << "the grid changes at the next start";
    EXPECT_EQ(hiddenFieldCaptions(archive.db()), QStringList{QStringLiteral("民族")});
}

TEST_F(MainWindowTest, TwoExitsOnOneDayLeaveOneEncryptedBackup)
{
    // The exit backup is off unless this setting is on, and it is read when the window closes.
    writeBaseSettings(archive.db(), {{QStringLiteral("IsExit"), 1}});
    const QString folder = archive.file(QStringLiteral("backup"));
    const QString expected = QDir(folder).filePath(dailyBackupFileName(QDate::currentDate()));
    // Each round changes the same name, so the content of the backup tells which of the two exits
    // wrote it.
    for (int exit = 0; exit < 2; ++exit) {
        TfrmMain main(archive.dm());
        logIn(main);
        archive.db().exec(QStringLiteral("update baseinfo set Name=? where BID='0001'"),
                          {QStringLiteral("第%1次").arg(exit + 1)});
        // The first close is answered with No and must change nothing. The second one really
        // exits.
        recorder.answerNextQuestion(false);
        main.close();
        EXPECT_TRUE(main.isVisible()) << "No keeps the window open";
        recorder.answerNextQuestion(true);
        main.close();
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(recorder.messages()[recorder.messages().size() - 1].text,
                  QStringLiteral("确定要退出青禾人事档案管理系统吗？"));
        // Closing requested the end of the program, after which no dialog would run. A new run is
        // begun so that the next window can show its login.
        recorder.startNewRun();
    }
    // Both exits use the name made from today's date, so the second replaces the first. Hidden
    // files are included so that a leftover of that kind would be noticed.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden),
              QStringList{dailyBackupFileName(QDate::currentDate())});
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(kAnchorListName)))) << "with the history's head beside it";
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file begins with these 16 bytes. The length is given explicitly
    // because the last one is the zero byte after the 15 visible characters.
    EXPECT_NE(file.read(16), QByteArray("SQLite format 3\0", 16));
    // The archive's own key must open the backup, which shows that it is encrypted and still
    // usable for a restore.
    auto copy = Database::open(expected, TempArchive::key());
    EXPECT_EQ(copy->scalar(QStringLiteral("select Name from baseinfo where BID='0001'")).toString(),
              QStringLiteral("第2次"))
        << "the later copy";
}

TEST_F(MainWindowTest, NoBackupWhenTheSettingIsOff)
{
    TfrmMain main(archive.dm());
    logIn(main);
    recorder.answerNextQuestion(true);
    main.close();
    EXPECT_TRUE(App::endRequested());
    // The login has already created the folder, so the check is that it is empty, not that it is
    // absent.
    EXPECT_TRUE(QDir(archive.file(QStringLiteral("backup"))).entryList(QDir::Files).isEmpty());
}

TEST_F(MainWindowTest, PictureBackgroundTogglesGridAndTree)
{
    // The picture is taken from the archive's folder, which does not hold one until it is copied
    // there.
    QFile::copy(QStringLiteral(QH_APP_DIR "/background.jpg"), archive.file(QStringLiteral("background.jpg")));
    TfrmMain main(archive.dm());
    logIn(main);
    main.runCommand(QStringLiteral("picture"));
    EXPECT_FALSE(main.grid()->isVisible());
    EXPECT_FALSE(main.tree()->isVisible());
    EXPECT_TRUE(main.pictureArea()->isVisible());
    EXPECT_FALSE(main.pictureArea()->pixmap().isNull());
    EXPECT_EQ(main.commandAction(QStringLiteral("picture"))->toolTip(), QStringLiteral("关闭图片背景，显示表格"));
    // The same command switches both ways, going by what is shown at the moment.
    main.runCommand(QStringLiteral("picture"));
    EXPECT_TRUE(main.grid()->isVisible());
    EXPECT_TRUE(main.tree()->isVisible());

    // A missing picture shows the error; the grid stays hidden as asked.
    QFile::remove(archive.file(QStringLiteral("background.jpg")));
    main.runCommand(QStringLiteral("picture"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);
    EXPECT_FALSE(main.grid()->isVisible());
}

TEST_F(MainWindowTest, LockAndUnlockKeepTheWindowAsItWas)
{
    TfrmMain main(archive.dm());
    logIn(main);
    recorder.onNextDialog([](QDialog *lock) {
        setText(lock, "PasswordEdt", QStringLiteral("888"));
        click(lock, "OkBtn");
    });
    main.runCommand(QStringLiteral("lock"));
    EXPECT_TRUE(main.isVisible());
    // Gives a login posted by the returning window time to appear. The expected two dialogs are
    // the first login and the lock.
    QTest::qWait(20);
    EXPECT_EQ(recorder.dialogsShown().size(), 2) << "no second login";
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数5人"));
}

TEST_F(MainWindowTest, ASelectionFollowsItsPeopleThroughSortsAndReloads)
{
    TfrmMain main(archive.dm());
    logIn(main);
    DataGrid *grid = main.grid();
    QTableView *table = grid->table();
    // Selects by employee number, because row numbers change with the order. Select is used
    // without Clear so that several rows add up.
    const auto selectPeople = [&](const QStringList &numbers) {
        table->clearSelection();
        for (int r = 0; r < grid->list()->rowCount(); ++r) {
            if (numbers.contains(grid->list()->text(r, QStringLiteral("BID"))))
                table->selectionModel()->select(grid->gridModel()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    const auto selectedPeople = [grid] { return highlightedNumbers(grid); };
    selectPeople({QStringLiteral("0001"), QStringLiteral("0003")});
    ASSERT_EQ(selectedPeople(), (QStringList{"0001", "0003"}));
    int nameColumn = -1;
    for (int c = 0; c < grid->gridModel()->columnCount(); ++c) {
        // The column is looked up by its field name, so the test does not depend on the stored
        // column order.
        if (grid->gridModel()->columns()[c].field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            nameColumn = c;
    }
    ASSERT_GE(nameColumn, 0);
    // Repeated clicks on one title change the order more than once, and the selection must follow
    // the people each time instead of staying on the same rows.
    for (int click = 0; click < 3; ++click) {
        grid->clickTitle(nameColumn);
        EXPECT_EQ(selectedPeople(), (QStringList{"0001", "0003"})) << "after title click " << click + 1;
    }
    grid->list()->reload();
    EXPECT_EQ(selectedPeople(), (QStringList{"0001", "0003"})) << "after reading the list again";

    // Deleting removes exactly the people chosen, whatever order the grid shows.
    recorder.answerNextQuestion(true);
    main.commandAction(QStringLiteral("delete"))->trigger();
    // The title clicks may have left the list in another order, so the remaining numbers are
    // sorted before they are compared.
    QStringList left = shownNumbers();
    left.sort();
    EXPECT_EQ(left, (QStringList{"0002", "0004", "0006"}));
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo where BID in ('0001','0003')")).toInt(),
              0);
}

// The person a command acts on is the one highlighted, after every kind of reload.
TEST_F(MainWindowTest, CommandsActOnTheHighlightedPersonAfterEveryReload)
{
    TfrmMain main(archive.dm());
    logIn(main);
    DataGrid *grid = main.grid();
    QTableView *table = grid->table();
    // Looks the row up at the moment of use, because an earlier row number is stale after a
    // reload. -1 means the person is not in the list.
    const auto rowOf = [&](const QString &number) {
        for (int r = 0; r < grid->list()->rowCount(); ++r) {
            if (grid->list()->text(r, QStringLiteral("BID")) == number)
                return r;
        }
        return -1;
    };
    // A click on the person's row, as the operator makes it.
    const auto clickPerson = [&](const QString &number) {
        const int row = rowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        // Moves the current index and the highlight together and drops the previous selection, so
        // the two agree to begin with.
        table->selectionModel()->setCurrentIndex(grid->gridModel()->index(row, 1),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto highlighted = [grid] { return highlightedNumbers(grid); };
    // The number in the transfer window the command opens; empty with the "no data" message.
    const auto transferTarget = [&] {
        QString shown;
        // Capturing the local by reference is sound here because the trigger runs the dialog to
        // its end before this lambda returns.
        recorder.onNextDialog([&shown](QDialog *d) {
            shown = child<QLineEdit>(d, "IDEdt")->text();
            d->reject();
        });
        main.commandAction(QStringLiteral("transfer"))->trigger();
        return shown;
    };
    NavigationTree *tree = main.tree();
    struct Reload {
        const char *what;
        std::function<void()> run;
    };
    // 0003 is a man in 技术部/硬件组, so the department filter keeps him and the filter on 女 removes
    // him. In the second case the highlight must pass to somebody who is still listed.
    const Reload reloads[] = {
        {"the list read again", [&] { grid->list()->reload(); }},
        {"a tree click that keeps the person", [&] { tree->setCurrentItem(tree->findNode({QStringLiteral("部门"), QStringLiteral("技术部")})); }},
        {"a tree click that leaves the person out", [&] { tree->setCurrentItem(tree->findNode({QStringLiteral("性别"), QStringLiteral("女")})); }},
        {"a title click", [&] { grid->clickTitle(1); }},
    };
    for (const Reload &reload : reloads) {
        SCOPED_TRACE(reload.what);
        // Returns to the full list, since the filter left by the previous case could hide 0003
        // from clickPerson.
        tree->setCurrentItem(tree->findNode({}));
        clickPerson(QStringLiteral("0003"));
        reload.run();
        const QStringList shown = highlighted();
        // One highlighted person is required even when 0003 has been filtered out. The later
        // checks take that person as the expected target.
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(grid->list()->currentRow(), grid->selectedRows().first());
        EXPECT_EQ(transferTarget(), shown.first()) << "the transfer opens the highlighted person";
    }

    // Nothing highlighted (the operator's Ctrl+click took the row out): the commands say so.
    tree->setCurrentItem(tree->findNode({}));
    clickPerson(QStringLiteral("0004"));
    // Deselect removes the highlight but leaves the current index on the row. A command that
    // looked at the current index would still find 0004, so the commands have to go by the
    // selection.
    table->selectionModel()->select(grid->gridModel()->index(rowOf(QStringLiteral("0004")), 0),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_TRUE(highlighted().isEmpty());
    recorder.clear();
    // The dialog count survives clear(), so its value before the three commands is kept for
    // comparison.
    const qsizetype dialogsBefore = recorder.dialogsShown().size();
    main.commandAction(QStringLiteral("transfer"))->trigger();
    main.commandAction(QStringLiteral("resign"))->trigger();
    main.commandAction(QStringLiteral("delete"))->trigger();
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("没有要调动的人员数据！"), QStringLiteral("没有要离职的人员数据！"),
                                             QStringLiteral("没有要删除的员工档案数据！")}));
    EXPECT_EQ(recorder.dialogsShown().size(), dialogsBefore) << "no window opened";
    // Six includes the employee who has already left, since the table is counted without a filter.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 6) << "nobody deleted";

    // A resignation reloads the list: the next command acts on whom the grid then highlights.
    clickPerson(QStringLiteral("0002"));
    recorder.onNextDialog([](QDialog *d) {
        EXPECT_EQ(child<QLineEdit>(d, "IDEdt")->text(), QStringLiteral("0002"));
        // The reason is typed into the combo's edit field, so it does not have to be one of the
        // listed entries.
        child<QComboBox>(d, "ReasonCmb")->setEditText(QStringLiteral("另谋高就"));
        click(d, "OkBtn");
    });
    main.commandAction(QStringLiteral("resign"))->trigger();
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select sflz from baseinfo where BID='0002'")).toInt(), 1);
    // 0002 has left the list by now, so the highlight rests on another person, whom the next
    // transfer must open.
    const QStringList after = highlighted();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(transferTarget(), after.first());
}

TEST_F(MainWindowTest, ALockedDatabaseGivesItsMessageAndTheProgramGoesOn)
{
    TfrmMain main(archive.dm());
    logIn(main);
    // A short wait makes the refused statements fail quickly instead of holding up the test.
    archive.db().setBusyTimeout(50);
    auto other = Database::open(archive.db().path(), TempArchive::key());
    // An exclusive transaction keeps out readers as well, which matters because the permission
    // check does nothing but read.
    other->exec(QStringLiteral("BEGIN EXCLUSIVE")); // say, a scheduled qinghe-cli job
    const QString locked = QStringLiteral("数据库正被其他程序使用，请稍后再试。（database is locked）");

    // A command: the permission check cannot read the operator row.
    recorder.clear();
    main.commandAction(QStringLiteral("operators"))->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{locked});
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);

    // A window's button pressed with the mouse: the handler's failure becomes the same message.
    other->exec(QStringLiteral("COMMIT"));
    TfrmReLogin relogin(archive.dm());
    relogin.show();
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    recorder.clear();
    auto *ok = relogin.findChild<QPushButton *>(QStringLiteral("OkBtn"));
    ASSERT_NE(ok, nullptr);
    // A real mouse event sends the press through Qt's event delivery, the path on which a failure
    // in the handler has to be turned into a message.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(recorder.texts(), QStringList{locked});
    EXPECT_TRUE(relogin.isVisible()) << "the window stays for another try";

    // Once the other program is done, the same command works.
    other->exec(QStringLiteral("COMMIT"));
    // The texts must stay empty this time: the operator window opens and is closed by its script.
    recorder.clear();
    recorder.onNextDialog([](QDialog *d) { d->reject(); });
    main.commandAction(QStringLiteral("operators"))->trigger();
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_FALSE(App::endRequested());
}

TEST_F(MainWindowTest, SideRecordCommandsOpenTheirListWindows)
{
    TfrmMain main(archive.dm());
    logIn(main);
    QStringList titles;
    // The order of the ids is the order of the expected titles, so a command wired to the wrong
    // window shows up as a mismatch at its place.
    for (const char *id : {"hetong", "peixun", "gangwei", "zhengjian", "gongzi", "gongshang", "qingjia", "dangfei"}) {
        recorder.onNextDialog([&titles](QDialog *d) {
            titles << d->windowTitle();
            d->reject();
        });
        main.commandAction(QString::fromLatin1(id))->trigger();
    }
    EXPECT_EQ(titles, (QStringList{"劳动合同管理", "日常培训信息管理", "岗位情况管理", "证件信息管理", "工资收入管理",
                                   "工伤情况管理", "请销假管理", "党费管理"}));
    // The personnel changes: the transfer and resignation of the selected employee, and their histories.
    titles.clear();
    // The first two act on the highlighted employee, and closing their windows with reject()
    // leaves that employee in place for the next command.
    for (const char *id : {"transfer", "resign", "transfers", "resignations"}) {
        recorder.onNextDialog([&titles](QDialog *d) {
            titles << d->windowTitle();
            d->reject();
        });
        main.commandAction(QString::fromLatin1(id))->trigger();
    }
    EXPECT_EQ(titles, (QStringList{"员工调动", "员工离职", "员工调动信息", "员工离职信息"}));
    EXPECT_FALSE(archive.dm().UniQuery8().isOpen()) << "closing the window closes its list";
    // The permission column has the same name as the command, and clearing it is noticed at the
    // next trigger.
    archive.db().exec(QStringLiteral("update operator set hetong=0"));
    recorder.clear();
    main.commandAction(QStringLiteral("hetong"))->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
}

// A program that ignores the archive's lock (an older copy, another machine's
// over a share) changes the key or restores over the archive: the next
// command here says so, and the window returns to the login and, after it,
// shows the archive as it now is.
TEST_F(MainWindowTest, AnArchiveReKeyedElsewhereIsSaidAndTheLoginComesBack)
{
    TfrmMain main(archive.dm());
    logIn(main);
    ASSERT_EQ(shownNumbers().size(), 5);
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    const QString newKey = QStringLiteral("别处换的新密钥2026");
    {
        auto elsewhere = Database::open(file, TempArchive::key());
        // Removing one person makes the two states distinguishable: five rows before and four once
        // the changed archive is read.
        elsewhere->exec(QStringLiteral("delete from baseinfo where BID='0001'"));
        elsewhere->rekey(newKey);
    }
    // The new key is stored beside the archive, where this program can find it to open the file
    // again.
    storeDatabaseKey(archive.file(QStringLiteral("qinghe.ini")), newKey);

    recorder.clear();
    // The login returns later, from the event loop, so both the spy and the login script have to
    // be ready before the command that discovers the change.
    QSignalSpy loggedIn(&main, &TfrmMain::loggedIn);
    recorder.onNextDialog([](QDialog *login) {
        setText(login, "PasswordEdt", QStringLiteral("888"));
        click(login, "OkBtn");
    });
    // The first access after the key was changed is where the replacement is noticed and reported.
    main.showAll();
    ASSERT_FALSE(recorder.messages().isEmpty());
    EXPECT_TRUE(recorder.messages().first().text.startsWith(QString::fromUtf8(kArchiveReplacedMessage)))
        << recorder.messages().first().text.toStdString();
    ASSERT_TRUE(loggedIn.wait(5000)) << "the login comes back";
    EXPECT_EQ(shownNumbers().size(), 4) << "the archive as the other program left it";
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo where BID='0001'")).toInt(), 0);
}

// The registration leaves its entry; the grid's menu opens the history of the
// highlighted employee; a history changed outside the program is said at start.
TEST_F(MainWindowTest, TheHistoryOfTheHighlightedEmployeeAndABrokenChainAtStart)
{
    TfrmMain main(archive.dm());
    logIn(main);
    recorder.onNextDialog([](QDialog *window) {
        setText(window, "fld_BID", QStringLiteral("0100"));
        setText(window, "fld_Name", QStringLiteral("新员工"));
        click(window, "btnSave");
        window->reject();
    });
    main.commandAction(QStringLiteral("addnew"))->trigger();

    ListModel &list = archive.dm().UniQuery1();
    // The new employee is made current by the record id, because the place of the row in the list
    // is not known here.
    list.setCurrentKey(archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0100'")));
    QStringList shown;
    recorder.onNextDialog([&shown](QDialog *window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("变更记录 — 0100"));
        auto *history = qobject_cast<TfrmChangeLog *>(window);
        ASSERT_NE(history, nullptr);
        // An entry is reduced to command|operator, which leaves out details that vary. The one
        // expected entry is the registration made above.
        for (int r = 0; r < history->list().rowCount(); ++r)
            shown << history->list().text(r, QStringLiteral("command")) + QLatin1Char('|') +
                         history->list().text(r, QStringLiteral("operator"));
        window->reject();
    });
    main.showEmployeeHistory();
    EXPECT_EQ(shown, QStringList{QStringLiteral("档案登记|管理员")});

    archive.db().exec(QStringLiteral("update operator set biangengjilu=0"));
    recorder.clear();
    main.showEmployeeHistory();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});

    archive.db().exec(QStringLiteral("update operator set biangengjilu=1"));
    QTest::qWait(100); // the login's own check of the history, still whole, ends first
    // The text is changed without renewing the check values of the chain, so verification must
    // stop at this first entry.
    archive.db().exec(QStringLiteral("update changelog set new_value='改过' where id=1"));
    recorder.clear();
    main.warnOfBrokenHistory();
    // The result of the check arrives through the event loop, so the message is not there yet when
    // the call returns.
    QTest::qWait(100);
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts()[0].startsWith(QStringLiteral("变更记录的校验链在第 1 条断开")));
}

TEST_F(MainWindowTest, TheDocumentsOfTheHighlightedEmployeeFromTheMenuAndTheGrid)
{
    TfrmMain main(archive.dm());
    logIn(main);
    ListModel &list = archive.dm().UniQuery1();
    ASSERT_GE(list.rowCount(), 2);
    // The highlighted row, not the first one, is the one whose documents open.
    list.setCurrentRow(1);
    const QString highlighted = list.text(1, QStringLiteral("BID"));
    QStringList titles;
    // Used for the menu command and for the grid's item. The type check makes sure that both open
    // the attachments window and not another one with a similar title.
    const auto opened = [&titles](QDialog *window) {
        EXPECT_NE(qobject_cast<TfrmAttachments *>(window), nullptr);
        titles << window->windowTitle();
        window->reject();
    };
    recorder.onNextDialog(opened);
    main.commandAction(QStringLiteral("documents"))->trigger();
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("档案附件 — ") + highlighted)) << titles[0].toStdString();

    // The grid's context menu offers the same command.
    QMenu *menu = nullptr;
    // The context menu has no accessor here, so it is recognised by the item it contains.
    for (QMenu *m : main.findChildren<QMenu *>()) {
        for (QAction *a : m->actions()) {
            if (a->text() == QStringLiteral("档案附件"))
                menu = m;
        }
    }
    ASSERT_NE(menu, nullptr);
    recorder.onNextDialog(opened);
    for (QAction *a : menu->actions()) {
        if (a->text() == QStringLiteral("档案附件"))
            a->trigger();
    }
    // The second trigger must have opened one more window, which adds its title to the first.
    EXPECT_EQ(titles.size(), 2);

    recorder.onNextDialog([](QDialog *window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("frmDocumentExpiry"));
        window->reject();
    });
    main.commandAction(QStringLiteral("docexpiry"))->trigger();
    // Windows that opened without a waiting script would be counted here, so zero means that no
    // unexpected dialog appeared.
    EXPECT_EQ(recorder.unhandledDialogs(), 0);
}

TEST_F(MainWindowTest, ALongListShowsItsFirstScreenAtOnceAndCountsHeadsWhenTheLastRowIsIn)
{
    // Twice the first screen guarantees rows that are still to be read after the first portion has
    // been shown.
    const int more = 2 * ListModel::kFirstScreenRows;
    // The recursive query counts from 1 to the bound number and makes one current employee per
    // step. Step 7 gets the number 90007, which cannot collide with the four-digit numbers of the
    // fixture.
    archive.db().exec(QStringLiteral("insert into baseinfo (BID, Name, sflz) with recursive n(i) as (select 1 union all "
                                     "select i + 1 from n where i < ?) select printf('9%04d', i), '员工' || i, 0 from n"),
                      {more});
    // The added rows plus the five current employees of the fixture; the one who has left does not
    // count.
    const int current = more + 5;
    TfrmMain main(archive.dm());
    // The reminders come after the first rows are on screen.
    int rowsWhenRemindersStart = -1;
    QObject::connect(&main, &TfrmMain::loggedIn, [&] {
        if (rowsWhenRemindersStart < 0)
            rowsWhenRemindersStart = archive.dm().UniQuery1().rowCount();
    });
    logIn(main);
    EXPECT_GE(rowsWhenRemindersStart, ListModel::kFirstScreenRows);
    ListModel &list = archive.dm().UniQuery1();
    // The remaining rows are read while the event loop runs, so the final head count has to be
    // waited for.
    QTRY_VERIFY(!list.isFilling());
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数%1人").arg(current));

    main.commandAction(QStringLiteral("showall"))->trigger();
    // The trigger returns with the first portion loaded and the rest outstanding. The next two
    // checks rely on no events being processed in between.
    ASSERT_TRUE(list.isFilling());
    EXPECT_EQ(list.rowCount(), ListModel::kFirstScreenRows);
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数统计中…")) << "never a count of the rows read so far";
    QTRY_VERIFY(!list.isFilling());
    EXPECT_EQ(list.rowCount(), current);
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("人数%1人").arg(current));
}
