/*
 * Drives the address book and daily notes windows through their tool bar actions and dialogs,
 * against a temporary archive. A test hands the recorder a handler for the coming dialog, or an
 * answer for the coming question, and then triggers the action; by the time the trigger returns,
 * the dialog has been worked through and closed. The outcome is read from three places: the
 * messages the recorder kept, the rows in the database and the list model the window fills. The
 * last test opens no note book and checks a report template directly against lists with and
 * without its fields.
 */
#include "support/PdfText.h"
#include "support/PrintedPdf.h"
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "records/TfrmRecordSearch.h"
#include "report/ReportEngine.h"
#include "report/TfrmDesigner.h"
#include "report/TfrmPreview.h"
#include "tools/NoteBooks.h"
#include "records/TfrmRecordEntry.h"
#include "tools/TfrmNoteBook.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QToolBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::MsgIcon;
using qh::ui::TestRecorder;

namespace {

// Fixture of the note book tests. The test framework builds a new one for each test, so every test
// starts with its own archive and an empty message record.
class NoteBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole session is replaced before the operator is set, so nothing an earlier test
        // left in it carries over.
        session() = Session{};
        session().currentOperator = QStringLiteral("张三");
        db().exec(QStringLiteral("update operator set tongxunlu=0, richangjishi=0")); // none needed inside
        // The folder has to exist before the copies below, since QFile::copy does not create
        // missing folders.
        QDir().mkpath(archive.file(QStringLiteral("report")));
        for (const char *name : {"txl.rmf", "rcjs.rmf"})
            QFile::copy(QStringLiteral(QH_DELIVER_DIR "/report/") + QLatin1String(name),
                        archive.file(QStringLiteral("report/") + QLatin1String(name)));
    }
    Database &db() { return archive.db(); }
    // The list the window under test shows. Tests read it directly for row counts and the current
    // row, so it has meaningful content only once a window has opened it.
    ListModel &list() { return archive.dm().UniQuery8(); }
    // Finds an action by its object name and runs it. A wrong name fails the test without ending
    // it, so the checks that follow still run. Dialog handlers and answers must be set before this
    // call, because the dialog opens and closes inside it.
    static void trigger(QWidget *window, const char *name)
    {
        if (auto *action = window->findChild<QAction *>(QLatin1String(name)))
            action->trigger();
        else
            ADD_FAILURE() << "no action " << name;
    }
    // Prints what the window currently lists and returns the text of the result. The print command
    // goes in as a callback, so the helper can start it once its own preparations are made; the
    // output lands inside the temporary archive.
    QString printedText(TfrmNoteBook &window)
    {
        return printedThroughPreview(recorder, archive.file(QStringLiteral("printed")),
                                     [&window] { trigger(&window, "PrintBtn"); });
    }

    // Declared before the recorder, so it is destroyed after it.
    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

// Both note books' tool bars as the windows give them ("|" a separator).
TEST_F(NoteBookTest, TheToolBarsHaveTheNoteBooksOrder)
{
    // Both kinds go through the same window class, and a single expected string covers the two
    // tool bars.
    for (const RecordKind *kind : {&addressBook(), &dailyNotes()}) {
        TfrmNoteBook window(archive.dm(), *kind);
        auto *bar = window.findChild<QToolBar *>();
        ASSERT_NE(bar, nullptr);
        // Spells the bar as one string: a separator adds "|", and a text gets a space in front
        // unless it opens the string or follows a "|". Three actions, a separator and one more
        // action thus give "新增 修改 删除|查找".
        QString drawn;
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                drawn += QLatin1Char('|');
            else
                drawn += (drawn.isEmpty() || drawn.endsWith(QLatin1Char('|')) ? QString() : QStringLiteral(" ")) + action->text();
        }
        EXPECT_EQ(drawn, QStringLiteral("新增 修改 删除|查找 刷新|导出Excel 打印|关闭")) << kind->table;
    }
}

// Takes one contact through its whole life: refused twice, added, edited, deleted. After that the
// table is empty, which the last step needs to see what the commands answer without a row.
TEST_F(NoteBookTest, AddressEntriesAreCheckedInOrderAndTheFormStaysForTheNext)
{
    TfrmNoteBook window(archive.dm(), addressBook());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("人员通讯录"));
    EXPECT_EQ(window.action("DesignBtn"), nullptr) << "no report design here";
    EXPECT_EQ(window.action("PrintBtn")->text(), QStringLiteral("打印"));
    recorder.onNextDialog([&](QDialog *d) {
        auto *form = qobject_cast<TfrmRecordEntry *>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新增人员通讯录"));
        // Three saves follow in this dialog, and each gives one message: an empty name, a name
        // with a quote, then a valid one. The list of texts checked after the trigger has the same
        // order.
        form->save();
        setText(d, "NameEdt", QStringLiteral("O'Brien"));
        form->save();
        // The spaces around the name are there to be trimmed; the stored value checked below is
        // 王小明 without them.
        setText(d, "NameEdt", QStringLiteral("  王小明 "));
        child<QComboBox>(d, "SexCmb")->setCurrentText(QStringLiteral("未知")); // any typed text
        setText(d, "MemoEdt", QStringLiteral("老同事's 朋友"));               // a quote is fine here
        setText(d, "MoblePhoneEdt", QStringLiteral("13800000000"));
        form->save();
        EXPECT_TRUE(form->fieldText(QStringLiteral("name")).isEmpty()) << "all fields empty for the next";
        EXPECT_TRUE(form->fieldText(QStringLiteral("sex")).isEmpty());
        EXPECT_TRUE(form->fieldText(QStringLiteral("Memo")).isEmpty());
        EXPECT_NE(d->result(), QDialog::Accepted) << "the form stays open";
        // Adding does not end the dialog by itself, so the handler has to close it before the
        // trigger can return.
        d->reject();
    });
    trigger(&window, "AddBtn");
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("请填写姓名！"), QStringLiteral("姓名中不能出现引号！"),
                                             QStringLiteral("保存成功！")}));
    // The success message and the refusals have different captions: 提醒 for the last message, 提示
    // for the first.
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));
    EXPECT_EQ(recorder.messages()[0].caption, QStringLiteral("提示"));
    const ResultSet row = db().query(QStringLiteral("select * from address"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.integer(0, QStringLiteral("id")), 1) << "the first contact gets id 1";
    EXPECT_EQ(row.text(0, QStringLiteral("name")), QStringLiteral("王小明"));
    EXPECT_EQ(row.text(0, QStringLiteral("sex")), QStringLiteral("未知"));
    EXPECT_EQ(row.text(0, QStringLiteral("Memo")), QStringLiteral("老同事's 朋友"));
    ASSERT_EQ(list().rowCount(), 1) << "shown at once";
    EXPECT_EQ(list().currentRow(), 0);

    // Editing fills the form from the row and closes after "修改成功！".
    recorder.clear();
    // The add handler is used up, so the edit dialog needs its own. Here SaveBtn closes the form
    // with Accepted, and no reject is needed.
    recorder.onNextDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改人员通讯录"));
        EXPECT_EQ(child<QLineEdit>(d, "MoblePhoneEdt")->text(), QStringLiteral("13800000000"));
        setText(d, "QQEdt", QStringLiteral("10001"));
        click(d, "SaveBtn");
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
    trigger(&window, "EditBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("修改成功！")});
    // The box is named QQEdt but its value goes to the column OICQ.
    EXPECT_EQ(db().scalar(QStringLiteral("select OICQ from address where id=1")).toString(), QStringLiteral("10001"));

    // Clearing first lets the next check compare the full list of texts, not just the last one.
    recorder.clear();
    // The answer is queued ahead of the command, since the question is asked and answered while
    // DelBtn runs.
    recorder.answerNextQuestion(true);
    trigger(&window, "DelBtn");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确实要删除选中的这条通讯录数据吗？")});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from address")).toInt(), 0);
    recorder.clear();
    // With the only contact deleted, each of the four commands must stop at its own message. No
    // handler is set, as no dialog is expected. The messages are compared in the order of this
    // array.
    for (const char *action : {"EditBtn", "DelBtn", "ExportBtn", "PrintBtn"})
        trigger(&window, action);
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("表格内没有要修改的人员通讯录数据！"),
                                             QStringLiteral("表格内没有要删除的人员通讯录数据！"),
                                             QStringLiteral("表格内没有要导出的数据！"), QStringLiteral("没有要打印的数据！")}));
}

// Choosing a person overwrites name, office phone, mobile phone and mail, and leaves the other
// four fields as typed. The form is filled beforehand so that both effects can be seen.
TEST_F(NoteBookTest, ThePickerFillsNamePhonesAndMailAndKeepsTheRest)
{
    const qint64 id = archive.addPerson(QStringLiteral("0001"), QStringLiteral("李雷"));
    db().exec(QStringLiteral("update baseinfo set Phone1='0571-1234', Mobile='13900000001', Email='li@example.com' "
                             "where id=?"),
              {id});
    TfrmNoteBook window(archive.dm(), addressBook());
    recorder.onNextDialog([&](QDialog *d) {
        auto *form = qobject_cast<TfrmRecordEntry *>(d);
        child<QComboBox>(d, "SexCmb")->setCurrentText(QStringLiteral("男"));
        setText(d, "QQEdt", QStringLiteral("555"));
        setText(d, "HousePhoneEdt", QStringLiteral("88886666"));
        setText(d, "MemoEdt", QStringLiteral("同学"));
        // This number must give way to the person's Phone1, so OfficePhone is expected to read
        // 0571-1234 afterwards.
        setText(d, "BussPhoneEdt", QStringLiteral("旧号码"));
        // The picker opens from within the add dialog, so its handler is set here, after the outer
        // one has been taken and just before PickBtn is clicked.
        recorder.onNextDialog([](QDialog *picker) {
            picker->findChild<DataGrid *>()->list()->setCurrentRow(0);
            click(picker, "btnChoose");
        });
        click(d, "PickBtn");
        // Pairs of database column and expected text. The first four come from the person, the
        // last four were typed before the picker opened.
        const struct {
            const char *column, *expected;
        } fields[] = {{"name", "李雷"},   {"OfficePhone", "0571-1234"}, {"MobilePhone", "13900000001"},
                      {"Email", "li@example.com"}, {"sex", "男"}, {"OICQ", "555"}, {"HomePhone", "88886666"},
                      {"Memo", "同学"}};
        for (const auto &f : fields)
            EXPECT_EQ(form->fieldText(QLatin1String(f.column)), QString::fromUtf8(f.expected)) << f.column;
        d->reject();
    });
    trigger(&window, "AddBtn");
    // Both dialogs, the form and the picker inside it, must have met a handler.
    EXPECT_EQ(recorder.unhandledDialogs(), 0);
}

TEST_F(NoteBookTest, AddressSearchPrintAndCount)
{
    const char *people[][3] = {{"甲", "13800000001", "a@x.cn"}, {"乙", "13900000002", "b@x.cn"},
                               {"丙", "13800000003", "c'x@x.cn"}};
    // Counts up before each insert, so the three contacts get the ids 1, 2 and 3.
    int id = 0;
    for (const auto &p : people)
        db().exec(QStringLiteral("insert into address (id, name, MobilePhone, Email) values (?,?,?,?)"),
                  {++id, QString::fromUtf8(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2])});
    // Opened after the inserts, so the contacts are in the list from the start.
    TfrmNoteBook window(archive.dm(), addressBook());
    EXPECT_EQ(list().rowCount(), 3);
    EXPECT_EQ(window.grid()->footerText(0), QStringLiteral("合计："));
    EXPECT_EQ(window.grid()->footerText(1), QStringLiteral("3"));
    // Printed before any search narrows the list, hence the expected count of 3.
    const QString printed = printedText(window);
    EXPECT_TRUE(printed.contains(QStringLiteral("人员数：3"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("13900000002")));

    // The text 138 is part of two numbers, so the fuzzy search finds 2 rows, while the exact one
    // finds 0 because no number equals 138. The mail address with a quote checks that such a text
    // can be searched for.
    const struct {
        const char *criterion, *text;
        bool fuzzy;
        int rows;
    } searches[] = {{"手机号码", "138", true, 2}, {"手机号码", "138", false, 0}, {"电子邮箱", "c'x@x.cn", false, 1},
                    {"姓名", "乙", false, 1}};
    // Every search looks through the whole table, not the rows the last one left: the mail search
    // leaves 丙 alone, yet the next one still finds 乙.
    for (const auto &s : searches) {
        // Holding s by reference works because the dialog is over before the loop moves on.
        recorder.onNextDialog([&s](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("查找"));
            auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
            criterion->setCurrentIndex(criterion->findText(QString::fromUtf8(s.criterion)));
            child<QRadioButton>(d, s.fuzzy ? "rbFuzzy" : "rbExact")->setChecked(true);
            setText(d, "SearchStrEdt", QString::fromUtf8(s.text));
            qobject_cast<TfrmRecordSearch *>(d)->search();
        });
        trigger(&window, "FindBtn");
        EXPECT_EQ(list().rowCount(), s.rows) << s.criterion << " " << s.text;
    }
}

TEST_F(NoteBookTest, NotesKeepTheirDateBetweenSavesAndTheirLineBreaks)
{
    TfrmNoteBook window(archive.dm(), dailyNotes());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("日常记事"));
    // A fixed day gives a known text to compare with in the database, and shows that the form
    // keeps a chosen date.
    const QDate day(2026, 12, 1);
    recorder.onNextDialog([&](QDialog *d) {
        auto *form = qobject_cast<TfrmRecordEntry *>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(child<QDateEdit>(d, "DTjsrq")->date(), QDate::currentDate());
        child<QDateEdit>(d, "DTjsrq")->setDate(day);
        // The title is still empty, so this save is refused with 请填写标题！ and nothing is stored.
        form->save();
        auto *memo = child<QPlainTextEdit>(d, "Edtnerong");
        memo->setFocus();
        // Real key presses are sent instead of setting the text, because the point is what the
        // Enter key does in this box.
        QTest::keyClicks(memo, QStringLiteral("line1"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("line2"));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("line1\nline2")) << "Enter makes a new line in the text";
        // Replaces the typed lines. The break and spaces at the start and those at the end are to
        // be cut off, while the break between the two lines has to survive.
        memo->setPlainText(QStringLiteral("\n  第一行\n第二行  \n"));
        setText(d, "Edtbiaoti", QStringLiteral("周会"));
        setText(d, "Edtleibie", QStringLiteral("会议"));
        form->save();
        EXPECT_EQ(child<QDateEdit>(d, "DTjsrq")->date(), day) << "the date stays for the next note";
        EXPECT_TRUE(form->fieldText(QStringLiteral("DailyTitle")).isEmpty());
        EXPECT_TRUE(form->fieldText(QStringLiteral("Memo")).isEmpty());
        // The second note gets a title and nothing else. It is saved all the same, under the date
        // kept from the first one.
        setText(d, "Edtbiaoti", QStringLiteral("月报"));
        form->save();
        d->reject();
    });
    trigger(&window, "AddBtn");
    EXPECT_EQ(recorder.texts(),
              (QStringList{QStringLiteral("请填写标题！"), QStringLiteral("保存成功！"), QStringLiteral("保存成功！")}));
    const ResultSet rows = db().query(QStringLiteral("select id, DailyDate, Memo from daily order by id"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, QStringLiteral("DailyDate")), QStringLiteral("2026-12-01"));
    EXPECT_EQ(rows.text(1, QStringLiteral("DailyDate")), QStringLiteral("2026-12-01"));
    EXPECT_EQ(rows.text(0, QStringLiteral("Memo")), QStringLiteral("第一行\n第二行")) << "inner break kept, ends trimmed";
    EXPECT_EQ(rows.integer(1, QStringLiteral("id")), 2);

    // Both saved notes are in the list without reopening the window, so the printout counts 2.
    const QString printed = printedText(window);
    EXPECT_TRUE(printed.contains(QStringLiteral("记录数：2"))) << printed.toStdString();
}

// Enter does not move on in the notes form: in 类别 and 标题 it does nothing
// (no save), in 内容 it makes a new line.
TEST_F(NoteBookTest, EnterInAOneLineBoxOfTheNotesFormDoesNothing)
{
    TfrmNoteBook window(archive.dm(), dailyNotes());
    recorder.onNextDialog([](QDialog *d) {
        // The dialog is made the active window first, so that setting the focus and pressing keys
        // work as they would for an operator.
        activate(d);
        for (const char *name : {"Edtleibie", "Edtbiaoti"}) {
            auto *box = child<QLineEdit>(d, name);
            box->setFocus();
            box->setText(QStringLiteral("周会"));
            // In the first box the title is still empty, so a save would show a message; in the
            // second the title is filled, so a save would store a row. The two checks after the
            // trigger cover both cases.
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(d->focusWidget(), box) << name;
            EXPECT_TRUE(d->isVisible());
        }
        auto *memo = child<QPlainTextEdit>(d, "Edtnerong");
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
        d->reject();
    });
    trigger(&window, "AddBtn");
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from daily")).toInt(), 0);
}

TEST_F(NoteBookTest, ADateSearchTakesBothEndsOfTheWeek)
{
    const QDate today = QDate::currentDate();
    // Days from today: the first two are the ends of the searched week, the other two lie one day
    // outside it on either side. Each note has its offset as title, so the titles tell which days
    // were found.
    const int offsets[] = {0, -7, -8, 1};
    int id = 0;
    for (int offset : offsets)
        db().exec(QStringLiteral("insert into daily (id, DailyDate, DailyTitle) values (?,?,?)"),
                  {++id, today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")), QString::number(offset)});
    TfrmNoteBook window(archive.dm(), dailyNotes());
    recorder.onNextDialog([](QDialog *d) {
        auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
        criterion->setCurrentIndex(criterion->findText(QStringLiteral("记事日期")));
        qobject_cast<TfrmRecordSearch *>(d)->search(); // from today - 7 to today, as the form opens
    });
    trigger(&window, "FindBtn");
    QStringList titles;
    for (int r = 0; r < list().rowCount(); ++r)
        titles << list().text(r, QStringLiteral("DailyTitle"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("0"), QStringLiteral("-7")}));
}

// Stands apart from the fixture because it needs no note book window, so it makes its own archive
// and recorder.
TEST(ReportFields, AFieldTheListLacksPrintsEmptyAndTheDesignerSaysWhich)
{
    TempArchive archive;
    TestRecorder recorder;
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("韩梅梅"));
    ListModel &list = archive.dm().UniQuery8();
    // Of the template's fields this statement offers just the name, so the rest have nothing to
    // show.
    list.open(archive.db(), QStringLiteral("select BID, Name from baseinfo"));
    ReportEngine engine;
    ASSERT_TRUE(engine.load(QStringLiteral(QH_DELIVER_DIR "/report/txl.rmf")));
    engine.bindList(&list);
    engine.prepare();
    const QStringList texts = engine.pageTexts(0);
    // Finding the person's name proves that the page was filled at all; without that, the next
    // check would pass on an empty page.
    EXPECT_FALSE(texts.filter(QStringLiteral("韩梅梅")).isEmpty());
    EXPECT_TRUE(texts.filter(QStringLiteral("[MobilePhone]")).isEmpty()) << "never printed as written";
    EXPECT_EQ(engine.unknownFields(list.columns()),
              (QStringList{"sex", "OfficePhone", "HomePhone", "MobilePhone", "OICQ", "Email", "Memo"}));
    // The same engine is asked again after the list was opened on the full table, so the answer
    // depends on the columns passed in, not on those present when the report was prepared.
    list.open(archive.db(), QStringLiteral("select * from address"));
    EXPECT_TRUE(engine.unknownFields(list.columns()).isEmpty()) << "the delivered template fits its list";

    list.open(archive.db(), QStringLiteral("select BID, Name from baseinfo"));
    // The warning comes from the constructor, before the designer is shown, so the recorder must
    // already exist. The list was narrowed again just above to provoke it.
    TfrmDesigner designer(engine, list.columns());
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.last().text.startsWith(QStringLiteral("报表中的以下字段在数据中不存在，打印时为空：\n[sex]、[OfficePhone]")));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
}
