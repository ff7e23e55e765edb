/*
 * Sends Alt+letter key events to real windows and checks both halves of a shortcut: the key
 * sequence bound to the tool button's action, and what the press does with focus in a table, a
 * tree or a text box. Windows work on the fixture's archive, so rows are written and lists loaded
 * before the window is built. Each window is activated before keys go to it, and the dialogs and
 * messages a key raises are caught by the recorder.
 */
#include "support/LoggedIn.h"
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "admin/TfrmUnitSettings.h"
#include "personnel/PersonnelColumns.h"
#include "codes/DepartmentRules.h"
#include "codes/TfrmDepartSet.h"
#include "personnel/PersonForm.h"
#include "personnel/TfrmEditInfo.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::LoggedInAsAdministrator;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

class ShortcutTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the login is in place before
    // the archive exists and outlasts it.
    LoggedInAsAdministrator loggedIn;

    TempArchive archive;
    TestRecorder recorder;
};

// Presses Alt+key where the operator's focus is, as the keyboard delivers it.
void pressAlt(QWidget *focus, Qt::Key key)
{
    QTest::keyClick(focus, key, Qt::AltModifier);
}

} // namespace

// Every tool button caption with "(&X)" answers Alt+X in its window.
TEST_F(ShortcutTest, ToolButtonCaptionsWithALetterAreShortcuts)
{
    TfrmZdyxm names(archive.dm());
    TfrmDepartSet departments(archive.dm(), nullptr, DepartmentCaller::Transfer);
    struct Case {
        QWidget *window;
        const char *action;
        QKeySequence keys;
    };
    const Case cases[] = {
        {&names, "EditBtn", QKeySequence(Qt::ALT | Qt::Key_E)},
        {&names, "CloseBtn", QKeySequence(Qt::ALT | Qt::Key_X)},
        {&departments, "SelectBtn", QKeySequence(Qt::ALT | Qt::Key_S)},
        {&departments, "CloseBtn", QKeySequence(Qt::ALT | Qt::Key_X)},
    };
    for (const Case &c : cases) {
        auto *action = child<QAction>(c.window, c.action);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), c.keys) << c.action;
        // A tool button takes its caption from iconText, not text, so the & is looked for there.
        EXPECT_FALSE(action->iconText().contains(QLatin1Char('&'))) << "the button shows the caption without &";
    }
}

TEST_F(ShortcutTest, AltKeysRunTheirButtonsInTheWindow)
{
    {
        TfrmZdyxm window(archive.dm());
        activate(&window);
        ListModel *items = window.grid()->list();
        // The row is found by its zd value, not by position; with no match the current row stays
        // as it was and the assertion below ends the test.
        for (int r = 0; r < items->rowCount(); ++r) {
            if (items->text(r, QStringLiteral("zd")) == QLatin1String("Department"))
                items->setCurrentRow(r);
        }
        ASSERT_EQ(items->fieldText(QStringLiteral("zd")), QStringLiteral("Department"));
        int opened = 0;
        // Registered before the key press, because the count is checked straight after it: the
        // dialog must open and be rejected while pressAlt is still running.
        recorder.onNextDialog([&opened](QDialog *edit) {
            ++opened;
            edit->reject();
        });
        pressAlt(window.grid()->table(), Qt::Key_E);
        EXPECT_EQ(opened, 1) << "修改(&E) opened the rename window";
        pressAlt(window.grid()->table(), Qt::Key_X);
        EXPECT_FALSE(window.isVisible()) << "关闭(&X) closed the window";
    }
    {
        // Emptied first, so 财务部 is the only department and its path is just its own name.
        archive.db().exec(QStringLiteral("delete from department_set"));
        DepartmentNode root;
        addDepartment(archive.db(), root, QStringLiteral("财务部"));
        TfrmDepartSet window(archive.dm(), nullptr, DepartmentCaller::Transfer);
        activate(&window);
        window.tree()->setCurrentItem(window.findNode({QStringLiteral("财务部")}));
        pressAlt(window.tree(), Qt::Key_S);
        EXPECT_EQ(window.result(), QDialog::Accepted) << "选择(&S) picked the department";
        EXPECT_EQ(window.pickedPath(), QStringLiteral("财务部"));
    }
}

// Alt+S in the number box saves the record; the letter never lands in the box.
TEST_F(ShortcutTest, AShortcutNeverTypesIntoTheFocusedBox)
{
    archive.addPerson(QStringLiteral("0007"), QStringLiteral("甲"));
    loadPersonnelList(archive.db(), archive.dm().UniQuery1());
    TfrmEditInfo window(archive.dm());
    activate(&window);
    auto *number = qobject_cast<QLineEdit *>(window.form()->field(QStringLiteral("BID")));
    ASSERT_NE(number, nullptr);
    number->setFocus();
    // With the cursor at the end, a letter that slipped through would show as "0007s".
    number->setCursorPosition(number->text().size());
    pressAlt(number, Qt::Key_S);
    EXPECT_EQ(number->text(), QStringLiteral("0007"));
    // Comparing the whole list also fails on a second message, not only on a missing one.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseinfo where BID='0007'")).toInt(), 1);

    // A letter with Alt that no button of the window claims is not typed either.
    QLineEdit other;
    activate(&other);
    pressAlt(&other, Qt::Key_Q);
    EXPECT_TRUE(other.text().isEmpty());
    // Shows that the box does receive keys, so the empty text above is due to Alt and not to lost
    // input.
    QTest::keyClick(&other, Qt::Key_Q);
    EXPECT_EQ(other.text(), QStringLiteral("q")) << "plain typing still works";
}
