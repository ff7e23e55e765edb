#pragma once

#include <QDate>
#include <QString>

namespace qh {

// A lunar date: year, month, day and whether the month is a leap month.
// Year 0 stands for no lunar date (outside the table).
struct TLunarDate {
    int lYear = 0;
    int lMonth = 0;
    int lDay = 0;
    bool FlagLeapMonth = false;
    bool isValid() const { return lYear != 0; }
    bool operator==(const TLunarDate &) const = default;
};

// The converter behind the main window's status bar: solar date to lunar date
// (lunar years 1900-2056, and the last lunar month of 1899 for January 1900)
// and the festival text of the solar date.
class TTransDate {
public:
    // Converts the date and rebuilds Feast when it differs from the present one.
    void setDate(const QDate &date);
    const QDate &date() const { return m_date; }

    const TLunarDate &LunarDate() const { return m_lunar; }
    // "2016年 1月 5日", "2017年 闰6月 1日"; empty outside the table.
    QString lunarText() const;
    // Festivals of the solar date; empty when there is none.
    const QString &Feast() const { return m_feast; }

    // The conversion alone.
    static TLunarDate toLunar(const QDate &date);
    // Days of a lunar month of the table (0 outside it).
    static int monthDays(int lunarYear, int month, bool leap);
    // The doubled month of a lunar year, 0 for none.
    static int leapMonth(int lunarYear);
    // Day of the month on which solar term `term` (0 = 小寒 ... 23 = 冬至) falls in a solar year of the table.
    static int termDay(int year, int term);
    // The festival text of a solar date.
    static QString festivals(const QDate &date);
    // Easter Sunday of a year, by the vernal equinox and the lunar full moon.
    static QDate easter(int year);

private:
    QDate m_date;
    TLunarDate m_lunar;
    QString m_feast;
};

// Status panel 6 of the main window: "  农历：" + lunar date + six blanks + festivals.
QString lunarStatusText(const QDate &day);

} // namespace qh
