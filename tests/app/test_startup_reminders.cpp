/*
 * Checks which reminders and birthdays are found for a given day and how the windows show them.
 * The tests write people, contracts, certificates and leave rows into a temporary archive, set the
 * switches and day limits in the base settings, and then call either the counting functions
 * directly or the windows built on them. Counting is mostly tested against fixed dates, while
 * tests that go through the main window store dates relative to the current day. The last test
 * repeats the work on a second connection in another thread and under a lock.
 */
#include "support/DocumentFiles.h"
#include "support/TempArchive.h"

#include "app/StartupReminders.h"
#include "app/TfrmBirthday.h"
#include "app/NavigationTree.h"
#include "app/TfrmMain.h"
#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "documents/DocumentRules.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <future>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// Gives a test six current employees, B1 to B6, with birthdays around the year's end and the end
// of February, plus two people who must not be counted: a former employee and one without a birth
// date. The expected counts in the tests below rest on this set, so a new birth date here changes
// them.
class BirthdayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *births[] = {"1990-01-01", "1985-02-28", "1992-02-29", "1980-03-01", "1970-06-15", "1999-12-31"};
        int n = 0;
        for (const char *birth : births) {
            const qint64 id = archive.addPerson(QStringLiteral("B%1").arg(++n), QString::fromLatin1(birth));
            // The birth date serves as the person's name in addPerson; the BirthDate column is
            // filled by this update.
            archive.db().exec(QStringLiteral("update baseinfo set BirthDate=? where id=?"), {QString::fromLatin1(birth), id});
        }
        // The third argument makes this a former employee. The birthday is 15 June like B5's, so a
        // count that wrongly took former employees in would give 2 instead of 1 for that day.
        const qint64 former = archive.addPerson(QStringLiteral("F1"), QStringLiteral("前任"), 1);
        archive.db().exec(QStringLiteral("update baseinfo set BirthDate='1990-06-15' where id=?"), {former});
        archive.addPerson(QStringLiteral("N1"), QStringLiteral("没有生日")); // no birth date
    }
    // The test framework builds a new fixture object for each test, so changes to this archive
    // don't reach the next test.
    TempArchive archive;
};

} // namespace

TEST_F(BirthdayTest, APeriodIsTrueWrapsOverTheNewYearAndKeeps29FebruaryOn28February)
{
    // Both ends of a period belong to it, and only month and day are compared. From 2026-12-30 to
    // 2027-01-02 finds B6 (12-31) and B1 (01-01), so 2. From 2028-02-29 to 2029-02-27 finds B3 on
    // its own leap day but not B2 (02-28), so 5 of 6.
    const struct {
        const char *from, *to;
        int count;
        const char *why;
    } periods[] = {
        {"2026-06-15", "2026-06-15", 1, "the same day: that day's birthdays only"},
        {"2026-06-01", "2026-06-30", 1, "former employees never counted"},
        {"2026-12-30", "2027-01-02", 2, "over the turn of the year"},
        {"2026-02-28", "2026-02-28", 2, "a common year: 29 February birthdays on the 28th"},
        {"2028-02-28", "2028-02-28", 1, "a leap year: the 29th has its own day"},
        {"2028-02-29", "2028-03-01", 2, "29 February and 1 March in a leap year"},
        {"2026-03-01", "2027-02-28", 6, "a whole year: everyone with a birth date"},
        {"2026-01-01", "2026-12-31", 6, "a calendar year"},
        {"2027-03-01", "2028-02-29", 6, "366 days over a 29 February: a whole year"},
        {"2028-02-29", "2029-02-27", 5, "365 days from a 29 February miss 28 February: not a whole year"},
    };
    for (const auto &p : periods) {
        const QDate from = QDate::fromString(QLatin1String(p.from), Qt::ISODate);
        const QDate to = QDate::fromString(QLatin1String(p.to), Qt::ISODate);
        EXPECT_EQ(birthdayCount(archive.db(), from, to), p.count) << p.from << ".." << p.to << ": " << p.why;
    }
}

TEST(StartupReminders, CountCurrentEmployeesRecordsUnderEachSwitch)
{
    TempArchive archive;
    Database &db = archive.db();
    const qint64 current = archive.addPerson(QStringLiteral("0001"), QStringLiteral("在职"));
    const qint64 former = archive.addPerson(QStringLiteral("0002"), QStringLiteral("离职"), 1);
    // A fixed day keeps the distances to the dates below the same whenever the test runs.
    const QDate today(2026, 12, 13);
    // Scanned documents: one of a current employee due within the contracts' days, one of a former employee.
    QTemporaryDir folder;
    const QString scan = qh::test::writeFile(folder.path(), QStringLiteral("证.pdf"), "%PDF-1.4");
    // Both people get the same scan, valid until 2027-01-12, exactly 30 days ahead and so on the
    // edge of the limit set below. The expected text still says 1, because the former employee's
    // copy doesn't count.
    for (const qint64 person : {current, former})
        documents::addDocument(db, person, scan, {QStringLiteral("资格证书"), QStringLiteral("证"), today.addDays(30)},
                               {}, today);
    // With a limit of 30 days, row 1 counts twice: its EndDate is 7 days ahead and its End2 is 28
    // days ahead, which shows up as the second renewal. Row 2 belongs to the former employee, and
    // row 3 is 78 days ahead.
    db.exec(QStringLiteral("insert into ldht (ID, BID, EndDate, End2) values (1, '0001', '2026-12-20', '2027-01-10'), "
                           "(2, '0002', '2026-12-20', NULL), (3, '0001', '2027-03-01', NULL)"));
    // Due on the day itself, which a limit of 0 days must still include.
    db.exec(QStringLiteral("insert into zhengjian (ID, BID, Z_Fu3) values (1, '0001', '2026-12-13')"));
    // Both rows are due in 2 days, within the limit of 3, but the second is already marked 已销假 and
    // drops out.
    db.exec(QStringLiteral("insert into qingjia (ID, BID, Xjrq, zt) values (1, '0001', '2026-12-15', '未销假'), "
                           "(2, '0001', '2026-12-15', '已销假')"));
    BaseSettings settings = readBaseSettings(db);
    settings.isHetong = settings.isZhen = settings.isJia = true;
    settings.alerHetong = 30;
    settings.alerZhen = 0;
    settings.alerJia = 3;
    const QList<StartupReminder> reminders = startupReminders(db, settings, today);
    // Three switches give four reminders, because the scanned documents get a box of their own.
    // The checks below also fix the order of the boxes.
    ASSERT_EQ(reminders.size(), 4);
    EXPECT_EQ(reminders[0].caption, QStringLiteral("劳动合同到期提醒"));
    EXPECT_EQ(reminders[0].text, QStringLiteral("劳动合同中有合同到期！请到【档案管理】下的\n〖劳动合同〗中查询。\n\n"
                                                "劳动合同即将到期：1人\n第一次续签将到期：0人\n第二次续签将到期：1人\n"
                                                "第三次续签将到期：0人\n第四次续签将到期：0人\n第五次续签将到期：0人"));
    EXPECT_EQ(reminders[1].caption, QStringLiteral("证件复审到期提醒"));
    EXPECT_TRUE(reminders[1].text.endsWith(QStringLiteral("第三次复审将到期：1人\n第四次复审将到期：0人")));
    EXPECT_EQ(reminders[2].caption, QStringLiteral("证件到期提醒"));
    EXPECT_EQ(reminders[2].text, QStringLiteral("档案附件中有证件即将到期！请到【档案管理】下的\n〖证件到期提醒〗中查询。\n\n"
                                                "即将到期的证件：1份"));
    EXPECT_EQ(reminders[3].text, QStringLiteral("请销假情况中有销假即将到期人员！请到【档案管理】下的\n〖请销假情况〗中查询。\n\n"
                                                "销假即将到期人员：1人"));

    settings.isHetong = settings.isZhen = settings.isJia = false;
    EXPECT_TRUE(startupReminders(db, settings, today).isEmpty()) << "switches off: no box";
    settings.isJia = true;
    // One day ahead reaches only 2026-12-14, while the open leave row is due on the 15th.
    settings.alerJia = 1;
    EXPECT_TRUE(startupReminders(db, settings, today).isEmpty()) << "nothing due: no box";
}

TEST(StartupReminders, TheMainWindowShowsThemAfterTheLogin)
{
    TempArchive archive;
    qh::ui::TestRecorder recorder;
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("在职"));
    archive.db().exec(QStringLiteral("insert into ldht (ID, BID, EndDate) values (1, '0001', ?)"),
                      {QDate::currentDate().addDays(5).toString(QStringLiteral("yyyy-MM-dd"))});
    // The other reminders and the birthday list are switched off, so the single message expected
    // below can only come from the contract.
    writeBaseSettings(archive.db(), {{QStringLiteral("ishetong"), 1}, {QStringLiteral("alerhetong"), 30},
                                     {QStringLiteral("iszhen"), 0}, {QStringLiteral("isjia"), 0}, {QStringLiteral("IsBirth"), 0}});
    TfrmMain main(archive.dm());
    main.showStartupReminders();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().caption, QStringLiteral("劳动合同到期提醒"));
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("劳动合同即将到期：1人")));
}

TEST_F(BirthdayTest, TheListSearchesItsPeriodAndTellsWhenNothingIsFound)
{
    qh::ui::TestRecorder recorder;
    writeBaseSettings(archive.db(), {{QStringLiteral("AlerDays"), 10}});
    TfrmBirthday list(archive.dm());
    EXPECT_EQ(list.findChild<QGroupBox *>()->title(), QStringLiteral("提前 10 天提醒"));
    EXPECT_EQ(TfrmBirthday::monthDayText(QDate(2026, 3, 5)), QStringLiteral("3 月5 日"));
    // The start lies after the end, so the search must refuse with a message instead of wrapping
    // over the new year. The wrap in the next search comes from the later year of its end date.
    list.fromPicker()->setDate(QDate(2026, 12, 20));
    list.toPicker()->setDate(QDate(2026, 12, 1));
    EXPECT_FALSE(list.search());
    list.toPicker()->setDate(QDate(2027, 1, 19));
    EXPECT_TRUE(list.search());
    EXPECT_EQ(list.rows().rowCount(), 2) << "12-31 and 01-01";
    EXPECT_EQ(list.findChild<QLineEdit *>(QStringLiteral("ToEdt"))->text(), QStringLiteral("1 月19 日"));
    // Nobody in the fixture has a birthday in July. The search leaves the list empty, which is
    // what makes the export and the print below answer with their own messages.
    list.fromPicker()->setDate(QDate(2026, 7, 1));
    list.toPicker()->setDate(QDate(2026, 7, 31));
    EXPECT_FALSE(list.search());
    list.exportList();
    list.printList();
    // The order follows the calls above: refused period, nothing found, export, print. The
    // successful search in between adds no message.
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("起始日期不能大于结束日期！"), QStringLiteral("指定时间段内没有过生日的人员！"),
                                             QStringLiteral("表格内没有要导出数据记录！"),
                                             QStringLiteral("表格内没有要打印的人员生日提醒资料！")}));
    EXPECT_EQ(recorder.messages()[0].caption, QStringLiteral("提醒"));

    // The settings: a ticked switch needs a day at least; saving retitles the open list.
    recorder.clear();
    TfrmBirthdaySet *settings = list.openSettings();
    EXPECT_EQ(list.openSettings(), settings) << "at most one";
    settings->findChild<QCheckBox *>(QStringLiteral("chkOnStart"))->setChecked(true);
    // The switch is ticked, so 0 days must be refused; the same window then saves with 15.
    settings->findChild<QSpinBox *>(QStringLiteral("DaysEdt"))->setValue(0);
    EXPECT_FALSE(settings->save());
    settings->findChild<QSpinBox *>(QStringLiteral("DaysEdt"))->setValue(15);
    EXPECT_TRUE(settings->save());
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("设置的提前提醒天数至少为1天！"), QStringLiteral("生日提醒参数保存成功！")}));
    EXPECT_EQ(readBaseSettings(archive.db()).alerDays, 15);
    EXPECT_EQ(list.findChild<QGroupBox *>()->title(), QStringLiteral("提前 15 天提醒"));
}

TEST_F(BirthdayTest, TheMainWindowShowsTheListInPlaceOfItsGridAtStartAndOnTheMenu)
{
    qh::ui::TestRecorder recorder;
    // A birthday today opens the list at the start.
    archive.db().exec(QStringLiteral("update baseinfo set BirthDate=? where BID='B5'"),
                      {QDate::currentDate().addYears(-30).toString(QStringLiteral("yyyy-MM-dd"))});
    // With AlerDays at 0 the list looks at today alone, and the other switches are off so that no
    // reminder box appears as well.
    writeBaseSettings(archive.db(), {{QStringLiteral("IsBirth"), 1}, {QStringLiteral("AlerDays"), 0},
                                     {QStringLiteral("ishetong"), 0}, {QStringLiteral("iszhen"), 0}, {QStringLiteral("isjia"), 0}});
    TfrmMain main(archive.dm());
    // isVisible is true for a child widget only when its window is shown too, so the tree checks
    // below need this call.
    main.show();
    main.showStartupReminders();
    TfrmBirthday *list = main.birthdayList();
    ASSERT_NE(list, nullptr);
    // Not exactly 1, because another birthday of the fixture can fall on the day the test runs: on
    // 31 December B6 is listed beside B5.
    EXPECT_GE(list->rows().rowCount(), 1);
    EXPECT_FALSE(main.tree()->isVisible()) << "the tree is hidden while the list is open";
    main.runCommand(QStringLiteral("birthdays"));
    EXPECT_EQ(main.birthdayList(), list) << "at most one";
    list->findChild<QAction *>(QStringLiteral("CloseBtn"))->trigger();
    EXPECT_EQ(main.birthdayList(), nullptr);
    EXPECT_TRUE(main.tree()->isVisible());
}

// The login works the reminders out on a reader of its own on another thread
// (the window takes input meanwhile): that reader finds what the window's own
// connection finds, and a failure there comes back as the engine's message.
TEST(StartupReminders, AReaderOnAnotherThreadFindsWhatTheWindowsConnectionFinds)
{
    TempArchive archive;
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("在职"));
    const QDate today = QDate::currentDate();
    archive.db().exec(QStringLiteral("insert into ldht (ID, BID, EndDate) values (1, '0001', ?)"),
                      {today.addDays(5).toString(QStringLiteral("yyyy-MM-dd"))});
    archive.db().exec(QStringLiteral("update baseinfo set BirthDate=? where BID='0001'"),
                      {today.addYears(-30).toString(QStringLiteral("yyyy-MM-dd"))});
    writeBaseSettings(archive.db(), {{QStringLiteral("ishetong"), 1}, {QStringLiteral("alerhetong"), 30},
                                     {QStringLiteral("IsBirth"), 1}, {QStringLiteral("AlerDays"), 3}});
    const StartupFindings here = startupFindings(archive.db(), today);
    // Both kinds of finding must be present here first, otherwise the comparison below could pass
    // with two empty results.
    ASSERT_TRUE(here.birthdaysAhead);
    ASSERT_FALSE(here.reminders.isEmpty());

    // Prepared on this thread but called inside the worker, so the connection is opened on the
    // thread that uses it.
    auto openReader = archive.db().readerOnAnotherThread(1000);
    const StartupFindings there = std::async(std::launch::async, [&] {
                                      const auto reader = openReader();
                                      return startupFindings(*reader, today);
                                  }).get();
    EXPECT_EQ(there.birthdaysAhead, here.birthdaysAhead);
    ASSERT_EQ(there.reminders.size(), here.reminders.size());
    for (qsizetype i = 0; i < here.reminders.size(); ++i)
        EXPECT_EQ(there.reminders[i].text, here.reminders[i].text);

    // Another program holding the archive: the reader gives up after its own
    // wait, without asking the window program's waiting rule.
    bool ruleAsked = false;
    Database::setBusyWait([&](qint64) {
        ruleAsked = true;
        return true;
    });
    auto other = Database::open(archive.file(QStringLiteral("persondata.mdb")), TempArchive::key());
    // The exclusive transaction keeps other connections from reading until the ROLLBACK, so the
    // reader started next cannot get at the data.
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    auto held = std::async(std::launch::async, [&] {
        const auto reader = openReader();
        return startupFindings(*reader, today);
    });
    // get() waits for the worker and throws its exception again on this thread. It must come
    // before the ROLLBACK, since a reader still waiting could otherwise get the lock and succeed.
    EXPECT_THROW(held.get(), DbError);
    EXPECT_FALSE(ruleAsked);
    other->exec(QStringLiteral("ROLLBACK"));
    // The waiting rule is shared by the whole program and refers to the local ruleAsked, so it
    // must be cleared before this test returns.
    Database::setBusyWait({});
}
