#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The arithmetic of the perpetual calendar control: its own lunar table
// (1900-2100), solar terms by formula, sexagenary names, the texts of a day
// cell and of the hint panel.
namespace qh::lss {

struct Lunar {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
    bool isValid() const { return year != 0; }
    bool operator==(const Lunar &) const = default;
};

inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2100;

// Lunar date of a solar date from 1900-01-31 to 2100-12-31; invalid outside.
Lunar toLunar(const QDate &date);
int monthDays(int lunarYear, int month);
int leapMonth(int lunarYear); // 0 for none
int leapDays(int lunarYear);  // 0 without a leap month
int yearDays(int lunarYear);

// Instant of solar term `term` (0 = 小寒 ... 23 = 冬至) of a year by the formula.
QDateTime termInstant(int year, int term);
int termDay(int year, int term);
// The term a date is, or -1.
int termOfDay(const QDate &date);
QString termName(int term);

// Sexagenary indices (stem = index mod 10, branch = index mod 12).
int yearIndex(const QDate &date);
int monthIndex(const QDate &date);
int dayIndex(const QDate &date);
QString ganZhi(int index);
QString animal(int yearIndex);

QString monthName(int month, bool leap); // 正月, 闰四月, 腊月
QString dayName(int day);                // 初一 ... 三十
QString yearInWords(int year);           // 二零一六年
QString weekdayName(const QDate &date);  // 星期日 ...

// The lunar date in words ("二零一六年五月十五"), empty outside the table.
QString lunarWords(const QDate &date);
// The sexagenary names of the day: "丙申(猴)年甲午月壬申日".
QString ganZhiText(const QDate &date);

// Week number of the hint (weeks starting on Sunday).
int weekNumber(const QDate &date);
// First cell of the 6 x 7 month page: the Sunday before the 1st (a whole week
// before when the 1st is a Sunday).
QDate firstCellOfPage(int year, int month);

// Festival lists of the window: "key=name" lines for solar dates (MMDD), lunar
// dates (MMDD, day 00 = the eve of month MM) and week days (MMWD).
struct FestivalLists {
    QHash<QString, QString> solar;
    QHash<QString, QString> lunar;
    QHash<QString, QString> week;
    static FestivalLists fromLines(const QStringList &solar, const QStringList &lunar, const QStringList &week);
};

// Text beside the day number: the term name, else the month name on the 1st, else the day name.
QString cellLunarText(const QDate &date);
// Festivals of a day cell joined by one blank.
QString cellFestivalText(const QDate &date, const FestivalLists &festivals);
// The hint panel of a day ("公元= ...", "农历= ...", "干支= ...", "节日= ...").
QString hintText(const QDate &date, const FestivalLists &festivals);

} // namespace qh::lss
