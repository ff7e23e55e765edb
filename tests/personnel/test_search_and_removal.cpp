/*
 * Drives searching, picking, deletion, seniority, printing and export of employees through their
 * windows and commands, on a temporary archive filled with five people. The searches, deletion and
 * printing work on the shared UniQuery1 list and the picker on UniQuery7, so outcomes are read
 * from those lists, the database or the recorded messages. Dialogs and questions are answered by
 * the recorder: a test first queues an answer or a callback and then triggers the action, which
 * runs the callback while the dialog is open. Messages pile up in the recorder until it is
 * cleared.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "personnel/PersonnelColumns.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/PersonnelRemoval.h"
#include "codes/TfrmDepartSet.h"
#include "data/Database.h"
#include "personnel/PersonnelCommands.h"
#include "personnel/RecordCardPrint.h"
#include "personnel/TfrmExportInfo.h"
#include "personnel/TfrmPicker.h"
#include "personnel/TfrmSearchInfo.h"
#include "report/ReportEngine.h"
#include "report/TfrmPreview.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::MsgIcon;
using qh::ui::TestRecorder;

namespace {

// One row for the fixture; sflz is 0 for a current and 1 for a former employee.
struct Person {
    const char *bid, *name;
    const char *cym; // nullptr stores NULL
    const char *birth, *department, *phone;
    int sflz;
};

// 0004's department begins with the same characters as 技术部 without lying under it, which separates
// substring from exact matching. 0005 shares the surname, birth date and department of 0002 but
// has left, so a search that forgot sflz would return both. Cym is empty for one current employee
// and NULL for two, because the two behave differently under LIKE.
const Person kPeople[] = {
    {"0001", "张三", "", "1980-05-01", "技术部", "0571-1", 0},
    {"0002", "张小红", nullptr, "1985-07-15", "技术部/软件组", "0571-2", 0},
    {"0003", "李四", "李斯", "1990-01-31", "财务部", "0571-3", 0},
    {"0004", "O'Brien", nullptr, "1992-02-29", "技术部门联络处", "0571-4", 0},
    {"0005", "张离职", "", "1985-07-15", "技术部/软件组", "0571-5", 1},
};

// Fixture with a fresh archive for each test, holding the sample people and with the current
// employees already loaded into the main list.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so it is reset before the operator is set;
        // otherwise values from an earlier test would carry over.
        session() = Session{};
        session().currentOperator = QStringLiteral("管理员");
        for (const Person &p : kPeople) {
            const qint64 id = archive.addPerson(QString::fromUtf8(p.bid), QString::fromUtf8(p.name), p.sflz);
            // The row is addressed by the id just returned. The mobile number is 139 followed by
            // the personnel number, so 0003 gets 1390003, which the picker test expects.
            db().exec(QStringLiteral("update baseinfo set Cym=?, BirthDate=?, Department=?, Phone1=?, Mobile=?, "
                                     "Email=? where id=?"),
                      {p.cym ? QVariant(QString::fromUtf8(p.cym)) : QVariant(), QString::fromUtf8(p.birth),
                       QString::fromUtf8(p.department), QString::fromUtf8(p.phone), QStringLiteral("139") + p.bid,
                       QString::fromUtf8(p.bid) + QStringLiteral("@example.com"), id});
        }
        // Loaded only after every row is complete, as the list would otherwise show people without
        // their department and phone. It ends up with four rows, 0005 being left out.
        loadPersonnelList(db(), list());
    }
    Database &db() { return archive.db(); }
    ListModel &list() { return archive.dm().UniQuery1(); }
    // Keeps the order of the rows, so comparing the result checks the sorting as well as the set
    // of people found.
    QStringList numbers(const ListModel &l)
    {
        QStringList out;
        for (int r = 0; r < l.rowCount(); ++r)
            out << l.text(r, QStringLiteral("BID"));
        return out;
    }
    // toInt turns NULL into 0, so checks for NULL have to call scalar directly.
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }

    TempArchive archive;
    TestRecorder recorder;
};

// Makes a row of the picker's list current, as a click would.
void selectPickerRow(TfrmPicker *picker, int row)
{
    picker->grid()->list()->setCurrentRow(row);
}

// Looks a criterion up by caption, which keeps the tests independent of the list's order. An
// unknown caption gives -1, which the combo box takes as no selection.
int criterionIndex(const char *caption)
{
    const auto &all = simpleSearchCriteria();
    for (int i = 0; i < all.size(); ++i) {
        if (QString::fromUtf8(all[i].caption) == QString::fromUtf8(caption))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- simple and advanced search

// The window opens in its criteria list; "查询条件：" is one label, and a date
// criterion's pickers stand where the text box stands.
TEST_F(SearchTest, TheSearchWindowStartsAtItsCriteriaAndSwapsTheTextBoxForPickersInPlace)
{
    TfrmSearchInfo window(archive.dm(), {});
    // Focus and widget positions are settled only once the window is shown and its events are
    // processed.
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(&window, "cmbCriterion"));
    int labels = 0;
    for (const QLabel *label : window.findChildren<QLabel *>())
        labels += label->text() == QStringLiteral("查询条件：") ? 1 : 0;
    EXPECT_EQ(labels, 1);
    auto *text = child<QLineEdit>(&window, "edtText");
    // Measured before the criterion changes, because the text box is hidden afterwards.
    const int textRow = text->geometry().center().y();
    child<QComboBox>(&window, "cmbCriterion")->setCurrentIndex(criterionIndex("出生日期"));
    QApplication::processEvents();
    auto *from = child<QDateEdit>(&window, "dtpFrom");
    EXPECT_TRUE(text->isHidden());
    // Comparing centres with a few pixels of tolerance allows the two kinds of editor to differ in
    // height.
    EXPECT_NEAR(from->geometry().center().y(), textRow, 4) << "the pickers take the text box's row";
    window.reject();
}

TEST_F(SearchTest, SimpleSearchCases)
{
    // A null from marks a text criterion; otherwise from and to are ISO dates for the two pickers.
    struct Case {
        const char *criterion;
        bool exact;
        const char *text;
        const char *from, *to;
        QStringList found;
    };
    // Blanks around the text are ignored, so " 张 " finds both current employees of that surname.
    // Searching 技术部 loosely also returns 0002 and 0004, whose departments merely contain it, while
    // the exact search returns 0001 alone.
    const Case cases[] = {
        {"姓名", false, " 张 ", nullptr, nullptr, {"0001", "0002"}},
        {"姓名", true, "张三", nullptr, nullptr, {"0001"}},
        {"曾用名", false, "", nullptr, nullptr, {"0001", "0003"}}, // "%%" matches any text but not NULL
        {"曾用名", true, "", nullptr, nullptr, {"0001"}},          // only the empty text
        {"出生日期", false, "", "1985-07-15", "1990-01-31", {"0002", "0003"}}, // both ends included
        {"出生日期", false, "", "1990-01-31", "1985-07-15", {}},              // reversed range
        {"部门", false, "技术部", nullptr, nullptr, {"0001", "0002", "0004"}},
        {"部门", true, "技术部", nullptr, nullptr, {"0001"}},
        {"姓名", true, "O'Brien", nullptr, nullptr, {"0004"}}, // a quote finds what it says
        {"联系电话", false, "0571-5", nullptr, nullptr, {}},    // former employees are never found
    };
    for (const Case &c : cases) {
        int refreshed = 0;
        // A successful search closes its window, so every case opens a new one. The list is not
        // reloaded in between: after the reversed range has emptied it, the department case must
        // still find three people, so a search has to query the archive and not filter the rows on
        // show.
        TfrmSearchInfo window(archive.dm(), [&refreshed] { ++refreshed; });
        auto *criterion = child<QComboBox>(&window, "cmbCriterion");
        criterion->setCurrentIndex(criterionIndex(c.criterion));
        if (c.exact)
            child<QRadioButton>(&window, "rbExact")->setChecked(true);
        setText(&window, "edtText", QString::fromUtf8(c.text));
        if (c.from) {
            // isHidden reports whether the widget itself was hidden, and so gives an answer even
            // while its window is not on screen; isVisible would not.
            EXPECT_TRUE(child<QLineEdit>(&window, "edtText")->isHidden());
            EXPECT_FALSE(child<QDateEdit>(&window, "dtpFrom")->isHidden());
            child<QDateEdit>(&window, "dtpFrom")->setDate(QDate::fromString(QLatin1String(c.from), Qt::ISODate));
            child<QDateEdit>(&window, "dtpTo")->setDate(QDate::fromString(QLatin1String(c.to), Qt::ISODate));
        } else {
            EXPECT_FALSE(child<QLineEdit>(&window, "edtText")->isHidden());
            EXPECT_TRUE(child<QDateEdit>(&window, "dtpFrom")->isHidden());
        }
        click(&window, "btnSearch");
        // The recorder is not cleared between cases, so a single unexpected message also fails the
        // cases after it.
        EXPECT_TRUE(recorder.messages().isEmpty()) << c.criterion;
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(refreshed, 1);
        EXPECT_EQ(numbers(list()), c.found) << c.criterion << " " << c.text;
    }
}

TEST_F(SearchTest, SimpleSearchNeedsACriterionAndCancelLeavesTheList)
{
    TfrmSearchInfo window(archive.dm(), {});
    EXPECT_EQ(simpleSearchCriteria().size(), 47);
    // Nothing is preselected, which is why an immediate search is refused with a message.
    EXPECT_EQ(child<QComboBox>(&window, "cmbCriterion")->currentIndex(), -1);
    EXPECT_TRUE(child<QRadioButton>(&window, "rbFuzzy")->isChecked());
    EXPECT_EQ(child<QDateEdit>(&window, "dtpFrom")->date(), QDate::currentDate().addDays(-7));
    click(&window, "btnSearch");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请选择查询依据！")});
    click(&window, "btnCancel");
    // Neither the refused search nor the cancel may touch the list, so all four current employees
    // remain.
    EXPECT_EQ(numbers(list()).size(), 4);
}

TEST_F(SearchTest, AdvancedSearchJoinsTickedCriteriaAndClosesTheSimpleWindow)
{
    EXPECT_EQ(advancedSearchCriteria().size(), 46);
    int refreshed = 0;
    TfrmSearchInfo simple(archive.dm(), [&refreshed] { ++refreshed; });
    // Queued before the click on btnAdvanced, because that click returns only after the dialog has
    // closed. Everything inside runs while the advanced window is open.
    recorder.onNextDialog([this](QDialog *d) {
        auto *window = static_cast<TfrmAdvancedSearch *>(d);
        // With nothing ticked the search only shows a message and the window stays open, so the
        // same window can be filled in next.
        click(window, "btnSearch");
        EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请选择查询条件！")});
        EXPECT_EQ(window->fromPicker(QStringLiteral("BirthDate"))->date(), QDate::currentDate().addDays(-30));
        // Five criteria: name, department, phone, birth date range, registration date range.
        const auto tick = [window](const char *column) { window->checkBox(QLatin1String(column))->setChecked(true); };
        // The ticked criteria are joined with AND. The surname leaves 0001 and 0002, and the birth
        // dates within 1985 leave 0002 alone. 0005 would meet every condition too but has left.
        tick("Name");
        static_cast<QLineEdit *>(window->input(QStringLiteral("Name")))->setText(QStringLiteral("张"));
        tick("Department");
        static_cast<QLineEdit *>(window->input(QStringLiteral("Department")))->setText(QStringLiteral("技术部"));
        tick("Phone1");
        static_cast<QLineEdit *>(window->input(QStringLiteral("Phone1")))->setText(QStringLiteral("0571"));
        tick("BirthDate");
        window->fromPicker(QStringLiteral("BirthDate"))->setDate(QDate(1985, 1, 1));
        window->toPicker(QStringLiteral("BirthDate"))->setDate(QDate(1985, 12, 31));
        // Ticked and then unticked again, Sex must drop out of the condition.
        tick("Sex");
        static_cast<QComboBox *>(window->input(QStringLiteral("Sex")))->setEditText(QString());
        window->checkBox(QStringLiteral("Sex"))->setChecked(false);
        click(window, "btnSearch");
    });
    click(&simple, "btnAdvanced");
    EXPECT_EQ(simple.result(), QDialog::Accepted) << "the simple search closes with the advanced one";
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(numbers(list()), QStringList{QStringLiteral("0002")});
}

TEST_F(SearchTest, AdvancedDepartmentPickerAndExactMode)
{
    TfrmAdvancedSearch window(archive.dm(), {});
    // Stays empty if the department window never opens, so the comparison below fails in that case
    // as well.
    std::optional<DepartmentCaller> caller;
    // Stands in for the user: it notes who opened the tree, selects the node and confirms, which
    // puts the department into the search window's text box.
    recorder.onNextDialog([&caller](QDialog *d) {
        auto *tree = static_cast<TfrmDepartSet *>(d);
        caller = tree->caller();
        tree->tree()->setCurrentItem(tree->findNode({QStringLiteral("财务部")}));
        tree->selectClicked();
    });
    window.findChild<QAbstractButton *>(QStringLiteral("btnPickDepartment"))->click();
    EXPECT_EQ(caller, DepartmentCaller::AdvancedSearch);
    EXPECT_EQ(static_cast<QLineEdit *>(window.input(QStringLiteral("Department")))->text(), QStringLiteral("财务部"));
    // The test ticks the criterion itself, since only ticked ones take part in the search.
    window.checkBox(QStringLiteral("Department"))->setChecked(true);
    child<QRadioButton>(&window, "rbExact")->setChecked(true);
    window.search();
    EXPECT_EQ(numbers(list()), QStringList{QStringLiteral("0003")});
}

// ---------------------------------------------------------------- picker

TEST_F(SearchTest, PickerListsCurrentEmployeesNarrowsAndHandsFieldsOver)
{
    TfrmPicker picker(archive.dm(), PickerCaller::AddressBook);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("查询系统"));
    // The picker fills its own list, UniQuery7, which keeps the main list in UniQuery1 as it was.
    ListModel &shown = archive.dm().UniQuery7();
    EXPECT_EQ(numbers(shown), (QStringList{"0001", "0002", "0003", "0004"}));

    // Exact narrowing for a name nobody has gives an empty list; choosing is refused.
    recorder.onNextDialog([](QDialog *d) {
        child<QComboBox>(d, "cmbCriterion")->setCurrentIndex(1);
        child<QRadioButton>(d, "rbExact")->setChecked(true);
        setText(d, "edtText", QStringLiteral("无此人"));
        click(d, "btnSearch");
    });
    // Opens the narrowing window, where the queued callback runs before the click returns.
    click(&picker, "btnNarrow");
    EXPECT_TRUE(shown.isEmpty());
    // With no row to take, choosing only shows a message and the picker stays usable for the next
    // click.
    click(&picker, "btnChoose");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("表格内没有要选定的记录！")});
    click(&picker, "btnShowAll");
    EXPECT_EQ(shown.rowCount(), 4) << "显示全部 restores the full list";
}

TEST_F(SearchTest, PickerNarrowingNeedsACriterionThenChoosesForTheCaller)
{
    TfrmPicker picker(archive.dm(), PickerCaller::AddressBook);
    recorder.onNextDialog([](QDialog *d) {
        // The first search has no criterion yet and is refused; the window stays open, so the
        // second one can succeed.
        click(d, "btnSearch");
        child<QComboBox>(d, "cmbCriterion")->setCurrentIndex(0);
        setText(d, "edtText", QStringLiteral("0003"));
        click(d, "btnSearch");
    });
    click(&picker, "btnNarrow");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请选择查询依据！")});
    // An ASSERT, because choosing below makes sense only with exactly the one narrowed row.
    ASSERT_EQ(archive.dm().UniQuery7().rowCount(), 1);
    picker.choose();
    ASSERT_TRUE(picker.picked().has_value());
    // The values are handed over under the caller's names: Phone1 arrives as OfficePhone and
    // Mobile as MobilePhone.
    EXPECT_EQ(*picker.picked(), (PickedFields{{QStringLiteral("name"), QStringLiteral("李四")},
                                              {QStringLiteral("OfficePhone"), QStringLiteral("0571-3")},
                                              {QStringLiteral("MobilePhone"), QStringLiteral("1390003")},
                                              {QStringLiteral("Email"), QStringLiteral("0003@example.com")}}));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

TEST_F(SearchTest, PartyDuesCallerGetsEmptyDateAndZeroCount)
{
    // pickedFieldsFor needs only an opened list and a row, so no picker window is created for
    // these checks.
    ListModel &l = archive.dm().UniQuery7();
    l.open(db(), pickerListSql());
    const PickedFields dues = pickedFieldsFor(PickerCaller::PartyDues, l, 0);
    EXPECT_EQ(dues.size(), 6);
    // The last two fields do not come from the employee: the date starts out empty and the count
    // at 0.
    EXPECT_EQ(dues[4], (QPair<QString, QString>{QStringLiteral("Pre_Jfsj"), QString()}));
    EXPECT_EQ(dues[5], (QPair<QString, QString>{QStringLiteral("Ljjfcs"), QStringLiteral("0")}));
    const struct {
        PickerCaller caller;
        int fields;
    } callers[] = {{PickerCaller::Contract, 3}, {PickerCaller::Training, 4}, {PickerCaller::Certificate, 2},
                   {PickerCaller::Post, 3},     {PickerCaller::Salary, 4},   {PickerCaller::Injury, 4},
                   {PickerCaller::Leave, 3},    {PickerCaller::AddressBook, 4}};
    for (const auto &c : callers)
        EXPECT_EQ(pickedFieldsFor(c.caller, l, 0).size(), c.fields);

    // pickEmployee: closing without choosing gives nothing; a double click on a row chooses.
    recorder.onNextDialog([](QDialog *d) { click(d, "btnClose"); });
    EXPECT_FALSE(pickEmployee(archive.dm(), nullptr, PickerCaller::Certificate).has_value());
    recorder.onNextDialog([](QDialog *d) {
        auto *picker = static_cast<TfrmPicker *>(d);
        // The table has to be laid out before visualRect can tell where a cell lies. The rectangle
        // is in viewport coordinates, so the double click goes to the viewport and not to the
        // table.
        picker->show();
        QTableView *table = picker->grid()->table();
        const QRect cell = table->visualRect(table->model()->index(1, 0));
        doubleClick(table->viewport(), cell.center());
    });
    const auto picked = pickEmployee(archive.dm(), nullptr, PickerCaller::Certificate);
    ASSERT_TRUE(picked.has_value());
    // Row 1 is the second person in the list, and for this caller the first field handed over is
    // the personnel number.
    EXPECT_EQ(picked->first().second, QStringLiteral("0002"));

    // Enter in the grid chooses the current row.
    recorder.onNextDialog([](QDialog *d) {
        auto *picker = static_cast<TfrmPicker *>(d);
        // The key press reaches the grid only when the window is active and the table has the
        // focus. Row 2 is 0003.
        activate(picker);
        selectPickerRow(picker, 2);
        picker->grid()->table()->setFocus();
        pressEnter(picker->grid()->table());
    });
    const auto entered = pickEmployee(archive.dm(), nullptr, PickerCaller::Certificate);
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(entered->first().second, QStringLiteral("0003"));
}

// ---------------------------------------------------------------- deletion

class RemovalTest : public SearchTest {
protected:
    // Adds one record per person to every referring table, including the former employee 0005. The
    // base set-up comes first because it creates the people. A table name cannot be bound as a
    // parameter, so it is put into the SQL text while the number is bound.
    void SetUp() override
    {
        SearchTest::SetUp();
        for (const QString &table : referringTables())
            for (const char *bid : {"0001", "0002", "0003", "0004", "0005"})
                db().exec(QStringLiteral("insert into %1 (BID) values (?)").arg(table), {QLatin1String(bid)});
    }
    // Sums a number's records over all referring tables. With one record in each, an untouched
    // person gives 11 and a fully removed one 0.
    int recordsOf(const char *bid)
    {
        int n = 0;
        for (const QString &table : referringTables())
            n += count(QStringLiteral("select count(*) from %1 where BID=?").arg(table), {QLatin1String(bid)});
        return n;
    }
};

TEST_F(RemovalTest, ThreeSelectedRowsGoWithAllTheirRecords)
{
    // The answer has to be queued before the deletion asks its question.
    recorder.answerNextQuestion(true);
    // The numbers are row positions in the list: 0, 1 and 3 are 0001, 0002 and 0004.
    ASSERT_TRUE(deletePersons(archive.dm(), {0, 1, 3}, nullptr));
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().text,
              QStringLiteral("确实要删除这些选择的员工数据吗？  (共选择：3人)\n\n系统会同时删除所有与该员工相关联的数据！"));
    EXPECT_EQ(numbers(list()), QStringList{QStringLiteral("0003")});
    // 0003 and the former employee 0005 remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo")), 2);
    for (const char *gone : {"0001", "0002", "0004"})
        EXPECT_EQ(recordsOf(gone), 0) << gone;
    EXPECT_EQ(recordsOf("0003"), 11);
    EXPECT_EQ(recordsOf("0005"), 11);
}

TEST_F(RemovalTest, AVanishedRowStopsTheWholeDeletion)
{
    // Removes the row behind the list's back, as another client would; the loaded list still shows
    // 0002.
    db().exec(QStringLiteral("delete from baseinfo where BID='0002'"));
    recorder.answerNextQuestion(true);
    EXPECT_FALSE(deletePersons(archive.dm(), {0, 1, 2}, nullptr));
    ASSERT_EQ(recorder.messages().size(), 2);
    EXPECT_EQ(recorder.last().text, QStringLiteral("所选择编号为：0002 的员工不存在，可能已被其它客户端删除！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("批量删除错误"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
    // 0001 comes before the vanished row in the selection, yet it must keep its records: the
    // deletion happens for all selected people or for none.
    EXPECT_EQ(recordsOf("0001"), 11);
    EXPECT_EQ(list().rowCount(), 4);

    recorder.clear();
    recorder.answerNextQuestion(true);
    // A single row has its own wording, for the question as well as for the message about a
    // vanished record.
    EXPECT_FALSE(deletePersons(archive.dm(), {1}, nullptr));
    EXPECT_EQ(recorder.texts().first(),
              QStringLiteral("删除员工档案数据，会同时删除所有与该员工相关联的数据！\n\n确实要删除编号为〖0002〗，姓名为《张小红》的档案数据记录？"));
    EXPECT_EQ(recorder.last().text, QStringLiteral("准备删除的这个员工记录不存在，可能已经被其它客户端删除！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));
}

TEST_F(RemovalTest, EmptyListComesBeforeThePermissionAndNoKeepsEverything)
{
    // Permission is withdrawn while the list is empty, so the message received shows which check
    // comes first.
    db().exec(QStringLiteral("update operator set isdelete=0"));
    list().close();
    EXPECT_FALSE(deletePersons(archive.dm(), {}, nullptr));
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("没有要删除的员工档案数据！")});
    loadPersonnelList(db(), list());
    recorder.clear();
    EXPECT_FALSE(deletePersons(archive.dm(), {0}, nullptr));
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
    db().exec(QStringLiteral("update operator set isdelete=1"));
    recorder.clear();
    // With the permission back, only the answer No stands between the call and the deletion; rows
    // and records must stay.
    recorder.answerNextQuestion(false);
    EXPECT_FALSE(deletePersons(archive.dm(), {0}, nullptr));
    EXPECT_EQ(recordsOf("0001"), 11);
    EXPECT_EQ(list().rowCount(), 4);
}

TEST_F(RemovalTest, RecordsUnderANumberAFormerEmployeeStillHoldsStay)
{
    // 0005 has left; a current employee took the same number.
    archive.addPerson(QStringLiteral("0005"), QStringLiteral("新五号"));
    // The new person appears in the list only after a reload, and is expected in its last row.
    loadPersonnelList(db(), list());
    const int newRow = list().rowCount() - 1;
    recorder.answerNextQuestion(true);
    ASSERT_TRUE(deletePersons(archive.dm(), {newRow}, nullptr));
    // The row left over is the former employee's. Because that person still holds the number, the
    // 11 records filed under it have to survive.
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where BID='0005'")), 1);
    EXPECT_EQ(recordsOf("0005"), 11);
}

// ---------------------------------------------------------------- seniority

TEST_F(RemovalTest, RecomputationOnNewYearsDayRaisesEveryCurrentSeniorityByOne)
{
    // The value 99 makes it visible which rows were recomputed and which were left alone.
    db().exec(QStringLiteral("update baseinfo set JobDate='2000-12-31', EmployDate='2010-06-01', gl=99, bdwgl=99"));
    db().exec(QStringLiteral("update baseinfo set JobDate='', EmployDate='not a date' where BID='0004'"));
    // The result counts all four current employees, including 0004, whose dates are unusable and
    // whose values become NULL.
    EXPECT_EQ(recomputeSeniority(db(), QDate(2026, 12, 31)), 4);
    EXPECT_EQ(count(QStringLiteral("select gl from baseinfo where BID='0001'")), 26);
    recomputeSeniority(db(), QDate(2027, 1, 1));
    // 2026 - 2000 = 26 the day before and 2027 - 2000 = 27 now, so one night raises the value. For
    // 0003 the employment date gives 2027 - 2010 = 17.
    EXPECT_EQ(count(QStringLiteral("select gl from baseinfo where BID='0001'")), 27);
    EXPECT_EQ(count(QStringLiteral("select bdwgl from baseinfo where BID='0003'")), 17);
    EXPECT_EQ(count(QStringLiteral("select gl from baseinfo where BID='0005'")), 99) << "former employees keep theirs";
    EXPECT_TRUE(db().scalar(QStringLiteral("select gl from baseinfo where BID='0004'")).isNull());
    EXPECT_TRUE(db().scalar(QStringLiteral("select bdwgl from baseinfo where BID='0004'")).isNull());

    // A second run on the same day finds every value as it should be and writes no row.
    const qint64 changesBefore = db().scalar(QStringLiteral("select total_changes()")).toLongLong();
    // Still 4, because the result counts the employees gone through, not the rows written.
    // SQLite's total_changes counts the rows changed on this connection, so an equal value proves
    // that nothing was written.
    EXPECT_EQ(recomputeSeniority(db(), QDate(2027, 1, 1)), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("select total_changes()")).toLongLong(), changesBefore);
}

TEST_F(RemovalTest, AFailedRecomputationLeavesEveryRowAsItWas)
{
    // The value 5 marks all five rows. With a job date in 2000 the recomputed value has to differ,
    // so an update that was kept would show.
    db().exec(QStringLiteral("update baseinfo set JobDate='2000-01-01', gl=5"));
    // The trigger aborts at 0003, by which time other rows may already be updated. Those updates
    // have to be rolled back, so all five rows still hold 5.
    db().exec(QStringLiteral("create trigger refuse_gl before update of gl on baseinfo when old.BID='0003' "
                             "begin select raise(abort, '工龄被锁定'); end"));
    recorder.answerNextQuestion(true);
    EXPECT_FALSE(recomputeSeniorityCommand(archive.dm(), nullptr));
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("工龄被锁定")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where gl=5")), 5);

    // Without the trigger the same command succeeds, which shows that the failure before left
    // nothing blocked.
    db().exec(QStringLiteral("drop trigger refuse_gl"));
    recorder.clear();
    recorder.answerNextQuestion(true);
    EXPECT_TRUE(recomputeSeniorityCommand(archive.dm(), nullptr));
    EXPECT_EQ(recorder.texts(),
              (QStringList{QStringLiteral("确实要重新计算人员的工龄吗？"), QStringLiteral("已重新计算了各人员的工龄！")}));
}

// ---------------------------------------------------------------- list printing and export

TEST_F(SearchTest, PrintingTheListPrintsOnlyItsRowsAndChecksTheTemplateFirst)
{
    // The permission is missing as well as the template, so the message about the report file
    // shows that the template is checked first.
    db().exec(QStringLiteral("update operator set printinfo=0"));
    printPersonnelList(archive.dm(), nullptr);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("找不到报表文件“baseinfo.rmf”，重新安装软件可能会解决问题。")});

    // QFile::copy does not create folders, so the report folder has to exist beforehand.
    QDir().mkpath(archive.file(QStringLiteral("report")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_DELIVER_DIR "/report/baseinfo.rmf"),
                            archive.file(QStringLiteral("report/baseinfo.rmf"))));
    recorder.clear();
    printPersonnelList(archive.dm(), nullptr);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});

    db().exec(QStringLiteral("update operator set printinfo=1"));
    // Narrows the main list to 0002 through the real search window; printing must then take its
    // single row and not every employee.
    TfrmSearchInfo search(archive.dm(), {});
    child<QComboBox>(&search, "cmbCriterion")->setCurrentIndex(criterionIndex("部门"));
    setText(&search, "edtText", QStringLiteral("技术部/软件组"));
    click(&search, "btnSearch");
    ASSERT_EQ(list().rowCount(), 1);
    // The starting values cannot pass the checks below, so the test also fails if the preview
    // never opens.
    int pages = -1;
    QStringList texts;
    // Page count and texts are copied out here because the preview is used only while its dialog
    // is open. A failed ASSERT inside the lambda leaves the lambda, not the test.
    recorder.onNextDialog([&](QDialog *d) {
        auto *preview = qobject_cast<TfrmPreview *>(d);
        ASSERT_NE(preview, nullptr);
        pages = preview->engine().pageCount();
        texts = preview->engine().pageTexts(0);
    });
    printPersonnelList(archive.dm(), nullptr);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("张小红")));
}

TEST_F(SearchTest, PrintedCardsOfTheListCarryEachEmployeesPhoto)
{
    db().exec(QStringLiteral("update operator set printinfo=1"));
    QDir().mkpath(archive.file(QStringLiteral("report")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_DELIVER_DIR "/report/baseinfo.rmf"),
                            archive.file(QStringLiteral("report/baseinfo.rmf"))));
    QImage red(60, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "JPEG");
    // The photo is stored together with its type, because a photo without a type may not be shown.
    db().exec(QStringLiteral("update baseinfo set photo=?, p_type='jpg' where Name=?"), {jpeg, QStringLiteral("张小红")});
    loadPersonnelList(db(), list(), {QStringLiteral("Name=?"), {QStringLiteral("张小红")}});
    ASSERT_EQ(list().rowCount(), 1);
    // The list has no photo column, so a red area on the printed card shows that printing fetched
    // the picture separately.
    ASSERT_FALSE(list().hasField(QStringLiteral("photo"))) << "the grid's list holds no photos";

    // Stays null unless the preview opens and a page is painted, which the check after the call
    // relies on.
    QImage page;
    recorder.onNextDialog([&](QDialog *d) {
        auto *preview = qobject_cast<TfrmPreview *>(d);
        ASSERT_NE(preview, nullptr);
        // The scale turns millimetres into pixels, both for the size of the image and for the
        // point sampled later.
        const double dotsPerMm = 4;
        const QSizeF size = preview->engine().pageSizeMm() * dotsPerMm;
        page = QImage(size.toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        preview->engine().paintPage(painter, 0, dotsPerMm);
    });
    printPersonnelList(archive.dm(), nullptr);
    ASSERT_FALSE(page.isNull());
    // The template's photo frame stands at 154..186 mm across, 20..62 mm down.
    const QColor centre = page.pixelColor(170 * 4, 41 * 4);
    // The sampled point is the middle of the frame: (154 + 186) / 2 = 170 mm across and (20 + 62)
    // / 2 = 41 mm down, which is pixel 680, 164. The limits leave room for JPEG loss and scaling
    // while still excluding a white page.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);
}

TEST_F(SearchTest, ExportWindowNeedsTheThreeItemsAndExportsTheTickedColumnsOfTheList)
{
    // The export window takes its rows from a grid, so this one is given the personnel columns and
    // the main list.
    DataGrid twin;
    twin.setColumns(personnelDesignColumns());
    twin.setList(&list());
    TfrmExportInfo window(archive.dm(), &twin);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("导出到Excel"));
    EXPECT_TRUE(window.checkBox(QStringLiteral("dah"))->isChecked()) << "all ticked on show";
    // Unticks everything, so the required items are missing and the export is refused with 0 rows
    // before it asks anything.
    child<QRadioButton>(&window, "rbNone")->setChecked(true);
    EXPECT_FALSE(window.checkBox(QStringLiteral("BID"))->isChecked());
    EXPECT_EQ(window.exportTicked(), 0);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("编号、姓名、性别 三项为必选项！请选择。")});
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);

    for (const char *field : {"BID", "Name", "Sex", "Department"})
        window.checkBox(QLatin1String(field))->setChecked(true);
    // Only the rows of the list as it stands, in its order.
    loadPersonnelList(db(), list(), {QStringLiteral("Department like ?"), {QStringLiteral("技术部%")}});
    // The list is filtered and sorted after the window was created, so the export must read it
    // when it runs. The filter leaves 0001, 0002 and 0004, and the descending sort puts 0004
    // first.
    list().sort(0, Qt::DescendingOrder);
    const QString file = archive.file(QStringLiteral("导出.xlsx"));
    recorder.clear();
    // The export asks for confirmation and then for a file name, so both answers are queued in
    // advance.
    recorder.answerNextQuestion(true);
    recorder.answerNextFile(file);
    EXPECT_EQ(window.exportTicked(), 3);
    EXPECT_EQ(recorder.texts().first(), QStringLiteral("确实要导出所选项目的档案资料到EXCEL文件吗？"));

    // The workbook is read back by a separate Python script that prints it as JSON, so the check
    // does not depend on the code that wrote it.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), file, QStringLiteral("full")});
    ASSERT_TRUE(python.waitForFinished(120000));
    const QJsonObject sheet = QJsonDocument::fromJson(python.readAllStandardOutput()).array()[0].toObject();
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    // One header row and the three employees.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(sheet[QStringLiteral("borders")].toArray()[1].toArray()[0].toString(), QStringLiteral("thin"))
        << "the cells are framed";
    // Four columns were ticked, so the header has four cells, with the number first and the
    // department last.
    const QJsonArray header = rows[0].toArray();
    ASSERT_EQ(header.size(), 4);
    EXPECT_EQ(header[0].toString(), QStringLiteral("编号"));
    EXPECT_EQ(header[3].toString(), QStringLiteral("部门"));
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("0004"));
    EXPECT_EQ(rows[3].toArray()[0].toString(), QStringLiteral("0001"));
}

TEST_F(SearchTest, ExportCheckBoxesTakeCustomCaptions)
{
    db().exec(QStringLiteral("update zdsz set zd_name='族别', sg=0 where zd='Nation'"));
    // The captions do not depend on the grid's contents, so it gets neither columns nor a list.
    DataGrid twin;
    TfrmExportInfo window(archive.dm(), &twin);
    EXPECT_EQ(window.checkBox(QStringLiteral("Nation"))->text(), QStringLiteral("族别"));
    // A field whose entry was not changed keeps its built-in caption, spaces included.
    EXPECT_EQ(window.checkBox(QStringLiteral("BID"))->text(), QStringLiteral("编    号"));
}

} // namespace
