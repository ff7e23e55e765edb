/*
 * Checks two implementations of the Chinese lunar calendar against known dates, a reference list
 * and each other. TTransDate converts dates from 1900-01-01 to 2057-02-03, lss::toLunar from
 * 1900-01-31 to 2100-12-31. The rules are tested through plain function calls first, then the
 * control inside TfrmWNL with simulated keys and clicks. The two sides have their own result types
 * and differ in some festival texts, so an expected value of one cannot simply be reused for the
 * other.
 */
#include "support/UiDriver.h"

#include "tools/LssCalendarRules.h"
#include "tools/TLssCalendar.h"
#include "tools/TfrmWNL.h"
#include "tools/TransDate.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qh;

namespace {

// A string that is not an ISO date gives an invalid QDate and no failure here, so a slip in a
// table shows only in the comparison that uses it.
QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// One lunar month of the reference list, with its first day in the Gregorian calendar. A leap
// month repeats the number of the month before it and is told apart by the flag alone.
struct ReferenceMonth {
    QDate first;
    int year, month;
    bool leap;
    int days;
};

// Every lunar month 1900-2100 as a modern ephemeris computes it (see
// scripts/lunar/make_lunar_tables.py), a source the tables were not taken from.
QList<ReferenceMonth> referenceMonths()
{
    QList<ReferenceMonth> months;
    QFile file(QStringLiteral(QH_TESTS_DIR "/tools/lunar_reference.txt"));
    // ASSERT cannot be used in a function that returns a value, so a failed open does not stop the
    // test here; the caller's check of the month count does.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(' '));
        // A data line holds five fields parted by single blanks: date, lunar year, month, leap
        // mark and length. Two blanks in a row would shift the fields, since split keeps empty
        // parts.
        months.append({QDate::fromString(f[0], Qt::ISODate), f[1].toInt(), f[2].toInt(), f[3] == QLatin1String("L"),
                       f[4].toInt()});
    }
    return months;
}

// Month starts where the published calendar, which both tables carry, differs
// from the ephemeris by a day or in the leap month:
// - 1906-04-23, 1933-07-23 and 1978-09-03: the new moon fell within ten minutes
//   of midnight (Beijing time 23:52, 00:03 and 00:09); the calendars of those
//   years, computed with the ephemerides of their time, put it on the other day.
// - 1922: the calendar of the time doubled the fifth month, a modern
//   computation (Beijing mean time before 1929) doubles the sixth.
// - 1954-11-25 and 1956-12-02: the published calendars begin the eleventh
//   month a day after the new moon (20:30 and 16:12 Beijing time). The Debian
//   lunar(1) program's independent table agrees with the published one here.
const QSet<QString> kPublishedDiffers = {
    QStringLiteral("1906-04-23"), QStringLiteral("1922-06-25"), QStringLiteral("1922-07-24"),
    QStringLiteral("1933-06-23"), QStringLiteral("1933-07-23"), QStringLiteral("1954-11-25"),
    QStringLiteral("1956-12-02"), QStringLiteral("1978-08-04"), QStringLiteral("1978-09-03"),
};

} // namespace

// ---------------------------------------------------------------- converter

TEST(TransDate, TellingDatesConvert)
{
    struct Case {
        const char *date;
        TLunarDate lunar;
        const char *text;
    };
    // The rows sit at the edges: the ends of the range, both sides of a new year and a leap month,
    // which keeps the number 6 and sets the flag. Dates outside the range give a default
    // TLunarDate and an empty text. 2016-02-12 is four days after the new year, hence day 5.
    const Case cases[] = {
        {"1900-01-01", {1899, 12, 1, false}, "1899年 12月 1日"},
        {"1900-01-30", {1899, 12, 30, false}, "1899年 12月 30日"},
        {"1900-01-31", {1900, 1, 1, false}, "1900年 1月 1日"},
        {"2016-02-07", {2015, 12, 29, false}, "2015年 12月 29日"},
        {"2016-02-08", {2016, 1, 1, false}, "2016年 1月 1日"},
        {"2016-02-12", {2016, 1, 5, false}, "2016年 1月 5日"},
        {"2017-07-23", {2017, 6, 1, true}, "2017年 闰6月 1日"},
        {"2057-02-03", {2056, 12, 30, false}, "2056年 12月 30日"},
        {"2057-02-04", {}, ""}, // lunar 2057 is beyond the table
        {"1899-12-31", {}, ""},
    };
    for (const Case &c : cases) {
        // A new converter for each row keeps the result of one date from standing in for the next,
        // which matters for the rows that expect nothing.
        TTransDate converter;
        converter.setDate(d(c.date));
        EXPECT_EQ(converter.LunarDate(), c.lunar) << c.date;
        EXPECT_EQ(converter.lunarText(), QString::fromUtf8(c.text)) << c.date;
    }
}

TEST(TransDate, FestivalTextsFollowTheRulesInOrder)
{
    struct Case {
        const char *date, *feast;
    };
    // The comparison is exact, so the blank that ends some texts is part of the result. Several
    // rows hang on the weekday: June 2016 begins on a Wednesday, its Sundays are the 5th, 12th and
    // 19th, and Father's Day is the third of them.
    const Case cases[] = {
        {"2016-06-19", "父亲节 "},
        {"2016-05-08", "母亲节 救助贫困母亲日 世界红十字日 世界微笑日"},
        {"2016-10-01", "国庆节 国际音乐日 国际老人节"},
        {"2016-03-27", "复活节 Easter Sunday"},
        {"2016-11-24", "感恩节(United States) Thanksgiving Day "},
        {"2016-01-31", "世界麻风日 "},
        {"2016-03-28", "全国中小学生安全教育日 "},
        {"2016-09-25", "国际聋人节 世界儿童日 国际海事日 世界心脏日 "},
        {"2016-03-21", "世界森林日 消除种族歧视国际日 世界儿歌日 世界睡眠日"},
        {"2016-06-21", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TTransDate::festivals(d(c.date)), QString::fromUtf8(c.feast)) << c.date;
    // The result is a day of the month. Terms are counted from 0 in January, two to a month, so
    // term 5 belongs to month 5 / 2 + 1 = 3.
    EXPECT_EQ(TTransDate::termDay(2016, 5), 20) << "vernal equinox 2016";
    EXPECT_EQ(TTransDate::toLunar(d("2016-03-20")), (TLunarDate{2016, 2, 12, false}));
    // The two values above lead to this date: the equinox on 20 March is day 12 of the lunar
    // month, the full moon of day 15 falls on Wednesday 23 March, and the next Sunday is the 27th.
    EXPECT_EQ(TTransDate::easter(2016), d("2016-03-27"));
}

TEST(TransDate, StatusTextAndDateChangeRebuildFeast)
{
    EXPECT_EQ(lunarStatusText(d("2016-06-19")), QStringLiteral("  农历：2016年 5月 15日      父亲节 "));
    TTransDate converter;
    // 1 October has three festivals and 5 October has none, so text left over from the first date
    // would show.
    converter.setDate(d("2016-10-01"));
    converter.setDate(d("2016-10-05"));
    EXPECT_TRUE(converter.Feast().isEmpty());
    EXPECT_EQ(converter.LunarDate(), (TLunarDate{2016, 9, 5, false}));
}

TEST(TransDate, TermDaysMatchTheEphemerisOnKnownDates)
{
    // Term days of the table were computed in Beijing time.
    EXPECT_EQ(TTransDate::termDay(2016, 2), 4);   // 立春 2016-02-04
    EXPECT_EQ(TTransDate::termDay(2016, 6), 4);   // 清明 2016-04-04
    EXPECT_EQ(TTransDate::termDay(2016, 23), 21); // 冬至 2016-12-21
    EXPECT_EQ(TTransDate::termDay(2017, 11), 21); // 夏至 2017-06-21
}

// ---------------------------------------------------------------- both tables against the reference

TEST(LunarTables, EveryMonthAgreesWithTheEphemerisSaveThePublishedDifferences)
{
    const QList<ReferenceMonth> months = referenceMonths();
    // 201 years of 12 months make 2412; the other 74 are leap months.
    ASSERT_EQ(months.size(), 2486) << "lunar months 1900-2100";
    QSet<QString> converterDiffers;
    QSet<QString> calendarDiffers;
    for (const ReferenceMonth &m : months) {
        // If a month's first and last day are right, so are the days between. When a table begins
        // the next month a day early, the last day here already reads as day 1 and both months are
        // listed, as with 1933-06-23 and 1933-07-23. When it begins a month a day late, only that
        // month is listed, as with 1906-04-23.
        const QDate last = m.first.addDays(m.days - 1);
        const TLunarDate wantFirst{m.year, m.month, 1, m.leap};
        const TLunarDate wantLast{m.year, m.month, m.days, m.leap};
        // The converter's table ends with lunar 2056; later months would all count as differences.
        if (m.year <= 2056 && (TTransDate::toLunar(m.first) != wantFirst || TTransDate::toLunar(last) != wantLast))
            converterDiffers << m.first.toString(Qt::ISODate);
        const lss::Lunar first = lss::toLunar(m.first);
        const lss::Lunar end = lss::toLunar(last);
        const bool endInRange = last <= d("2100-12-31"); // the last month runs past the control's range
        if (first != lss::Lunar{m.year, m.month, 1, m.leap} ||
            (endInRange && end != lss::Lunar{m.year, m.month, m.days, m.leap}))
            calendarDiffers << m.first.toString(Qt::ISODate);
    }
    // QSet has no fixed order, so the dates are sorted before they are compared; ISO dates sort as
    // text in order of time. Whole lists are compared, so a known difference that disappears fails
    // the test just as a new one does.
    const auto sorted = [](const QSet<QString> &set) {
        QStringList list(set.begin(), set.end());
        list.sort();
        return list.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(sorted(converterDiffers), sorted(kPublishedDiffers));
    EXPECT_EQ(sorted(calendarDiffers), sorted(kPublishedDiffers));
}

TEST(LunarTables, ConverterAndCalendarAgreeOnEveryDay)
{
    // The loop covers the days both sides can convert: the calendar sets the start and the
    // converter the end. That makes 57348 days, and the bound after the loop catches one that
    // ended early.
    int days = 0;
    for (QDate day = d("1900-01-31"); day <= d("2057-02-03"); day = day.addDays(1), ++days) {
        const TLunarDate a = TTransDate::toLunar(day);
        const lss::Lunar b = lss::toLunar(day);
        // The converter's result is rebuilt as the calendar's type for the comparison. ASSERT
        // stops at the first day that differs, since one wrong month start would otherwise report
        // a long run of days.
        ASSERT_EQ((lss::Lunar{a.lYear, a.lMonth, a.lDay, a.FlagLeapMonth}), b) << day.toString(Qt::ISODate).toStdString();
    }
    EXPECT_GT(days, 57000);
}

// ---------------------------------------------------------------- calendar control rules

TEST(LssCalendar, RangeEndsAndEve)
{
    // The range ends in the middle of a lunar year: the last day of 2100 only begins its twelfth
    // month.
    EXPECT_EQ(lss::toLunar(d("2100-12-31")), (lss::Lunar{2100, 12, 1, false}));
    EXPECT_FALSE(lss::toLunar(d("1900-01-30")).isValid());
    EXPECT_TRUE(lss::cellLunarText(d("1900-01-30")).isEmpty());
    EXPECT_EQ(lss::toLunar(d("1900-01-31")), (lss::Lunar{1900, 1, 1, false}));
    EXPECT_FALSE(lss::toLunar(d("2101-01-01")).isValid());
    EXPECT_EQ(lss::toLunar(d("2017-07-23")), (lss::Lunar{2017, 6, 1, true}));
    EXPECT_EQ(lss::leapDays(2017), 30) << "the next year's nibble 15 marks a 30-day leap month";
    EXPECT_EQ(lss::leapDays(2033), 29);

    const lss::FestivalLists lists = calendarFestivals();
    // The last day of a lunar year is the 30th here but the 29th on 2016-02-07, so the eve cannot
    // be found as one fixed month and day.
    EXPECT_EQ(lss::cellFestivalText(d("2017-01-27"), lists), QStringLiteral("除夕"));
    EXPECT_EQ(lss::cellFestivalText(d("2017-01-28"), lists), QStringLiteral("春节"));
    EXPECT_EQ(lss::cellFestivalText(d("2016-02-07"), lists), QStringLiteral("除夕 国际声援南非日"));
    EXPECT_EQ(lss::cellFestivalText(d("2016-06-19"), lists), QStringLiteral("父亲节"));
    EXPECT_EQ(lss::cellFestivalText(d("2016-01-31"), lists), QStringLiteral("世界麻风日")) << "last Sunday";
    // The wording is not the converter's: TTransDate::festivals has 国际海事日 for this day, adds 世界心脏日
    // and ends with a blank.
    EXPECT_EQ(lss::cellFestivalText(d("2016-09-25"), lists), QStringLiteral("国际聋人节 世界儿童日 世界海事日"));
    EXPECT_EQ(lss::cellFestivalText(d("2020-06-25"), lists), QStringLiteral("端午节 全国土地日"));
    EXPECT_EQ(lss::cellFestivalText(d("2020-07-24"), lists), QString()) << "leap fifth month 2020: no second 端午";
}

TEST(LssCalendar, TermsAndSexagenaryNames)
{
    // The reverse of termDay: the term's number if the day is one, otherwise -1.
    EXPECT_EQ(lss::termOfDay(d("2016-03-20")), 5);
    EXPECT_EQ(lss::termOfDay(d("2016-02-04")), 2);
    EXPECT_EQ(lss::termOfDay(d("2016-02-05")), -1);
    // A cell has room for one text, chosen in this order: the solar term, the month's name on its
    // first day, the day's name. 2017-07-23 begins the leap sixth month and still shows 大暑.
    EXPECT_EQ(lss::cellLunarText(d("2016-02-04")), QStringLiteral("立春"));
    EXPECT_EQ(lss::cellLunarText(d("2016-02-08")), QStringLiteral("正月"));
    EXPECT_EQ(lss::cellLunarText(d("2016-02-09")), QStringLiteral("初二"));
    EXPECT_EQ(lss::cellLunarText(d("2017-07-23")), QStringLiteral("大暑")) << "a term day shows the term";
    EXPECT_EQ(lss::cellLunarText(d("2020-05-23")), QStringLiteral("闰四月"));

    // With 甲子 as 0, 甲戌 is number 10. The two dates are 36524 days apart, which leaves 44 modulo
    // 60, and 10 + 44 = 54 is 戊午.
    EXPECT_EQ(lss::ganZhi(lss::dayIndex(d("1900-01-01"))), QStringLiteral("甲戌"));
    EXPECT_EQ(lss::ganZhi(lss::dayIndex(d("2000-01-01"))), QStringLiteral("戊午"));
    // The year turns at the instant of 立春 (2016-02-04 in the day, 2021-02-03 late in the day):
    // the 立春 day itself, from its first moment, is still the old year.
    const struct {
        const char *date;
        const char *year;
        const char *animal;
    } years[] = {
        {"2016-01-31", "乙未", "羊"}, {"2016-02-03", "乙未", "羊"}, {"2016-02-04", "乙未", "羊"},
        {"2016-02-05", "丙申", "猴"}, {"2021-02-03", "庚子", "鼠"}, {"2021-02-04", "辛丑", "牛"},
    };
    // One index gives both names: 丙申 is number 32, and 32 modulo 12 is 8, the monkey when the rat
    // is 0.
    for (const auto &y : years) {
        EXPECT_EQ(lss::ganZhi(lss::yearIndex(d(y.date))), QString::fromUtf8(y.year)) << y.date;
        EXPECT_EQ(lss::animal(lss::yearIndex(d(y.date))), QString::fromUtf8(y.animal)) << y.date;
    }
    EXPECT_EQ(lss::ganZhi(lss::monthIndex(d("1900-01-06"))), QStringLiteral("丁丑"));
    // 5 June 2016 is the day of the term 芒种 and already has the new month name, whereas the year
    // keeps its old name on the day of 立春.
    EXPECT_EQ(lss::ganZhi(lss::monthIndex(d("2016-06-05"))), QStringLiteral("甲午"));
    EXPECT_EQ(lss::ganZhi(lss::monthIndex(d("2016-06-04"))), QStringLiteral("癸巳"));
}

TEST(LssCalendar, NamesOfMonthsDaysAndYears)
{
    const std::pair<int, const char *> months[] = {{1, "正月"}, {4, "四月"}, {10, "十月"}, {11, "十一月"}, {12, "腊月"}};
    for (const auto &[m, name] : months)
        EXPECT_EQ(lss::monthName(m, false), QString::fromUtf8(name));
    EXPECT_EQ(lss::monthName(4, true), QStringLiteral("闰四月"));
    // The days stand where the wording changes: 初 up to 10, 十 from 11, 廿 from 21, with 20 and 30
    // written out in forms of their own.
    const std::pair<int, const char *> days[] = {{1, "初一"}, {10, "初十"}, {11, "十一"}, {19, "十九"},
                                                 {20, "二十"}, {21, "廿一"}, {29, "廿九"}, {30, "三十"}};
    for (const auto &[day, name] : days)
        EXPECT_EQ(lss::dayName(day), QString::fromUtf8(name));
    // The year is read digit by digit, so zeros are spoken too.
    EXPECT_EQ(lss::yearInWords(1900), QStringLiteral("一九零零年"));
    EXPECT_EQ(lss::yearInWords(2016), QStringLiteral("二零一六年"));
}

TEST(LssCalendar, WeekNumbersAndPageStart)
{
    // Weeks begin on Sunday and week 1 is the one with 1 January, however short; the last days of
    // December are not carried into the next year. 2016 begins on a Friday, five days after
    // Sunday, and 19 June is its 171st day: (170 + 5) / 7 + 1 = 26.
    const std::pair<const char *, int> weeks[] = {
        {"2016-01-01", 1}, {"2016-01-02", 1}, {"2016-01-03", 2}, {"2016-06-19", 26}, {"2016-06-18", 25},
        {"2017-01-01", 1}, {"2017-12-30", 52}, {"2017-12-31", 53}, {"2018-12-31", 53},
    };
    for (const auto &[date, week] : weeks)
        EXPECT_EQ(lss::weekNumber(d(date)), week) << date;
    // A page starts on the last Sunday before the 1st, so at least one day of the month before is
    // shown. 1 June 2016 is a Wednesday, which gives 29 May.
    EXPECT_EQ(lss::firstCellOfPage(2015, 2), d("2015-01-25")) << "the 1st is a Sunday: a whole week before";
    EXPECT_EQ(lss::firstCellOfPage(2016, 6), d("2016-05-29"));
}

TEST(LssCalendar, HintPanelText)
{
    const lss::FestivalLists lists = calendarFestivals();
    // The day's name follows from the count above: 2016-06-19 is 6014 days after 2000-01-01, and
    // (54 + 6014) modulo 60 is 8, 壬申.
    EXPECT_EQ(lss::hintText(d("2016-06-19"), lists),
              QStringLiteral("公元= 2016年6月19日 星期日  第26周\n农历= 二零一六年五月十五\n"
                             "干支= 丙申(猴)年甲午月壬申日\n节日= 父亲节"));
    // A day without a festival loses the whole line, label included.
    EXPECT_FALSE(lss::hintText(d("2016-06-20"), lists).contains(QStringLiteral("节日")));
}

// ---------------------------------------------------------------- control and window

TEST(LssCalendar, KeysMoveTheSelectionAndModifiersDoNothing)
{
    TfrmWNL window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("万年历查询"));
    EXPECT_EQ(window.size(), QSize(801, 523));
    TLssCalendar *calendar = window.calendar();
    EXPECT_EQ(calendar->date(), QDate::currentDate());
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *expected;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier, "2016-05-19"}, {Qt::Key_PageDown, Qt::NoModifier, "2016-07-19"},
        {Qt::Key_Home, Qt::NoModifier, "2016-06-01"},   {Qt::Key_End, Qt::NoModifier, "2016-06-30"},
        {Qt::Key_Left, Qt::NoModifier, "2016-06-18"},   {Qt::Key_Right, Qt::NoModifier, "2016-06-20"},
        {Qt::Key_Up, Qt::NoModifier, "2016-06-12"},     {Qt::Key_Down, Qt::NoModifier, "2016-06-26"},
        {Qt::Key_Right, Qt::ShiftModifier, "2016-06-19"}, {Qt::Key_PageDown, Qt::ControlModifier, "2016-06-19"},
        {Qt::Key_Home, Qt::AltModifier, "2016-06-19"},
    };
    for (const Case &c : cases) {
        // The moves are relative to the selected day, so each row starts again from the same date.
        // In the last three rows a modifier is held and the date must stay.
        calendar->setDate(d("2016-06-19"));
        QTest::keyClick(calendar, c.key, c.modifiers);
        EXPECT_EQ(calendar->date(), d(c.expected)) << int(c.key);
    }
    QSignalSpy clicked(calendar, &TLssCalendar::clicked);
    QTest::keyClick(calendar, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);

    // A month on would be 2101-01-15, outside the range. The move is dropped, not cut back to the
    // last valid day, and setDate treats a date before the range the same way.
    calendar->setDate(d("2100-12-15"));
    QTest::keyClick(calendar, Qt::Key_PageDown);
    EXPECT_EQ(calendar->date(), d("2100-12-15")) << "2101 is refused";
    calendar->setDate(d("1899-12-31"));
    EXPECT_EQ(calendar->date(), d("2100-12-15"));
}

TEST(LssCalendar, MouseOnArrowsAndDaysAndHints)
{
    TfrmWNL window;
    window.show(); // lays the control out over the whole window
    TLssCalendar *calendar = window.calendar();
    calendar->setDate(d("2016-06-19"));
    EXPECT_EQ(calendar->titleText(), QStringLiteral("2016年6月"));
    const struct {
        TLssCalendar::Arrow arrow;
        const char *hint, *after;
    } arrows[] = {
        {TLssCalendar::PreviousYear, "上一年", "2015-06-19"},
        {TLssCalendar::PreviousMonth, "上一月", "2016-05-19"},
        {TLssCalendar::NextMonth, "下一月", "2016-07-19"},
        {TLssCalendar::NextYear, "下一年", "2017-06-19"},
    };
    for (const auto &a : arrows) {
        // The date is set back for each arrow, since the click before has moved it.
        calendar->setDate(d("2016-06-19"));
        const QPoint centre = calendar->arrowRect(a.arrow).center();
        EXPECT_EQ(calendar->hintAt(centre), QString::fromUtf8(a.hint));
        QTest::mouseClick(calendar, Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_EQ(calendar->date(), d(a.after)) << a.hint;
    }
    calendar->setDate(d("2016-06-19"));
    EXPECT_EQ(calendar->dayInCell(0, 0), d("2016-05-29"));
    // Cells are addressed by row and column from 0. The page starts on 29 May, so row 2, column 3
    // is 2 * 7 + 3 = 17 days later, 15 June.
    QTest::mouseClick(calendar, Qt::LeftButton, Qt::NoModifier, calendar->cellRect(2, 3).center());
    EXPECT_EQ(calendar->date(), d("2016-06-15"));
    // Over a day the hint is the text of the hint panel, over an arrow it is the arrow's name. Row
    // 3, column 0 is 21 days after 29 May, 19 June.
    EXPECT_TRUE(calendar->hintAt(calendar->cellRect(3, 0).center()).startsWith(QStringLiteral("公元= 2016年6月19日")));
    // A festival text wider than its cell is cut with "…".
    const QString cut = calendar->fittedFestivalText(d("2016-10-01"), 40);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…"))) << cut.toStdString();
}
