/*
 * Drives the list windows of the side records, with the entry, search, picker and preview dialogs
 * they open, and checks the messages, the grid and the stored rows. The dialogs are modal, so a
 * test first queues a handler or an answer with the recorder and then triggers the action; the
 * handler runs inside that trigger, and the checks after it see the finished result. Windows and
 * tests share one list, archive.dm().UniQuery8(), so what list() and shown() read is what the
 * window shows. Writing to the tables directly does not change that list until it is refreshed or
 * searched again. The tests of the rules at the end need neither window nor archive.
 */
#include "support/LoggedIn.h"
#include "support/TempArchive.h"
#include "support/PdfText.h"
#include "support/PrintedPdf.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "changes/ChangeRules.h"
#include "data/Transaction.h"
#include "data/Values.h"
#include "personnel/PickerCallers.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"
#include "records/RecordImport.h"
#include "records/TfrmRecordEntry.h"
#include "records/TfrmRecordList.h"
#include "records/TfrmRecordSearch.h"
#include "report/TfrmPreview.h"
#include "tools/NoteBooks.h"
#include "data/ListModel.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/LongTask.h"
#include "support/ImportBooks.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QHeaderView>
#include <QTableView>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::LoggedInAsAdministrator;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// Gives the day that lies `days` from the current date in the text form the tables store, so the
// result can be compared with a cell directly. today(-1) is yesterday, today(30) the last day of a
// 30-day reminder.
QString today(int days = 0)
{
    return values::dateText(QDate::currentDate().addDays(days));
}

// Each test gets its own archive with four people, in which number 0002 has two holders and one
// name contains a quote. The members are built in the order they are declared, so the login exists
// before the archive and the recorder and is destroyed after them.
class RecordTest : public ::testing::Test {
protected:
    LoggedInAsAdministrator loggedIn;
    void SetUp() override
    {
        // 0001 and 0002 work here; 0003 has left; 0002 was also the number of a former employee.
        addPerson("0001", "张三", "2010-03-01", 0, "技术部");
        // The quote in this name runs through lookup, search, deletion and printing. A statement
        // that pasted the name into its SQL text would break on it.
        addPerson("0002", "O'Neil", "2012-07-15", 0, "财务部");
        addPerson("0003", "王五", "2005-01-01", 1, "销售部");
        // Joining records to employees by number alone would show each record of 0002 twice, once
        // per holder. ARecordShowsOnceWithTheCurrentHolderOfItsNumber depends on this row.
        addPerson("0002", "前任", "2001-01-01", 1, "销售部");
        // The contract reminder looks 30 days ahead in these tests; the expiry test places its
        // dates on both sides of that limit.
        db().exec(QStringLiteral("update baseset set alerhetong=30"));
    }

    void addPerson(const char *bid, const char *name, const char *employ, int sflz, const char *dept)
    {
        // The update goes by the row's id and not by its number, since 0002 is held by two people
        // and a match on the number would overwrite the first with the second's data.
        const qint64 id = archive.addPerson(QString::fromUtf8(bid), QString::fromUtf8(name), sflz);
        db().exec(QStringLiteral("update baseinfo set EmployDate=?, Department=? where id=?"),
                  {QString::fromUtf8(employ), QString::fromUtf8(dept), id});
    }

    Database &db() { return archive.db(); }
    // This is the list the windows fill, not a copy. Setting its current row here chooses the
    // record that 修改, 删除 and 销假 act on.
    ListModel &list() { return archive.dm().UniQuery8(); }
    // The result of the lookup is dereferenced unchecked, so `table` must be the table of a
    // registered record kind.
    const RecordKind &kind(const char *table) { return *findRecordKind(QLatin1String(table)); }

    // Writes a contract straight into the table, past the form and its checks. A window that is
    // already open does not show it until its list is read again.
    void addContract(const QString &bid, const QString &start, const QString &end, const QString &end1 = {})
    {
        // The number comes from nextId, as several contracts may be added in one test, and an end1
        // that is not given is stored as null and not as an empty text.
        db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate, End1) values (?,?,?,?,?)"),
                  {db().nextId(QStringLiteral("ldht"), QStringLiteral("ID")), bid, start, end,
                   end1.isEmpty() ? QVariant() : QVariant(end1)});
    }

    // One column of the list, top to bottom in its present order. A test that does not mean to
    // check the order has to sort the result first.
    QStringList shown(const char *field)
    {
        QStringList values;
        for (int r = 0; r < list().rowCount(); ++r)
            values << list().text(r, QLatin1String(field));
        return values;
    }

    // Fills the entry form's texts by object name and presses 确定(&O).
    static void fillAndSave(QDialog *form, const QList<QPair<const char *, QString>> &texts)
    {
        // The texts are set one after another without leaveField, so what a field would refuse on
        // being left has to be caught by the save itself. Fields not named here keep what they
        // held, which lets a test correct one field after a refusal and save again.
        for (const auto &[name, value] : texts)
            setText(form, name, value);
        click(form, "OkBtn");
    }

    // The kind's list printed through its template, as pdftotext reads the PDF.
    QString printedText(const char *table)
    {
        // Opens the list the way a window would, then prints it. The template must already be in
        // the archive's report folder, so copyTemplates or a copy of the kind's own template has
        // to come first.
        const RecordKind &k = kind(table);
        openRecordList(db(), list(), k);
        ReportEngine engine;
        // A template that does not load gives its error back as the text. The expectations on the
        // printed words then fail with the reason in their output.
        if (!engine.load(archive.file(QStringLiteral("report/") + QLatin1String(k.reportTemplate))))
            return QStringLiteral("template not loaded: ") + engine.error();
        engine.bindList(&list());
        engine.prepare();
        const QString pdf = archive.file(QLatin1String(table) + QStringLiteral(".pdf"));
        engine.exportPdf(pdf);
        return pdfText(pdf);
    }
    QPageLayout::Orientation printedOrientation(const char *table)
    {
        // Reads the page's direction from the template and not from a PDF, because pdftotext gives
        // only the words.
        ReportTemplate t;
        QString error;
        t.load(archive.file(QStringLiteral("report/") + QLatin1String(kind(table).reportTemplate)), &error);
        return t.page.orientation;
    }

    void copyTemplates()
    {
        // QFile::copy creates no folders, so the report folder has to exist first. Only three
        // templates are copied; tests of other kinds add theirs.
        // PrintingLooksForTheTemplateBeforeThePermission relies on the folder being empty until
        // this is called.
        QDir().mkpath(archive.file(QStringLiteral("report")));
        for (const char *name : {"ldht.rmf", "peixun.rmf", "gangwei.rmf"})
            QFile::copy(QStringLiteral(QH_APP_DIR "/report/") + QLatin1String(name),
                        archive.file(QStringLiteral("report/") + QLatin1String(name)));
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

// The cases follow the form's checks from first to last: most fill in what the case before was
// refused for, so the next check is the one to speak. Each opens a fresh form, expects a single
// message with its caption and icon, and expects the focus in the field at fault.
TEST_F(RecordTest, TheContractFormRefusesInItsFieldOrder)
{
    TfrmRecordList window(archive.dm(), kind("ldht"));
    struct Case {
        const char *what;
        QList<QPair<const char *, QString>> texts;
        QString message, caption;
        MsgIcon icon;
        const char *focus;
    };
    const QList<Case> cases = {
        {"no number", {{"IDEdt", ""}}, "请填写编号！", "提示", MsgIcon::Information, "IDEdt"},
        {"number and name of nobody", {{"IDEdt", "0001"}, {"NameEdt", "李四"}}, "编号与姓名不匹配，请检查！", "错误",
         MsgIcon::Critical, "IDEdt"},
        {"a former employee", {{"IDEdt", "0003"}, {"NameEdt", "王五"}}, "编号与姓名不匹配，请检查！", "错误",
         MsgIcon::Critical, "IDEdt"},
        {"no signing date", {{"IDEdt", "0001"}, {"NameEdt", "张三"}}, "请填写签订劳动合同时间！", "提醒",
         MsgIcon::Information, "StartDateEdt"},
        {"no end date", {{"IDEdt", "0001"}, {"NameEdt", "张三"}, {"StartDateEdt", "2020-01-01"}},
         "请填写劳动合同终止时间！", "提醒", MsgIcon::Information, "EndDateEdt"},
        {"a date that is none, never left",
         {{"IDEdt", "0001"}, {"NameEdt", "张三"}, {"StartDateEdt", "2020-01-01"}, {"EndDateEdt", "2023-01-01"},
          {"End3Edt", "2023-02-30"}},
         "请输入正确的日期格式！如：2008-08-08", "提示", MsgIcon::Information, "End3Edt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        // Capturing the case by reference is sound because the trigger below returns only after
        // the handler has run, while `c` is still the current case.
        recorder.onNextDialog([&c](QDialog *form) {
            // QApplication::focusWidget() gives a widget only while one of the program's windows
            // is active, so the form is activated before the focus is checked.
            activate(form);
            fillAndSave(form, c.texts);
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(form, c.focus));
            form->reject();
        });
        window.action("AddBtn")->trigger();
        // Exactly one message shows that the form stops at its first fault. The next line reads
        // that message, hence the ASSERT.
        ASSERT_EQ(recorder.messages().size(), 1);
        EXPECT_EQ(recorder.last().text, c.message);
        EXPECT_EQ(recorder.last().caption, c.caption);
        EXPECT_EQ(recorder.last().icon, c.icon);
    }
    // Counted after all the cases, so a refused form that wrote its record in any of them would be
    // noticed.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from ldht")).toInt(), 0);
}

TEST_F(RecordTest, AddingContractsNumbersThemAndKeepsTheFormOpen)
{
    TfrmRecordList window(archive.dm(), kind("ldht"));
    // The whole entry session happens in this handler: the form stays open after a successful
    // save, takes a second contract and is then rejected. The rows are read only after the trigger
    // has returned.
    recorder.onNextDialog([this](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("劳动合同信息录入"));
        // Leaving 编号 looks the employee up.
        setText(form, "IDEdt", QStringLiteral("0002"));
        form->leaveField(form->field(QStringLiteral("BID")));
        EXPECT_EQ(form->fieldText(QStringLiteral("Name")), QStringLiteral("O'Neil")) << "a quote never blocks";
        EXPECT_EQ(form->fieldText(QStringLiteral("EmployDate")), QStringLiteral("2012-07-15"));
        // Leaving the field accepts a date written with slashes and rewrites it: 2008/8/8 becomes
        // 2008-08-08 in the box.
        setText(form, "StartDateEdt", QStringLiteral("2008/8/8"));
        EXPECT_TRUE(form->leaveField(form->field(QStringLiteral("StartDate"))));
        EXPECT_EQ(form->fieldText(QStringLiteral("StartDate")), QStringLiteral("2008-08-08"));
        // Start1Edt is not left before saving, so the save has to bring 2011.8.8 09:30 into the
        // stored form itself. It ends up as 2011-08-08, without the time.
        fillAndSave(form, {{"EndDateEdt", "2011-08-07"}, {"Start1Edt", "2011.8.8 09:30"}});
        EXPECT_EQ(recorder.last().text, QStringLiteral("劳动合同资料录入成功！"));
        EXPECT_TRUE(form->fieldText(QStringLiteral("BID")).isEmpty()) << "empty for the next contract";
        EXPECT_TRUE(form->fieldText(QStringLiteral("Name")).isEmpty());
        // Only one contract is listed although 0002 had an earlier holder, and it is there while
        // the form is still open.
        EXPECT_EQ(shown("Name"), QStringList{QStringLiteral("O'Neil")}) << "the grid shows the new row at once";
        // A second one, picked from the list of current employees.
        recorder.onNextDialog([](QDialog *picker) {
            auto *grid = picker->findChild<DataGrid *>();
            ASSERT_NE(grid, nullptr);
            // The first row of the picker is 0001, the number expected in the form below. Only
            // dates are filled in afterwards, so the picker must have brought the name too, or the
            // save would be refused.
            grid->list()->setCurrentRow(0);
            click(picker, "btnChoose");
        });
        click(form, "PickBtn");
        EXPECT_EQ(form->fieldText(QStringLiteral("BID")), QStringLiteral("0001"));
        fillAndSave(form, {{"StartDateEdt", "2020-01-01"}, {"EndDateEdt", "2023-01-01"}});
        form->reject();
    });
    window.action("AddBtn")->trigger();
    const ResultSet rows = db().query(QStringLiteral("select ID, BID, StartDate, Start1, End1 from ldht order by ID"));
    ASSERT_EQ(rows.rowCount(), 2);
    // Numbering starts at 1 in an empty table, and the second contract gets 2.
    EXPECT_EQ(rows.integer(0, QStringLiteral("ID")), 1) << "the first contract ever";
    EXPECT_EQ(rows.integer(1, QStringLiteral("ID")), 2);
    EXPECT_EQ(rows.text(0, QStringLiteral("StartDate")), QStringLiteral("2008-08-08"));
    EXPECT_EQ(rows.text(0, QStringLiteral("Start1")), QStringLiteral("2011-08-08")) << "normalised on saving";
    EXPECT_EQ(rows.text(0, QStringLiteral("End1")), QString()) << "an empty renewal is stored empty";
    // The footer of the name column holds the number of rows, which includes the contract added
    // last.
    EXPECT_EQ(window.grid()->footerText(1), QStringLiteral("2"));
}

TEST_F(RecordTest, EditingAndDeletingActOnTheChosenContract)
{
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
    addContract(QStringLiteral("0002"), QStringLiteral("2021-01-01"), QStringLiteral("2024-01-01"));
    TfrmRecordList window(archive.dm(), kind("ldht"));
    // Row 1 is the contract of 0002, as the end date of 2024-01-01 in the form confirms. The other
    // contract must remain untouched.
    list().setCurrentRow(1);
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("劳动合同信息修改"));
        // The employee of an existing record cannot be exchanged, so the picker button is not
        // shown when editing.
        EXPECT_FALSE(child<QWidget>(form, "PickBtn")->isVisible());
        EXPECT_EQ(form->fieldText(QStringLiteral("EndDate")), QStringLiteral("2024-01-01"));
        // The spaces around the text are there to be trimmed: the stored value below is 续签中
        // without them. The form closes by itself after a saved change, so no reject follows.
        fillAndSave(form, {{"EndDateEdt", "2026-12-31"}, {"CizhiEdt", "  续签中  "}});
    });
    window.action("EditBtn")->trigger();
    EXPECT_EQ(recorder.last().text, QStringLiteral("该人员的劳动合同信息修改成功！"));
    EXPECT_EQ(db().scalar(QStringLiteral("select EndDate || '|' || Cizhi from ldht where BID='0002'")).toString(),
              QStringLiteral("2026-12-31|续签中"));
    EXPECT_EQ(db().scalar(QStringLiteral("select EndDate from ldht where BID='0001'")).toString(),
              QStringLiteral("2023-01-01"));

    recorder.clear();
    recorder.answerNextQuestion(true);
    window.action("DelBtn")->trigger();
    // The question is the only message: a confirmed deletion reports nothing afterwards. The name
    // with its quote must appear unchanged.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确实要删除〖O'Neil〗的本条劳动合同记录吗？")});
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(BID) from ldht")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(shown("BID"), QStringList{QStringLiteral("0001")});

    // Refusals: no permission, then an empty list.
    db().exec(QStringLiteral("update operator set hetong_edit=0"));
    recorder.clear();
    window.action("EditBtn")->trigger();
    // Without the permission the form does not open at all, which is why no dialog handler is
    // queued here.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
    db().exec(QStringLiteral("delete from ldht"));
    db().exec(QStringLiteral("update operator set hetong_edit=1"));
    // The window goes on showing the deleted row until it reads the table again. Without this
    // refresh the actions below would still find a record to work on.
    window.action("RefreshBtn")->trigger();
    recorder.clear();
    window.action("EditBtn")->trigger();
    window.action("DelBtn")->trigger();
    window.action("ExportBtn")->trigger();
    window.action("PrintBtn")->trigger();
    // Four actions, four messages: each sees the empty list before it asks a question or opens a
    // dialog, so nothing had to be queued for them.
    EXPECT_EQ(recorder.texts(), (QStringList{"没有要修改的劳动合同资料！", "没有要删除的劳动合同资料！",
                                             "表格内没有要导出的数据！", "没有要打印的数据！"}));
}

TEST_F(RecordTest, ARecordShowsOnceWithTheCurrentHolderOfItsNumber)
{
    addContract(QStringLiteral("0002"), QStringLiteral("2021-01-01"), QStringLiteral("2024-01-01"));
    addContract(QStringLiteral("0003"), QStringLiteral("2001-01-01"), QStringLiteral("2004-01-01"));
    TfrmRecordList window(archive.dm(), kind("ldht"));
    // The contract of 0002 appears once and under its current holder, not under 前任. 王五 has left
    // and his number has no current holder, yet his record is still listed.
    EXPECT_EQ(shown("Name"), (QStringList{"O'Neil", "王五"})) << "former employees' records show too";
}

TEST_F(RecordTest, ExpiryItemsListTheNextDaysOfCurrentEmployees)
{
    // The dates sit on the edges of the 30-day reminder. Ending today or in 30 days counts;
    // yesterday and 31 days ahead do not. The last contract lies inside the range but belongs to
    // someone who has left.
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), today());
    addContract(QStringLiteral("0002"), QStringLiteral("2020-01-01"), today(30));
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), today(-1));
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), today(31));
    addContract(QStringLiteral("0003"), QStringLiteral("2020-01-01"), today(5)); // has left
    TfrmRecordList window(archive.dm(), kind("ldht"));
    QMenu *menu = window.expiryMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"劳动合同到期提醒", "第一次续签到期提醒", "第二次续签到期提醒", "第三次续签到期提醒",
                                  "第四次续签到期提醒", "第五次续签到期提醒"}));
    // The first item goes by the contract's own end date. The contracts that end yesterday, in 31
    // days or belong to 0003 are filtered out, which leaves two.
    menu->actions()[0]->trigger();
    QStringList ends = shown("EndDate");
    // The order of the reminder list is not what is tested. Dates written as year, month, day sort
    // by time when sorted as text.
    ends.sort();
    EXPECT_EQ(ends, (QStringList{today(), today(30)}));
    EXPECT_TRUE(recorder.messages().isEmpty());
    const QStringList nothing{"没有即将到期的第一次续签合同！", "没有即将到期的第二次续签合同！",
                              "没有即将到期的第三次续签合同！", "没有即将到期的第四次续签合同！",
                              "没有即将到期的第五次续签合同！"};
    // None of the contracts has a renewal, so each of the five items gives its own message.
    for (int i = 1; i <= 5; ++i)
        menu->actions()[i]->trigger();
    EXPECT_EQ(recorder.texts(), nothing);
    window.action("RefreshBtn")->trigger();
    // A refresh drops the reminder's filter: all five contracts are back, the one of the former
    // employee included.
    EXPECT_EQ(list().rowCount(), 5);
}

TEST_F(RecordTest, SearchesFindWhatTheyAreAskedFor)
{
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
    addContract(QStringLiteral("0002"), QStringLiteral("2021-06-01"), QStringLiteral("2024-01-01"));
    TfrmRecordList window(archive.dm(), kind("ldht"));
    struct Case {
        const char *what;
        QString criterion;
        bool fuzzy;
        QString text;
        QDate from, to;
        QStringList found;
    };
    // An empty fuzzy text is contained in every number and finds both records, while an empty
    // exact text equals no number and finds none. In the same way 02 is part of 0002 but not of
    // 0001.
    const QList<Case> cases = {
        {"fuzzy number, empty", "编号", true, "", {}, {}, {"0001", "0002"}},
        {"exact number, empty", "编号", false, "", {}, {}, {}},
        {"fuzzy number", "编号", true, "02", {}, {}, {"0002"}},
        {"name with a quote", "姓名", false, "O'Neil", {}, {}, {"0002"}},
        {"signing date range", "签订劳动合同时间", true, "", QDate(2021, 1, 1), QDate(2021, 12, 31), {"0002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the full list again, so rows left over from the search before
        // cannot pass for a result.
        window.action("RefreshBtn")->trigger();
        recorder.onNextDialog([&c](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("查询系统"));
            auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
            // The criterion has to be chosen before anything is typed, since it decides which
            // input fields the dialog shows.
            criterion->setCurrentIndex(criterion->findText(c.criterion));
            child<QRadioButton>(d, c.fuzzy ? "rbFuzzy" : "rbExact")->setChecked(true);
            setText(d, "SearchStrEdt", c.text);
            if (c.from.isValid()) {
                // A date criterion replaces the text box with two date boxes. isVisibleTo(d) asks
                // about the box within the dialog, whether or not the dialog itself is on the
                // screen.
                EXPECT_TRUE(child<QDateEdit>(d, "DTP1")->isVisibleTo(d));
                EXPECT_FALSE(child<QWidget>(d, "SearchStrEdt")->isVisibleTo(d));
                child<QDateEdit>(d, "DTP1")->setDate(c.from);
                child<QDateEdit>(d, "DTP2")->setDate(c.to);
            }
            click(d, "SearchBtn");
        });
        window.action("FindBtn")->trigger();
        QStringList found = shown("BID");
        found.sort();
        EXPECT_EQ(found, c.found);
    }
    recorder.clear();
    // Searching without a criterion gives a message and leaves the dialog open, so the handler has
    // to close it.
    recorder.onNextDialog([](QDialog *d) {
        click(d, "SearchBtn");
        d->reject();
    });
    window.action("FindBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请选择查询依据！")});
}

TEST_F(RecordTest, PrintingLooksForTheTemplateBeforeThePermission)
{
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
    db().exec(QStringLiteral("update operator set hetong_edit_report=0"));
    TfrmRecordList window(archive.dm(), kind("ldht"));
    // No template has been copied yet and the design permission is missing too. Both actions name
    // the missing file, so the file is looked for before the permission.
    window.action("PrintBtn")->trigger();
    window.action("DesignBtn")->trigger();
    const QString missing = QStringLiteral("找不到报表文件“ldht.rmf”，重新安装软件可能会解决问题。");
    EXPECT_EQ(recorder.texts(), (QStringList{missing, missing})) << "even without the design permission";
    EXPECT_EQ(recorder.last().caption, QStringLiteral("报表文件丢失"));
    copyTemplates();
    recorder.clear();
    // Now that the templates exist, the same action gets as far as the permission and is refused
    // there.
    window.action("DesignBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
    recorder.clear();
    QString previewTitle;
    recorder.onNextDialog([&previewTitle](QDialog *preview) {
        previewTitle = preview->objectName();
        preview->reject();
    });
    // Printing needs no design permission: the preview opens for the same operator without any
    // message.
    window.action("PrintBtn")->trigger();
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_FALSE(previewTitle.isEmpty()) << "the preview opened";
}

// Posts and training follow the same windows; only what they do differently is tested here.
TEST_F(RecordTest, PostsAndTrainingDepartFromThePattern)
{
    {
        // This window lives in its own block, so it is gone before the training window takes over
        // the shared list.
        TfrmRecordList posts(archive.dm(), kind("gangwei"));
        EXPECT_EQ(posts.windowTitle(), QStringLiteral("岗位情况管理"));
        EXPECT_EQ(posts.action("ExpiryBtn"), nullptr);
        recorder.onNextDialog([](QDialog *form) {
            // Three attempts in one form: a wrong name, the right name without a kind of post, and
            // then all that is needed. The texts of a refused attempt stay, so each later call
            // sets only what is still missing or wrong.
            fillAndSave(form, {{"IDEdt", "0001"}, {"NameEdt", "别人"}});
            fillAndSave(form, {{"NameEdt", "张三"}});
            fillAndSave(form, {{"GangXinZhiEdt", "技术员"}, {"GangDateEdt", " 2019年 "}});
            form->reject();
        });
        posts.action("AddBtn")->trigger();
        EXPECT_EQ(recorder.texts(), (QStringList{"该编号与姓名不匹配，请检查！", "请填写岗位性质！", "岗位资料录入成功！"}));
        EXPECT_EQ(db().scalar(QStringLiteral("select G_Date from gangwei")).toString(), QStringLiteral("2019年"))
            << "free text, trimmed";
    }
    recorder.clear();
    TfrmRecordList training(archive.dm(), kind("peixun"));
    EXPECT_EQ(training.windowTitle(), QStringLiteral("日常培训信息管理"));
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        // A new training record offers the last 30 days as its period and a cost of 0.
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_StartDate")), today(-30));
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_EndDate")), today());
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_Money")), QStringLiteral("0"));
        // Letters never get in; two decimal points are refused when the field is left.
        auto *money = child<QLineEdit>(form, "Px_MoneyEdt");
        // insert() goes through the field's input check as typing does, whereas setText() would
        // put the letters in regardless.
        money->insert(QStringLiteral("abc")); // typed, pasted or committed by an input method
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_Money")), QStringLiteral("0"));
        money->clear();
        // Each character of 1.2.3 is allowed by itself, so the text gets in. Only leaving the
        // field sees that it is no amount; the text then stays for the operator to correct.
        money->insert(QStringLiteral("1.2.3"));
        EXPECT_FALSE(form->leaveField(money));
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_Money")), QStringLiteral("1.2.3"));
        // The cost is still 1.2.3 at this point, so the save refuses it a second time. Only after
        // 0.1 is set does the first record go through.
        fillAndSave(form, {{"IDEdt", "0001"}, {"NameEdt", "张三"}, {"Px_NameEdt", "安全培训"}});
        setText(form, "Px_MoneyEdt", QStringLiteral("0.1"));
        click(form, "OkBtn");
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_Money")), QStringLiteral("0")) << "back to 0 for the next";
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_StartDate")), today(-30)) << "the dates stay";
        fillAndSave(form, {{"IDEdt", "0002"}, {"NameEdt", "O'Neil"}, {"Px_NameEdt", "消防"}, {"Px_MoneyEdt", "0.2"}});
        // An emptied cost is accepted and stored as 0, which the count below confirms.
        fillAndSave(form, {{"IDEdt", "0002"}, {"NameEdt", "O'Neil"}, {"Px_NameEdt", "急救"}, {"Px_MoneyEdt", ""}});
        form->reject();
    });
    training.action("AddBtn")->trigger();
    // Two refusals, one on leaving the field and one on saving, then one success for each of the
    // three records.
    EXPECT_EQ(recorder.texts(), (QStringList{"输入的不是货币型数据！请检查。", "输入的不是货币型数据！请检查。",
                                             "日常培训资料录入成功！", "日常培训资料录入成功！", "日常培训资料录入成功！"}));
    EXPECT_EQ(recorder.messages()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from peixun where Px_Money=0")).toInt(), 1)
        << "no cost is stored as 0";
    // Column 8 holds the costs 0.1, 0.2 and 0. Its footer shows their sum with two decimals, and
    // the first cell shows 0.1 as 0.10.
    EXPECT_EQ(training.grid()->footerText(8), QStringLiteral("0.30")) << "exact cents: 0.1 + 0.2 + 0";
    EXPECT_EQ(training.grid()->gridModel()->data(training.grid()->gridModel()->index(0, 8)).toString(),
              QStringLiteral("0.10"));

    // Editing a training record leaves the employment date empty: it is not part of the record.
    list().setCurrentRow(0);
    // A record that is edited takes its fields from the list's current row. Name, department and
    // cost come along; the employment date does not and stays empty.
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        EXPECT_TRUE(form->fieldText(QStringLiteral("EmployDate")).isEmpty());
        EXPECT_EQ(form->fieldText(QStringLiteral("Department")), QStringLiteral("技术部"));
        EXPECT_EQ(form->fieldText(QStringLiteral("Px_Money")), QStringLiteral("0.10"));
        d->reject();
    });
    training.action("EditBtn")->trigger();

    // Amount searches compare numbers.
    const struct {
        const char *op;
        QString amount;
        int found;
    } searches[] = {{"<", "0", 0}, {">=", "0.2", 1}, {"=", "0", 1}, {"<=", "0.10", 2}};
    // The costs are 0.1, 0.2 and 0. The first search leaves the list empty and the next still
    // finds its row without a refresh, so a search reads the table and not the rows shown.
    for (const auto &s : searches) {
        SCOPED_TRACE(s.op);
        recorder.onNextDialog([&s](QDialog *d) {
            auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
            criterion->setCurrentIndex(criterion->findText(QStringLiteral("培训费用")));
            EXPECT_TRUE(child<QWidget>(d, "MoneyEdt")->isVisibleTo(d));
            auto *op = child<QComboBox>(d, "TsCmb");
            // The operator has to be one of the box's own entries: findText gives -1 for an
            // unknown one, and then nothing would be chosen.
            op->setCurrentIndex(op->findText(QLatin1String(s.op)));
            setText(d, "MoneyEdt", s.amount);
            click(d, "SearchBtn");
        });
        training.action("FindBtn")->trigger();
        EXPECT_EQ(list().rowCount(), s.found);
    }
}

TEST_F(RecordTest, TheTemplatesPrintEveryListedColumn)
{
    copyTemplates();
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
    // No condition is needed, as this is the only contract. The last renewal and the note are
    // filled in to show that the columns at the far end of the wide table reach the paper as well.
    db().exec(QStringLiteral("update ldht set Start5='2031-01-01', End5='2033-12-31', Cizhi='无'"));
    db().exec(QStringLiteral("insert into gangwei (ID, BID, G_XinZhi, G_Date, G_Shuming, G_Memo) values "
                             "(1, '0001', '技术员', '2019年', '负责测试', '在岗')"));
    db().exec(QStringLiteral("insert into peixun (ID, BID, Px_Name, Px_StartDate, Px_EndDate, Px_Score, Px_Money, "
                             "Px_Memo) values (1, '0002', '安全培训', '2024-01-01', '2024-01-05', '优', 12.5, '外训')"));
    const struct {
        const char *table;
        QStringList expected;
    } cases[] = {
        {"ldht", {"第五次续签", "辞职说明", "2031-01-01", "2033-12-31", "张三", "无"}},
        {"gangwei", {"岗位性质", "从事本岗位时间", "岗位说明", "备注", "负责测试", "在岗"}},
        {"peixun", {"培训名称", "培训费用", "安全培训", "12.50", "外训", "财务部"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // The texts are looked for anywhere in the print. Captions among them show that the column
        // is there, values that it is bound to the right field; 12.5 has to come out as 12.50.
        const QString printed = printedText(c.table);
        for (const QString &e : c.expected)
            EXPECT_TRUE(printed.contains(e)) << e.toStdString() << "\n" << printed.toStdString();
    }
}

TEST_F(RecordTest, ExportWritesTheListAsTheGridShowsIt)
{
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
    addContract(QStringLiteral("0002"), QStringLiteral("2021-06-01"), QStringLiteral("2024-01-01"));
    TfrmRecordList window(archive.dm(), kind("ldht"));
    const QString file = archive.file(QStringLiteral("合同.xlsx"));
    // The first run answers No and the file must not appear. The answer is used up by that
    // question, so the second run queues its own, together with the file name.
    recorder.answerNextQuestion(false);
    window.action("ExportBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确实要导出劳动合同信息到EXCEL文件吗？")});
    EXPECT_FALSE(QFile::exists(file)) << "No writes nothing";
    recorder.answerNextQuestion(true);
    recorder.answerNextFile(file);
    recorder.setNoDesktopPrograms(); // nothing opens the workbook: the operator is told where it is
    window.action("ExportBtn")->trigger();
    EXPECT_EQ(recorder.last().text, QStringLiteral("已导出2行数据到文件：\n") + QDir::toNativeSeparators(file));
    QProcess python;
    // The workbook is read by a separate script, so the check does not lean on the program's own
    // reader. A count of 3 is the header and two contracts.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), file, QStringLiteral("summary")});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString dump = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_TRUE(dump.contains(QStringLiteral("\"count\": 3"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("第五次续签终止时间"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("O'Neil"))) << dump.toStdString();
}

// An impatient hand while an export runs: Esc, 关闭 and a title click on the
// list window reach nothing; the workbook holds the rows as they stood when
// the export began; 取消 in the progress window stops it and removes the partial file.
TEST_F(RecordTest, AnExportTakesNoInputButItsOwnCancel)
{
    {
        // One transaction for all 3000 rows spares a commit for each. It is committed and closed
        // before the window reads the table.
        Transaction adding(db());
        for (int i = 0; i < 3000; ++i)
            addContract(i % 2 ? QStringLiteral("0001") : QStringLiteral("0002"), QStringLiteral("2020-01-01"),
                        QStringLiteral("2023-%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0')) + QStringLiteral("-01"));
        adding.commit();
    }
    TfrmRecordList window(archive.dm(), kind("ldht"));
    activate(&window);
    // The row numbers in their order before the export; compared again afterwards, they show
    // whether the click on a title sorted the list.
    const QStringList before = shown("ID");
    const QString file = archive.file(QStringLiteral("合同.xlsx"));
    recorder.setNoDesktopPrograms();

    // While the progress window stands, the operator presses Esc, closes the list and clicks a title.
    bool progressShown = false;
    // A timer of 0 fires as soon as events are processed, which happens inside the export while
    // its progress window is up. It must be started before the trigger, because the trigger does
    // not return until the export is over.
    QTimer::singleShot(0, &window, [&] {
        auto *progress = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        progressShown = progress && progress->objectName() == QLatin1String(LongTask::kWindowName);
        // Sent as the window system delivers them, so the program's own rules decide where they go.
        QWindow *handle = window.windowHandle();
        // The key goes to the window's handle and not to the widget. Sent to the widget, it would
        // skip the blocking by the modal progress window that this test is about.
        QTest::keyClick(handle, Qt::Key_Escape);
        QWidget *closeButton = nullptr;
        // An action has no place on the screen. The click needs the button a tool bar made for it,
        // so each bar is asked until one has it.
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            if (QWidget *b = bar->widgetForAction(window.action("CloseBtn")))
                closeButton = b;
        }
        ASSERT_NE(closeButton, nullptr);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, closeButton->mapTo(&window, closeButton->rect().center()));
        QHeaderView *header = window.findChild<DataGrid *>()->table()->horizontalHeader();
        // Five pixels inside the third title, far enough from its edge to count as a click on the
        // title and not as a grip for the width.
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                          header->mapTo(&window, QPoint(header->sectionViewportPosition(2) + 5, 5)));
    });
    recorder.answerNextQuestion(true);
    recorder.answerNextFile(file);
    // Question and file name are answered from the queue, the progress window opens, the timer's
    // input arrives, and the export still runs to its end.
    window.action("ExportBtn")->trigger();
    EXPECT_TRUE(progressShown) << "the progress window stood over the list";
    EXPECT_TRUE(window.isVisible()) << "neither Esc nor 关闭 reached the list window";
    // An unchanged order means that the click was swallowed. The message after it counts all 3000
    // rows, so nothing cut the export short either.
    EXPECT_EQ(shown("ID"), before) << "the title click did not sort the list";
    EXPECT_EQ(recorder.last().text, QStringLiteral("已导出3000行数据到文件：\n") + QDir::toNativeSeparators(file));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QH_TESTS_DIR "/support/xlsx_dump.py"), file, QStringLiteral("summary")});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(python.readAllStandardOutput()).contains(QStringLiteral("\"count\": 3001")));

    // 取消: the earlier workbook stays as it was and no partial file is left.
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    // The bytes of the finished workbook are kept, because the cancelled export below is given the
    // same file name and must not alter it.
    const QByteArray earlierBytes = earlier.readAll();
    earlier.close();
    // Esc reaches the progress window itself this time and counts as its 取消. If no modal window is
    // up, nothing is sent and the export would finish, which the comparison of the messages below
    // would show.
    QTimer::singleShot(0, &window, [] {
        if (auto *progress = QApplication::activeModalWidget())
            QTest::keyClick(progress, Qt::Key_Escape);
    });
    recorder.clear();
    recorder.answerNextQuestion(true);
    recorder.answerNextFile(file);
    window.action("ExportBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确实要导出劳动合同信息到EXCEL文件吗？")})
        << "a cancelled export says nothing more";
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), earlierBytes);
    // Hidden files are listed as well, so a partial file cannot escape the check by a name that
    // starts with a dot.
    EXPECT_TRUE(QDir(archive.dir()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window is gone";
}

// A refused text in a date box and a mouse click on 确定: one message, the
// first in the form's order, with the focus where it says.
TEST_F(RecordTest, AClickOnOkAfterARefusedFieldGivesOneMessage)
{
    TfrmRecordList window(archive.dm(), kind("zhengjian"));
    recorder.onNextDialog([](QDialog *d) {
        activate(d);
        // The bad text goes into a field far down the form while the number, the first field to be
        // checked, stays empty. Both are at fault, but only the first may speak.
        auto *review = child<QLineEdit>(d, "ZJFuSheng1DT");
        review->setFocus();
        QApplication::processEvents();
        review->setText(QStringLiteral("明年"));
        auto *ok = child<QPushButton>(d, "OkBtn");
        // A real mouse click moves the focus away from the date field before the button acts. That
        // is the moment when the field's own check could add a second message.
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents(); // a field check left waiting would show now
        QApplication::processEvents();
        // The focus belongs to the empty number, the first fault in the form's order, and not to
        // the date field the operator has just left.
        EXPECT_EQ(d->focusWidget(), d->findChild<QWidget *>(QStringLiteral("IDEdt")));
        d->reject();
    });
    window.action("AddBtn")->trigger();
    EXPECT_EQ(recorder.texts().size(), 1) << recorder.texts().join(QLatin1Char('|')).toStdString();
}

// Each list window's tool bar as its kind draws it ("|" a separator); 导入Excel
// beside 导出Excel takes new records from a workbook.
TEST_F(RecordTest, ToolBarsHaveTheirSeparators)
{
    const struct {
        const char *table;
        const char *bar;
    } cases[] = {
        {"ldht", "新增|修改 删除|查找 刷新 导出Excel 导入Excel 到期提醒|报表打印 报表设计|关闭"},
        {"peixun", "|新增 修改 删除|查找 刷新 导出Excel 导入Excel|报表打印 报表设计|关闭"},
        {"zhengjian", "|新增 修改 删除|查找 刷新 导出Excel 导入Excel 复审提醒|报表打印 报表设计|关闭"},
        {"gangwei", "|新增 修改 删除|查找 刷新 导出Excel 导入Excel|报表打印 报表设计|关闭"},
        {"gongzi", "|新增 修改 删除|查找 刷新 导出Excel 导入Excel|报表打印 报表设计|关闭"},
        {"gongshang", "|新增 修改 删除|查找 刷新 导出Excel 导入Excel|报表打印 报表设计|关闭"},
        {"qingjia", "|请假 修改 删除|销假|查找 刷新 导出Excel 导入Excel 销假提醒|报表打印 报表设计|关闭"},
        {"dfgl", "|新增 修改 删除|查找 刷新 导出Excel 导入Excel|报表打印 报表设计|关闭"},
    };
    for (const auto &c : cases) {
        // A new window for each kind, destroyed at the end of the round, as they all fill the same
        // list.
        TfrmRecordList window(archive.dm(), kind(c.table));
        auto *bar = window.findChild<QToolBar *>();
        ASSERT_NE(bar, nullptr);
        QString drawn;
        for (QAction *action : bar->actions()) {
            // An action hidden for this kind leaves no gap in the expected text; it is treated as
            // if it were not there.
            if (!action->isVisible())
                continue;
            // A space is put only between two captions, not at the start or after a separator.
            // Separator, 新增, 修改, separator gives "|新增 修改|".
            if (action->isSeparator())
                drawn += QLatin1Char('|');
            else
                drawn += (drawn.isEmpty() || drawn.endsWith(QLatin1Char('|')) ? QString() : QStringLiteral(" ")) +
                         action->text();
        }
        EXPECT_EQ(drawn, QString::fromUtf8(c.bar)) << c.table;
    }
}

// 导入Excel in a list window: the kind's template saved, a sheet checked whole
// (a fault named, nothing written), then its records written after the question.
TEST_F(RecordTest, TheListWindowImportsRecordsFromAWorkbookAndSavesItsTemplate)
{
    const RecordKind &contracts = kind("ldht");
    TfrmRecordList window(archive.dm(), contracts);
    QMenu *menu = window.importMenu();
    ASSERT_NE(menu, nullptr);
    // The menu's actions are found by object name, so the test does not depend on their captions.
    // An unknown name would give a null pointer.
    const auto item = [menu](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };
    const QString blank = archive.file(QStringLiteral("合同模板.xlsx"));
    recorder.answerNextFile(blank);
    item("TemplateAction")->trigger();
    EXPECT_TRUE(QFileInfo::exists(blank));
    QStringList header;
    for (const RecordImportHeader &h : recordImportHeaders(contracts))
        header << h.caption;
    QStringList good{QStringLiteral("0001"), QString()};
    QStringList bad{QStringLiteral("0404"), QString()};
    // The first two cells hold number and name. The remaining columns of a contract take dates or
    // free text, so one date fits all of them and the rows grow with the header should a column be
    // added.
    while (good.size() < header.size()) {
        good << QStringLiteral("2024-01-05");
        bad << QStringLiteral("2024-01-05");
    }
    recorder.clear();
    const int before = db().scalar(QStringLiteral("select count(*) from ldht")).toInt();
    // The good row comes first, in row 2, and the bad one after it, in row 3. An unchanged count
    // shows that the good row was not written either.
    recorder.answerNextFile(writeSheet(archive.file(QStringLiteral("坏.xlsx")), {header, good, bad}));
    item("ImportAction")->trigger();
    // The fault is told at once, without the question whether to import, so one message is all
    // there may be.
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().first().contains(QStringLiteral("第3行的编号“0404”不是在职员工的编号"))) << recorder.texts().first().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from ldht")).toInt(), before);

    recorder.clear();
    recorder.answerNextFile(writeSheet(archive.file(QStringLiteral("好.xlsx")), {header, good}));
    recorder.answerNextQuestion(true);
    item("ImportAction")->trigger();
    // The question states the number of records found before anything is written; the second text
    // confirms what was written. The empty name in the row is no obstacle.
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("工作表中共有 1 条劳动合同管理记录，确实要导入吗？"),
                                             QStringLiteral("成功导入 1 条劳动合同管理记录！")}));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from ldht")).toInt(), before + 1);
    EXPECT_EQ(list().rowCount(), before + 1) << "the list shows the new record";
}

// A list printed from its window is headed with the unit's name, as the command line prints it.
TEST_F(RecordTest, APrintedListIsHeadedWithTheUnitsName)
{
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
    // The unit's name is set before the window opens and prints, and no template contains it, so
    // the print can only have it from this setting.
    db().exec(QStringLiteral("update baseset set Title='青禾示范单位'"));
    copyTemplates();
    TfrmRecordList window(archive.dm(), kind("ldht"));
    // The helper runs the print action given to it, takes the print from the preview that opens,
    // and returns its text.
    const QString printed = printedThroughPreview(recorder, archive.file(QStringLiteral("合同.pdf")),
                                                  [&window] { window.action("PrintBtn")->trigger(); }, false);
    EXPECT_TRUE(printed.contains(QStringLiteral("青禾示范单位"))) << printed.left(300).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("劳动合同一览表")));
}

// A record being changed starts at its first field that can change; a search at its criteria list.
TEST_F(RecordTest, FormsStartWhereTheOperatorBegins)
{
    const struct {
        const char *table;
        const char *firstField;
    } cases[] = {
        {"ldht", "StartDateEdt"},   {"peixun", "Px_NameEdt"},   {"gangwei", "GangXinZhiEdt"}, {"zhengjian", "ZJNameEdt"},
        {"gongzi", "Gz1Edt"},       {"gongshang", "ShangDateEdt"}, {"qingjia", "QJDate"},     {"dfgl", "StartDateEdt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // A record with only a number is enough: the edit form needs a row to open on, and the
        // other fields may be empty.
        db().exec(QStringLiteral("insert into %1 (ID, BID) values (1, '0001')").arg(QLatin1String(c.table)));
        TfrmRecordList window(archive.dm(), kind(c.table));
        QString focused;
        recorder.onNextDialog([&focused](QDialog *d) {
            activate(d);
            // The name is read inside the handler, as the form is gone once the trigger returns.
            // Without any focus it stays empty and the comparison fails.
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            d->reject();
        });
        window.action("EditBtn")->trigger();
        EXPECT_EQ(focused, QLatin1String(c.firstField));
        recorder.onNextDialog([&focused](QDialog *d) {
            activate(d);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            d->reject();
        });
        // `focused` is filled again by the second handler, which belongs to the search dialog. The
        // same window thus shows both starting points.
        window.action("FindBtn")->trigger();
        EXPECT_EQ(focused, QStringLiteral("TiaoJianCmb"));
    }
}

// A list opens wide enough for its columns and tall enough for its rows, as
// far as the screen allows; no title is clipped by its sort marker.
TEST_F(RecordTest, ListsOpenAtTheSizeTheirColumnsAndRowsNeed)
{
    {
        Transaction adding(db());
        // Forty rows are more than the sixteen a list makes room for at least, so the contract
        // window has to grow with its rows, while the other lists are tested with few or none.
        for (int i = 0; i < 40; ++i)
            addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
        adding.commit();
    }
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const char *table : {"ldht", "peixun", "gongzi", "personchang", "lzda"}) {
        SCOPED_TRACE(table);
        // The last two names belong to the history kinds, which findRecordKind does not know. The
        // second lookup must succeed then, since its result is dereferenced unchecked.
        const RecordKind &k = findRecordKind(QLatin1String(table)) ? *findRecordKind(QLatin1String(table))
                                                                   : *findHistoryKind(QLatin1String(table));
        TfrmRecordList window(archive.dm(), k);
        // The window is built here and not opened through a menu, so the step that gives it its
        // size has to be called by hand.
        fitModalWindow(&window);
        QHeaderView *header = window.findChild<DataGrid *>()->table()->horizontalHeader();
        int columns = 0;
        for (int c = 0; c < header->count(); ++c) {
            columns += header->sectionSize(c);
            const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
            // The room a title needs is its text, the sort marker and a margin on both sides. A
            // column narrower than that would cut the title once the list is sorted by it.
            const int needed = header->fontMetrics().horizontalAdvance(caption) +
                               header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                               2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            EXPECT_GE(header->sectionSize(c), needed) << caption.toStdString();
        }
        // The window has to hold all its columns, or come close to nine tenths of the screen. With
        // columns of 1500 pixels on a screen 1000 wide, at least min(1500, 900 - 40) = 860 is
        // asked.
        EXPECT_GE(window.width(), qMin(columns, int(screen.width() * 0.9) - 40));
        EXPECT_LE(window.width(), screen.width());
        const int rows = window.findChild<DataGrid *>()->list()->rowCount();
        const int rowHeight = window.findChild<DataGrid *>()->table()->verticalHeader()->defaultSectionSize();
        // A short list still gets room for 16 rows. With 40 rows of 24 pixels on a screen 1000
        // high, min(960, 900 - 120) = 780 is asked; the 120 leaves space for tool bar, titles and
        // footer.
        EXPECT_GE(window.height(), qMin(qMax(rows, 16) * rowHeight, int(screen.height() * 0.9) - 120));
        EXPECT_LE(window.height(), screen.height());
    }
}

// The employee picker under a form opens at the size it sets, not shrunk to its contents.
TEST_F(RecordTest, ThePickerOpensAtItsOwnSize)
{
    TfrmRecordList window(archive.dm(), kind("ldht"));
    QSize pickerSize;
    recorder.onNextDialog([&](QDialog *form) {
        // The inner handler is queued from within the outer one, before the click that opens the
        // picker. Click and picker are over before the form is rejected.
        recorder.onNextDialog([&pickerSize](QDialog *picker) {
            pickerSize = picker->size();
            picker->reject();
        });
        child<QToolButton>(form, "PickBtn")->click();
        form->reject();
    });
    window.action("AddBtn")->trigger();
    // The size is copied while the picker is open. If it were fitted to its contents like the
    // lists, it would not match these fixed numbers.
    EXPECT_EQ(pickerSize, QSize(660, 460));
}

TEST_F(RecordTest, CertificatesHaveReviewDatesThatMayStayEmpty)
{
    TfrmRecordList window(archive.dm(), kind("zhengjian"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("证件信息管理"));
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("证件信息录入"));
        auto *review = child<QLineEdit>(form, "ZJFuSheng1DT");
        EXPECT_TRUE(review->text().isEmpty());
        EXPECT_EQ(review->placeholderText(), QStringLiteral("未填写")) << "an empty review says so";
        // Number and name alone are refused for want of a certificate name. They stay in the form,
        // so the next call adds only the rest.
        fillAndSave(form, {{"IDEdt", "0001"}, {"NameEdt", "张三"}});
        fillAndSave(form, {{"ZJNameEdt", "电工证"}, {"ZJYouXiaoDateEdt", "六年"}, {"ZJFuSheng2DT", today()}});
        EXPECT_TRUE(form->fieldText(QStringLiteral("Z_Fu2")).isEmpty()) << "emptied for the next";
        // The second certificate has its first review today, the earlier one its second review.
        // The reminder menu below tells them apart by that.
        fillAndSave(form, {{"IDEdt", "0002"}, {"NameEdt", "O'Neil"}, {"ZJNameEdt", "焊工证"}, {"ZJFuSheng1DT", today()}});
        form->reject();
    });
    window.action("AddBtn")->trigger();
    EXPECT_EQ(recorder.texts(), (QStringList{"请填写证件名称！", "证件信息资料录入成功！", "证件信息资料录入成功！"}));
    const ResultSet rows = db().query(QStringLiteral("select Z_Limit, Z_Fu1, Z_Fu2, Z_Fu3 from zhengjian order by ID"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, QStringLiteral("Z_Limit")), QStringLiteral("六年"));
    // A review that was not filled in comes back as an empty text. Today's date, which a date box
    // might otherwise offer, must not get in.
    EXPECT_EQ(rows.text(0, QStringLiteral("Z_Fu1")), QString()) << "an empty review is stored empty";
    EXPECT_EQ(rows.text(0, QStringLiteral("Z_Fu2")), today());
    EXPECT_EQ(rows.text(1, QStringLiteral("Z_Fu3")), QString());

    // The review menu with alerzhen = 0: exactly today's reviews, of current employees.
    db().exec(QStringLiteral("update baseset set alerzhen=0"));
    // Written directly, because the form would refuse the number of someone who has left. Its
    // review falls on today, so only the employee's state can keep it out of the reminder.
    db().exec(QStringLiteral("insert into zhengjian (ID, BID, Z_Name, Z_Fu1) values (3, '0003', '离职者的证', ?)"),
              {today()});
    recorder.clear();
    QMenu *menu = window.expiryMenu();
    // One item for each of the four reviews; the next lines reach them by position.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(window.action("ExpiryBtn")->text(), QStringLiteral("复审提醒"));
    // The first item looks at first reviews only. 电工证 has its second review today and the
    // certificate of 0003 belongs to a former employee, so 焊工证 remains.
    menu->actions()[0]->trigger();
    EXPECT_EQ(shown("Z_Name"), QStringList{QStringLiteral("焊工证")});
    menu->actions()[2]->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("没有即将到期的要第三次复审证件！")});
}

TEST_F(RecordTest, SalaryAmountsDefaultToZeroAndStayExact)
{
    TfrmRecordList window(archive.dm(), kind("gongzi"));
    // Column 4 is January, so column 10 is July. The caption is expected exactly as the list gives
    // it.
    EXPECT_EQ(window.grid()->gridModel()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("7份工资"));
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        activate(form);
        for (int m = 1; m <= 12; ++m)
            EXPECT_EQ(form->fieldText(QStringLiteral("Gz%1").arg(m)), QStringLiteral("0"));
        // A former employee's number fills the form but cannot be saved.
        setText(form, "IDEdt", QStringLiteral("0003"));
        // Leaving the number looks up former employees as well, so name and department appear. The
        // refusal comes only with the save, and this is the first of the four messages below.
        form->leaveField(form->field(QStringLiteral("BID")));
        EXPECT_EQ(form->fieldText(QStringLiteral("Name")), QStringLiteral("王五"));
        EXPECT_EQ(form->fieldText(QStringLiteral("Department")), QStringLiteral("销售部"));
        click(form, "OkBtn");
        // An emptied box becomes 0 when left; a click selects the amount so that typing replaces it.
        auto *january = child<QLineEdit>(form, "Gz1Edt");
        january->clear();
        // An empty amount is no fault: the field accepts being left and puts 0 in its place.
        EXPECT_TRUE(form->leaveField(january));
        EXPECT_EQ(january->text(), QStringLiteral("0"));
        QTest::mouseClick(january, Qt::LeftButton);
        // Pending events are run before the selection is read, so a selection made just after the
        // click is seen too.
        QApplication::processEvents();
        EXPECT_EQ(january->selectedText(), QStringLiteral("0"));
        auto *july = child<QLineEdit>(form, "Gz7Edt");
        july->clear();
        july->insert(QStringLiteral("88.8.8"));
        EXPECT_FALSE(form->leaveField(july)) << "two decimal points";
        // July still holds 88.8.8 from before, so this save is refused although all that is set
        // here is right. The bad text stays, and one corrected field is enough for the next
        // attempt.
        fillAndSave(form, {{"IDEdt", "0001"}, {"NameEdt", "张三"}, {"Gz1Edt", "5000.1"}, {"Gz2Edt", "0.2"}});
        EXPECT_EQ(form->fieldText(QStringLiteral("Gz7")), QStringLiteral("88.8.8")) << "refused on saving too";
        setText(form, "Gz7Edt", QStringLiteral("6000"));
        click(form, "OkBtn");
        EXPECT_EQ(form->fieldText(QStringLiteral("Gz1")), QStringLiteral("0")) << "back to 0 for the next";
        form->reject();
    });
    window.action("AddBtn")->trigger();
    // In order: the former employee on saving, July on leaving the field, July again on saving,
    // and then the success.
    EXPECT_EQ(recorder.texts(), (QStringList{"编号与姓名不匹配，请检查！", "输入的不是货币型数据！请检查。",
                                             "输入的不是货币型数据！请检查。", "工资收入记录录入成功！"}));
    const ResultSet row = db().query(QStringLiteral("select * from gongzi"));
    ASSERT_EQ(row.rowCount(), 1);
    // Amounts are compared in whole cents, so no rounding of fractions can blur the result: 5000.1
    // is 500010 and 0.2 is 20.
    EXPECT_EQ(values::storedCents(row.value(0, QStringLiteral("Gz1"))), 500010);
    EXPECT_EQ(values::storedCents(row.value(0, QStringLiteral("Gz2"))), 20);
    EXPECT_EQ(values::storedCents(row.value(0, QStringLiteral("Gz7"))), 600000);
    EXPECT_EQ(values::storedCents(row.value(0, QStringLiteral("Gz12"))), 0) << "untouched months store 0";
    // What the grid shows is formatted with two decimals, whatever the operator typed: 5000.1
    // appears as 5000.10.
    EXPECT_EQ(window.grid()->gridModel()->data(window.grid()->gridModel()->index(0, 4)).toString(),
              QStringLiteral("5000.10"));
    EXPECT_TRUE(window.grid()->footerText(4).isEmpty()) << "amounts have no footer";
    EXPECT_EQ(window.grid()->footerText(1), QStringLiteral("1"));
}

TEST_F(RecordTest, InjuriesCheckTheirDatesAndKeepTheRestPeriodAsText)
{
    TfrmRecordList window(archive.dm(), kind("gongshang"));
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("工伤情况录入"));
        // The date of the injury is required and missing, which gives the first message. Number
        // and name remain for the save further down.
        fillAndSave(form, {{"IDEdt", "0001"}, {"NameEdt", "张三"}});
        setText(form, "SGDateEdt", QStringLiteral("明天"));
        // The return date may be empty but not wrong: 明天 is refused here, and the save below
        // succeeds with the box emptied.
        EXPECT_FALSE(form->leaveField(form->field(QStringLiteral("SG_Date"))));
        fillAndSave(form, {{"ShangDateEdt", "2008/8/8"}, {"SGDateEdt", ""}, {"XiuYangDateEdt", "30天"}});
        form->reject();
    });
    window.action("AddBtn")->trigger();
    EXPECT_EQ(recorder.texts(), (QStringList{"请填写工伤受伤时间！", "请输入正确的日期格式！如：2008-08-08",
                                             "工伤情况资料录入成功！"}));
    // In SQLite a null in a chain of || makes the whole result null. The expected text with
    // nothing between the two bars therefore also shows that the missing return date is stored as
    // an empty text. The rest period is kept as typed.
    EXPECT_EQ(db().scalar(QStringLiteral("select Shang_Date || '|' || SG_Date || '|' || Xiuyang_Date from gongshang"))
                  .toString(),
              QStringLiteral("2008-08-08||30天"));
    // Date criteria: an injury without a return date is never in a return range.
    recorder.onNextDialog([](QDialog *d) {
        auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
        criterion->setCurrentIndex(criterion->findText(QStringLiteral("上岗时间")));
        // The range covers any date that could have been entered, so the record can be missing
        // only because it has no return date.
        child<QDateEdit>(d, "DTP1")->setDate(QDate(1900, 1, 1));
        child<QDateEdit>(d, "DTP2")->setDate(QDate(2100, 1, 1));
        click(d, "SearchBtn");
    });
    window.action("FindBtn")->trigger();
    EXPECT_EQ(list().rowCount(), 0);
    recorder.onNextDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("查询系统"));
        auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
        criterion->setCurrentIndex(criterion->findText(QStringLiteral("休养时间")));
        // Neither fuzzy nor exact is chosen here, so the dialog's initial setting applies: 30 has
        // to find the text 30天.
        setText(d, "SearchStrEdt", QStringLiteral("30"));
        click(d, "SearchBtn");
    });
    window.action("FindBtn")->trigger();
    EXPECT_EQ(list().rowCount(), 1);
}

TEST_F(RecordTest, TheSecondGroupOfTemplatesPrintsEveryListedColumn)
{
    copyTemplates();
    for (const char *name : {"zhengjian.rmf", "gongzi.rmf", "gongshang.rmf"})
        QFile::copy(QStringLiteral(QH_APP_DIR "/report/") + QLatin1String(name),
                    archive.file(QStringLiteral("report/") + QLatin1String(name)));
    // Only some of the reviews are filled in, the third and the fourth, so their dates in the
    // print can come from no other column.
    db().exec(QStringLiteral("insert into zhengjian (ID, BID, Z_Name, Z_ID, Z_Limit, Z_Fa, Z_Fu3, Z_Fu4, Z_GL) values "
                             "(1, '0001', '电工证', 'DG-01', '六年', '安监局', '2027-03-03', '2029-04-04', '按时')"));
    db().exec(QStringLiteral("insert into gongzi (ID, BID, Gz1, Gz7, Gz12) values (1, '0002', 5000.1, 6000, 7000.25)"));
    db().exec(QStringLiteral("insert into gongshang (ID, BID, Shang_Date, Shang_Degree, Xiuyang_Date, Hui_Degree, "
                             "SG_Date) values (1, '0001', '2025-05-05', '轻伤', '30天', '痊愈', '2025-06-06')"));
    const struct {
        const char *table;
        QStringList expected;
    } cases[] = {
        {"zhengjian", {"第四次复审", "2027-03-03", "2029-04-04", "安监局", "按时"}},
        {"gongzi", {"12月", "5000.10", "6000.00", "7000.25", "O'Neil", "财务部"}},
        {"gongshang", {"上岗时间", "2025-06-06", "30天", "痊愈", "技术部"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // These three lists are too wide for an upright page, so their templates must be set to
        // landscape.
        EXPECT_EQ(printedOrientation(c.table), QPageLayout::Landscape);
        const QString printed = printedText(c.table);
        for (const QString &e : c.expected)
            EXPECT_TRUE(printed.contains(e)) << e.toStdString() << "\n" << printed.toStdString();
    }
}

TEST_F(RecordTest, LeaveIsTakenAndReturnedOnce)
{
    db().exec(QStringLiteral("update baseset set alerjia=3"));
    TfrmRecordList window(archive.dm(), kind("qingjia"));
    EXPECT_EQ(window.action("AddBtn")->text(), QStringLiteral("请假"));
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        EXPECT_FALSE(form->field(QStringLiteral("Zt"))->isEnabled()) << "a new leave is open";
        EXPECT_FALSE(form->field(QStringLiteral("Xjrq"))->isEnabled());
        // Setting the first day while the days are still 0; the end date is worked out again once
        // the days are entered.
        child<QDateEdit>(form, "QJDate")->setDate(QDate(2008, 8, 8));
        setText(form, "IDEdt", QStringLiteral("0001"));
        form->leaveField(form->field(QStringLiteral("BID")));
        click(form, "OkBtn"); // no reason
        setText(form, "QjyuanyinEdt", QStringLiteral("探亲"));
        click(form, "OkBtn"); // 0 days
        auto *days = child<QLineEdit>(form, "QjtsEdt");
        days->clear();
        days->insert(QStringLiteral("-")); // the minus sign never gets in
        // The separator is added when the field is left. The box then shows 1,234, while fieldText
        // gives 1234, the form without it that can be stored.
        days->insert(QStringLiteral("1234"));
        form->leaveField(days);
        EXPECT_EQ(days->text(), QStringLiteral("1,234")) << "whole days with thousands separators";
        EXPECT_EQ(form->fieldText(QStringLiteral("Qjts")), QStringLiteral("1234"));
        days->clear();
        days->insert(QStringLiteral("3"));
        EXPECT_EQ(days->text(), QStringLiteral("3"));
        // The end date is the first day plus the days: 8 August and 3 days give the 11th. Moving
        // the first day to the 9th gives the 12th. No field has to be left for this.
        EXPECT_EQ(form->fieldText(QStringLiteral("Xjrq")), QStringLiteral("2008-08-11")) << "follows the days";
        child<QDateEdit>(form, "QJDate")->setDate(QDate(2008, 8, 9));
        EXPECT_EQ(form->fieldText(QStringLiteral("Xjrq")), QStringLiteral("2008-08-12")) << "and the first day";
        child<QDateEdit>(form, "QJDate")->setDate(QDate(2008, 8, 8));
        click(form, "OkBtn");
        // A second leave, ending within the reminder's days.
        child<QDateEdit>(form, "QJDate")->setDate(QDate::currentDate());
        // Two days from today end within the three days of the reminder, while the leave of 2008
        // lies long in the past.
        fillAndSave(form, {{"IDEdt", "0002"}, {"NameEdt", "O'Neil"}, {"QjyuanyinEdt", "病假"}, {"QjtsEdt", "2"}});
        form->reject();
    });
    window.action("AddBtn")->trigger();
    EXPECT_EQ(recorder.texts(), (QStringList{"请填写请假原因！", "请假天数不能为：0！", "请假信息资料录入成功！",
                                             "请假信息资料录入成功！"}));
    EXPECT_EQ(recorder.messages().first().caption, QStringLiteral("提示")) << "a missing reason is a hint, as the form says";
    // The end date was never typed, and the state comes from the form although both fields are
    // locked for the operator.
    EXPECT_EQ(db().scalar(QStringLiteral("select Qjts || '|' || Xjrq || '|' || Zt from qingjia where BID='0001'"))
                  .toString(),
              QStringLiteral("3|2008-08-11|未销假"));

    // The reminder: open leaves of current employees ending within alerjia days.
    window.action("ExpiryBtn")->trigger();
    // Only the second leave ends between today and three days ahead. The first is open too, but
    // its end is over, so it is not listed.
    EXPECT_EQ(shown("BID"), QStringList{QStringLiteral("0002")});
    window.action("RefreshBtn")->trigger();

    // Return the first leave after 5 days; the state guard follows the current row after a sort.
    list().setCurrentRow(list().text(0, QStringLiteral("BID")) == QLatin1String("0001") ? 0 : 1);
    recorder.clear();
    recorder.onNextDialog([](QDialog *d) {
        auto *form = static_cast<TfrmRecordEntry *>(d);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("销假"));
        // When a leave is returned, the first day is fixed and the days may still change. Five
        // days from 8 August move the end to the 13th.
        EXPECT_FALSE(form->field(QStringLiteral("Qjrq"))->isEnabled());
        EXPECT_TRUE(form->field(QStringLiteral("Qjts"))->isEnabled());
        setText(form, "QjtsEdt", QStringLiteral("5"));
        EXPECT_EQ(form->fieldText(QStringLiteral("Xjrq")), QStringLiteral("2008-08-13"));
        click(form, "OkBtn");
    });
    window.action("ReturnBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    // The return writes the days, the new end and the state in one step. The reason is read along
    // with them to show that the other columns are not cleared.
    EXPECT_EQ(db().scalar(QStringLiteral("select Qjts || '|' || Xjrq || '|' || Zt || '|' || Yuanyin from qingjia "
                                         "where BID='0001'"))
                  .toString(),
              QStringLiteral("5|2008-08-13|已销假|探亲"))
        << "the reason is kept";
    // A returned leave cannot be returned again, so the action is switched off as soon as the form
    // has been saved.
    EXPECT_FALSE(window.action("ReturnBtn")->isEnabled());
    window.grid()->clickTitle(0); // sort by state: the current row moves with its leave
    EXPECT_FALSE(window.action("ReturnBtn")->isEnabled());
    recorder.clear();
    window.returnLeave(); // the command itself refuses too, whatever reached it
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("这条请假记录已经销假，不能再次销假！")});
    // The sort may have moved the rows, so the open leave is looked up by its number before it is
    // made current.
    for (int r = 0; r < list().rowCount(); ++r) {
        if (list().text(r, QStringLiteral("BID")) == QLatin1String("0002"))
            list().setCurrentRow(r);
    }
    EXPECT_TRUE(window.action("ReturnBtn")->isEnabled()) << "an open leave may be returned";

    // Searches by days and by state.
    const struct {
        const char *criterion, *op;
        QString number, state;
        QStringList found;
    } searches[] = {{"请假天数", ">=", "3", {}, {"0001"}}, {"请假天数", "<", "3", {}, {"0002"}},
                    {"是否销假", "=", {}, "已销假", {"0001"}}};
    // The leave of 0001 now counts 5 days and that of 0002 counts 2, so a limit of 3 separates
    // them. The list is not refreshed in between; each search looks at all the records.
    for (const auto &s : searches) {
        recorder.onNextDialog([&s](QDialog *d) {
            auto *criterion = child<QComboBox>(d, "TiaoJianCmb");
            criterion->setCurrentIndex(criterion->findText(QString::fromUtf8(s.criterion)));
            child<QComboBox>(d, "TsCmb")->setCurrentText(QLatin1String(s.op));
            setText(d, "QjtsEdt", s.number);
            if (!s.state.isEmpty())
                child<QComboBox>(d, "IsXiaoJiaCmb")->setCurrentText(s.state);
            click(d, "SearchBtn");
        });
        window.action("FindBtn")->trigger();
        EXPECT_EQ(shown("BID"), s.found) << s.criterion;
    }
}

TEST_F(RecordTest, PartyDuesKeepTheEmployeesPaymentChainTrue)
{
    TfrmRecordList window(archive.dm(), kind("dfgl"));
    // The employee's last payment date and number of payments as one text. Both are guarded
    // against null, since a null on either side of || would make the whole text null. "|0" would
    // mean that nothing has been paid yet.
    const auto chain = [this] {
        return db().scalar(QStringLiteral("select ifnull(df_scjfsj,'') || '|' || ifnull(df_ljjfcs,0) from baseinfo "
                                          "where BID='0001' and sflz=0"))
            .toString();
    };
    // Opens a fresh form for one payment and checks what it offers before saving. The inner
    // handler may use `start` and `expectedOffer` by reference, because it runs before the
    // trigger, and so before this call, returns.
    const auto pay = [&](const QString &start, const QString &expectedOffer) {
        recorder.onNextDialog([&](QDialog *d) {
            auto *form = static_cast<TfrmRecordEntry *>(d);
            setText(form, "IDEdt", QStringLiteral("0001"));
            // Leaving the number brings in the name and the last payment. Without this step the
            // offer would be empty and the save would lack its name.
            form->leaveField(form->field(QStringLiteral("BID")));
            EXPECT_EQ(form->fieldText(QStringLiteral("Pre_Jfsj")) + QLatin1Char('|') +
                          form->fieldText(QStringLiteral("Ljjfcs")),
                      expectedOffer)
                << "the form offers the last payment";
            fillAndSave(form, {{"StartDateEdt", start}, {"EndDateEdt", start}, {"JfjeEdt", "12.5"}});
            form->reject();
        });
        window.action("AddBtn")->trigger();
    };
    // Payments are entered as January, February, then the December before. The offers go from
    // nothing paid, to January with 1, to February with 2.
    pay(QStringLiteral("2008-01-01"), QStringLiteral("|0"));
    EXPECT_EQ(chain(), QStringLiteral("2008-01-01|1"));
    // The employee's record changes through the write path: its history says so.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from changelog where tbl='baseinfo' and BID='0001' "
                                         "and command like '党费%' and new_value='2008-01-01'"))
                  .toInt(),
              1);
    pay(QStringLiteral("2008-02-01"), QStringLiteral("2008-01-01|1"));
    EXPECT_EQ(chain(), QStringLiteral("2008-02-01|2"));
    // An older payment entered late does not move the record backwards.
    pay(QStringLiteral("2007-12-01"), QStringLiteral("2008-02-01|2"));
    // Three payments are stored now, but the record stays at February with 2: the late entry moves
    // neither the date nor the number.
    EXPECT_EQ(chain(), QStringLiteral("2008-02-01|2"));
    // All three payments of 12.5 are in the list, the late one included, which makes 37.50.
    EXPECT_EQ(window.grid()->footerText(6), QStringLiteral("37.50"));

    // Deleting the latest payment gives the next one the right offer.
    for (int r = 0; r < list().rowCount(); ++r) {
        if (list().text(r, QStringLiteral("JF_StartDate")) == QLatin1String("2008-02-01"))
            list().setCurrentRow(r);
    }
    recorder.clear();
    recorder.answerNextQuestion(true);
    window.action("DelBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("确实要删除〖张三〗的本条党费缴费记录吗？")});
    // With the February payment gone, the record returns to what the January payment had set, date
    // and number alike. The older payment from December does not count towards it.
    EXPECT_EQ(chain(), QStringLiteral("2008-01-01|1"));

    // A failing update of the employee's record takes the payment with it.
    db().exec(QStringLiteral("create trigger refuse_dues before update of df_scjfsj on baseinfo "
                             "begin select raise(abort, 'refused by test'); end"));
    // From here on a trigger in the database rejects any update of the last payment date, so
    // saving a payment fails in its second part, after the payment itself.
    recorder.clear();
    recorder.onNextDialog([](QDialog *d) {
        fillAndSave(d, {{"IDEdt", "0001"}, {"NameEdt", "张三"}, {"StartDateEdt", "2009-01-01"},
                        {"EndDateEdt", "2009-12-31"}, {"JfjeEdt", "20"}});
        EXPECT_EQ(child<QLineEdit>(d, "IDEdt")->text(), QStringLiteral("0001")) << "the form keeps its texts";
        d->reject();
    });
    window.action("AddBtn")->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("refused by test")});
    // The two payments from before are all there is: the new one was inserted in the same
    // transaction as the failed update and went back with it.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dfgl")).toInt(), 2);
    EXPECT_EQ(list().rowCount(), 2) << "no phantom row";
    // The trigger has to go before the dues are used any further, or each later change of the
    // employee's payment date would fail as well.
    db().exec(QStringLiteral("drop trigger refuse_dues"));

    // No rows: the kind's own messages, and the export without a question.
    db().exec(QStringLiteral("delete from dfgl"));
    window.action("RefreshBtn")->trigger();
    recorder.clear();
    // With no rows the export stops at its message, so neither an answer nor a file name is
    // queued.
    window.action("ExportBtn")->trigger();
    window.action("PrintBtn")->trigger();
    EXPECT_EQ(recorder.texts(),
              (QStringList{"表格内没有要导出到EXCEL的党费缴费数据！", "表格内没有要打印的党费缴费数据！"}));
}

TEST_F(RecordTest, LeaveAndDuesTemplatesPrintEveryListedColumn)
{
    QDir().mkpath(archive.file(QStringLiteral("report")));
    // The dues template is not named after its table dfgl. printedText takes the file name from
    // the kind, so the copy has to carry the kind's name for it.
    for (const char *name : {"qingjia.rmf", "dangfei.rmf"})
        QFile::copy(QStringLiteral(QH_APP_DIR "/report/") + QLatin1String(name),
                    archive.file(QStringLiteral("report/") + QLatin1String(name)));
    db().exec(QStringLiteral("insert into qingjia (ID, BID, Qjrq, Qjts, Yuanyin, Pizhunren, Xjrq, Zt) values "
                             "(1, '0001', '2008-08-08', 3, '探亲', '李经理', '2008-08-11', '未销假')"));
    db().exec(QStringLiteral("insert into dfgl (ID, BID, JF_StartDate, JF_EndDate, JF_Money, Pre_Jfsj, Ljjfcs, Bz) "
                             "values (1, '0002', '2008-01-01', '2008-12-31', 120, '2007-01-01', 3, '年缴')"));
    const struct {
        const char *table;
        QStringList expected;
    } cases[] = {{"qingjia", {"是否销假", "未销假", "探亲", "李经理", "2008-08-11", "技术部"}},
                 {"dfgl", {"累计缴费次数", "120.00", "2007-01-01", "年缴", "O'Neil"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // The rows were written directly with one record per table, so the values can come only
        // from them. Names and departments are joined in from the employee with that number.
        const QString printed = printedText(c.table);
        for (const QString &e : c.expected)
            EXPECT_TRUE(printed.contains(e)) << e.toStdString() << "\n" << printed.toStdString();
    }
}

TEST(RecordRules, AReturnChecksOnlyTheDays)
{
    const RecordKind &leave = *findRecordKind(QStringLiteral("qingjia"));
    const struct {
        const char *days;
        const char *refusal; // empty: accepted
        const char *stored;
    } cases[] = {
        {"3", "", "3"},
        {" 007 ", "", "7"},
        {"", "请假天数不能为：0！", ""},
        {"0", "请假天数不能为：0！", ""},
        {"三天", "请输入整数！", ""},
    };
    for (const auto &c : cases) {
        // The other fields may hold anything: a return does not look at them.
        RecordEntry entry{QString(), QString(), {{QStringLiteral("Qjts"), QString::fromUtf8(c.days)},
                                                 {QStringLiteral("Qjrq"), QStringLiteral("不是日期")}}};
        // The check also works on the entry it is given: accepted days are written back in their
        // plain form, so " 007 " becomes 7. The returned optional is empty when nothing is
        // refused.
        const auto refusal = checkReturnEntry(leave, entry);
        // The first character decides: an empty refusal text stands for an accepted entry. The
        // stored value is compared only for those.
        if (*c.refusal) {
            ASSERT_TRUE(refusal.has_value()) << c.days;
            EXPECT_EQ(refusal->text, QString::fromUtf8(c.refusal)) << c.days;
            // The column named here is where a form would put the focus, so it has to be the days
            // and not the date, though the date is wrong as well.
            EXPECT_EQ(refusal->focusColumn, QStringLiteral("Qjts"));
        } else {
            EXPECT_FALSE(refusal.has_value()) << c.days;
            EXPECT_EQ(entry.values.value(QStringLiteral("Qjts")), QString::fromUtf8(c.stored));
        }
    }
}

TEST(RecordRules, EveryValueThePickerGivesHasAFieldInItsForm)
{
    ListModel none; // no row: the values are empty, the columns are what counts
    // These two kinds are not among recordKinds() but use the picker too, so they are added by
    // hand.
    QList<const RecordKind *> kinds{&addressBook(), &dailyNotes()};
    for (const RecordKind &kind : recordKinds())
        kinds << &kind;
    int callers = 0;
    for (const RecordKind *kind : std::as_const(kinds)) {
        // The number is in neither of the kind's two field lists, yet each form has it. Without
        // this start a picked number would be reported as having no field.
        QStringList formColumns{QStringLiteral("BID")};
        for (const RecordField &f : kind->fields)
            formColumns << QLatin1String(f.column);
        for (const EmployeeField &f : kind->employeeFields)
            formColumns << QLatin1String(f.column);
        const PickedFields picked = pickedFieldsFor(kind->pickerCaller, none, 0);
        // A kind without a picker must get nothing from it, and a kind with one must get
        // something; either way round would be a gap between form and picker.
        EXPECT_EQ(picked.isEmpty(), kind->pickerCaller == PickerCaller::None) << kind->table;
        callers += !picked.isEmpty();
        for (const auto &[column, value] : picked)
            EXPECT_TRUE(formColumns.contains(column)) << kind->table << ": " << column.toStdString();
    }
    // The exact number keeps the loop from passing with nothing checked. A new kind that uses the
    // picker has to raise it.
    EXPECT_EQ(callers, 9);
}

// A long list: the window opens on its first screen of rows, the footer waits
// for the last one, and an export started meanwhile writes every row.
TEST_F(RecordTest, ALongListOpensOnItsFirstScreenAndItsExportHoldsEveryRow)
{
    // Two screens and 20 rows more, so that the list is surely still filling when the window has
    // opened and its last part is not a full screen.
    const int contracts = 2 * ListModel::kFirstScreenRows + 20;
    // The recursive query counts i from 1 up to the bound number and writes a contract for each,
    // all in a single statement.
    db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate) with recursive n(i) as (select 1 union "
                             "all select i + 1 from n where i < ?) select i, '0001', '2020-01-01', '2023-01-01' from n"),
              {contracts});
    TfrmRecordList window(archive.dm(), kind("ldht"));
    ASSERT_TRUE(list().isFilling());
    // The remaining rows arrive later through the event loop. No events are processed between
    // opening the window and this line, so the count is still exact.
    EXPECT_EQ(list().rowCount(), ListModel::kFirstScreenRows);
    auto *grid = window.findChild<DataGrid *>();
    const int countColumn = 1; // 姓名 holds the count
    // The true number is not known while rows are missing, so the footer shows a mark in its
    // place.
    EXPECT_EQ(grid->footerText(countColumn), QStringLiteral("…"));

    const QString file = archive.file(QStringLiteral("合同.xlsx"));
    recorder.answerNextQuestion(true);
    recorder.answerNextFile(file);
    recorder.setNoDesktopPrograms();
    // The export has to bring in the remaining rows before it writes, and both the message and the
    // footer must then name the full number.
    window.action("ExportBtn")->trigger();
    EXPECT_EQ(recorder.last().text,
              QStringLiteral("已导出%1行数据到文件：\n").arg(contracts) + QDir::toNativeSeparators(file));
    EXPECT_FALSE(list().isFilling());
    EXPECT_EQ(grid->footerText(countColumn), QString::number(contracts));
}

// A change writes the fields the operator changed onto the record as shown:
// another program's change of another field stays, the same field is refused
// naming it, with the input kept.
TEST_F(RecordTest, AChangeKeepsWhatAnotherProgramWroteAndRefusesTheSameFieldChangedMeanwhile)
{
    addContract(QStringLiteral("0001"), QStringLiteral("2020-01-01"), QStringLiteral("2023-01-01"));
    TfrmRecordList window(archive.dm(), kind("ldht"));
    list().setCurrentRow(0);
    // A second connection to the same archive file plays the other program. Its writes pass by the
    // window, whose list goes on showing the old values.
    auto other = Database::open(archive.file(QStringLiteral("persondata.mdb")), TempArchive::key());
    recorder.onNextDialog([&](QDialog *d) {
        // The form has already taken its values from the list when this write comes, so the form
        // does not know the new note. Saving must write only the end date, the field that was
        // changed here.
        other->exec(QStringLiteral("update ldht set Cizhi='另一位操作员写的' where BID='0001'"));
        fillAndSave(d, {{"EndDateEdt", "2026-12-31"}});
    });
    window.action("EditBtn")->trigger();
    EXPECT_EQ(recorder.last().text, QStringLiteral("该人员的劳动合同信息修改成功！"));
    EXPECT_EQ(db().scalar(QStringLiteral("select EndDate || '|' || Cizhi from ldht where BID='0001'")).toString(),
              QStringLiteral("2026-12-31|另一位操作员写的"));

    recorder.clear();
    // The list is read again so that the second form starts from the stored values. Otherwise the
    // earlier change of the note would play into this case.
    window.action("RefreshBtn")->trigger();
    list().setCurrentRow(0);
    QString kept;
    recorder.onNextDialog([&](QDialog *d) {
        // Now both sides change the end date. The stored 2027-06-30 is no longer the 2026-12-31
        // the form started from, so the save has to be refused and not overwrite it.
        other->exec(QStringLiteral("update ldht set EndDate='2027-06-30' where BID='0001'"));
        fillAndSave(d, {{"EndDateEdt", "2028-01-01"}});
        // The text is read after the refused save and inside the handler, while the form still
        // exists.
        kept = static_cast<TfrmRecordEntry *>(d)->fieldText(QStringLiteral("EndDate"));
    });
    window.action("EditBtn")->trigger();
    // One message only: the refusal, and no report of success after it.
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().caption, QStringLiteral("记录已被改动"));
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("在打开之后已被其他操作员或程序改动"))) << recorder.last().text.toStdString();
    EXPECT_EQ(kept, QStringLiteral("2028-01-01")) << "the operator's input stays in the form";
    EXPECT_EQ(db().scalar(QStringLiteral("select EndDate from ldht where BID='0001'")).toString(), QStringLiteral("2027-06-30"));
}
