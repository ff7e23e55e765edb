/*
 * Turns Gregorian dates into the Chinese calendar's lunar dates, solar terms and sexagenary names,
 * and builds the texts of a calendar cell and its hint from them. The lunar side counts days from
 * a fixed first day through a table of year words, while terms come from a linear formula and the
 * sexagenary names from plain index arithmetic. toLunar is the gate for the lunar texts: outside
 * its range it returns an invalid Lunar, and they stay empty. Festival lists are parsed into
 * hashes first and then looked up by keys built from the date. Nothing is stored between calls.
 */
#include "LssCalendarRules.h"

#include "LunarTables.h"

#include <QTimeZone>

namespace qh::lss {

namespace {

// Day 1 of month 1 of lunar year kFirstYear; toLunar counts from here, so this day and the start
// of the year table must change together.
const QDate kFirstLunarDay(1900, 1, 31);
const QDate kLastSupportedDay(2100, 12, 31);

const char *const kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char *const kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char *const kAnimals[] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
// Ordered from January, two to a month: month m owns indexes 2m-2 and 2m-1, which termOfDay and
// monthIndex rely on.
const char *const kTerms[] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                              "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                              "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
// Index 0 is the Sunday of weekdayName, not a zero, so yearInWords has to spell 0 itself.
const char *const kDigits[] = {"日", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Minutes from the year's first term to each term.
const int kTermMinutes[] = {0,      21208,  42467,  63836,  85337,  107014, 128867, 150921,
                            173149, 195551, 218072, 240693, 263343, 285989, 308563, 331033,
                            353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};

// Bits 15 down to 4 tell whether months 1 to 12 have 30 days; the low four bits hold the leap
// month. There is no range check here, so callers must keep the year within the table.
quint16 yearWord(int lunarYear)
{
    return lunar_tables::kCalendarYears[lunarYear - kFirstYear];
}

QString digit(int n)
{
    return QString::fromUtf8(kDigits[n]);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

void readLines(const QStringList &lines, QHash<QString, QString> &into)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" or with nothing before it is skipped. For a repeated key the later
        // line wins.
        if (eq > 0)
            into.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
}

} // namespace

// ---------------------------------------------------------------- lunar table

int leapMonth(int lunarYear)
{
    if (lunarYear < kFirstYear || lunarYear > kLastYear)
        return 0;
    const int nibble = yearWord(lunarYear) & 0x0F;
    // 15 is no month: it marks the leap month of the year before as a long one, and this year has
    // none.
    return nibble == 15 ? 0 : nibble;
}

int leapDays(int lunarYear)
{
    if (leapMonth(lunarYear) == 0)
        return 0;
    // The length of a leap month is kept in the following year's word; the table's last year has
    // no follower, so its leap month counts 29 days.
    const bool big = lunarYear < kLastYear && (yearWord(lunarYear + 1) & 0x0F) == 15;
    return big ? 30 : 29;
}

int monthDays(int lunarYear, int month)
{
    if (lunarYear < kFirstYear || lunarYear > kLastYear || month < 1 || month > 12)
        return 0;
    return (yearWord(lunarYear) >> (16 - month)) & 1 ? 30 : 29;
}

int yearDays(int lunarYear)
{
    // Twelve months of 29 days; each long month adds one more.
    int days = 348;
    for (int m = 1; m <= 12; ++m)
        days += (yearWord(lunarYear) >> (16 - m)) & 1;
    return days + leapDays(lunarYear);
}

Lunar toLunar(const QDate &date)
{
    if (!date.isValid() || date < kFirstLunarDay || date > kLastSupportedDay)
        return {};
    qint64 a = kFirstLunarDay.daysTo(date);
    int year = kFirstYear;
    // Takes off whole years until nothing is left. Exactly 0 means the first day of the year just
    // reached; a negative rest means one year too many was taken, which is put back below.
    while (a > 0 && year <= kLastYear) {
        a -= yearDays(year);
        ++year;
    }
    if (a < 0) {
        --year;
        a += yearDays(year);
    }
    const int leapAt = leapMonth(year);
    for (int month = 1; month <= 12; ++month) {
        const int days = monthDays(year, month);
        // The rest counts from 0: with 29 left, a 30-day month gives day 30, while a 29-day month
        // passes 0 on, which is day 1 of what follows.
        if (a - days < 0)
            return Lunar{year, month, int(a) + 1, false};
        a -= days;
        // The leap month repeats the number of the month it follows, so it is tried straight after
        // that month and before the next number.
        if (month == leapAt) {
            const int extra = leapDays(year);
            if (a - extra < 0)
                return Lunar{year, month, int(a) + 1, true};
            a -= extra;
        }
    }
    return {};
}

// ---------------------------------------------------------------- solar terms

QDateTime termInstant(int year, int term)
{
    static const QDateTime origin(QDate(1900, 1, 6), QTime(2, 5), QTimeZone::utc());
    // Term 2 of 1900 lies 42467 minutes, or 29 days 11:47, after the origin: 4 February, 13:52
    // UTC.
    const double ms = (year - 1900) * 31556925974.7 + kTermMinutes[term] * 60000.0;
    return origin.addMSecs(qint64(ms));
}

int termDay(int year, int term)
{
    return termInstant(year, term).date().day();
}

int termOfDay(const QDate &date)
{
    for (int term : {2 * date.month() - 2, 2 * date.month() - 1}) {
        if (termInstant(date.year(), term).date() == date)
            return term;
    }
    return -1;
}

QString termName(int term)
{
    return term >= 0 && term < 24 ? QString::fromUtf8(kTerms[term]) : QString();
}

// ---------------------------------------------------------------- sexagenary names

int yearIndex(const QDate &date)
{
    // The year turns at the instant of 立春, not at the start of its day: a
    // date (its first moment) before that instant still belongs to the old year.
    const bool beforeSpring =
        date.month() == 1 || (date.month() == 2 && QDateTime(date, QTime(0, 0), QTimeZone::utc()) < termInstant(date.year(), 2));
    // 1984 gives 120, a multiple of both 10 and 12, hence 甲子 and 鼠.
    return date.year() - (beforeSpring ? 1865 : 1864);
}

int monthIndex(const QDate &date)
{
    // Unlike the year, the month turns at the start of the term's day. 4 February 1900 is
    // therefore already in month 14, 戊寅, but still in year 35, 己亥.
    const bool reachedTerm = date.day() >= termDay(date.year(), 2 * date.month() - 2);
    return date.year() * 12 + date.month() - (reachedTerm ? 22788 : 22789);
}

int dayIndex(const QDate &date)
{
    // 1 January 1900 is index 10, 甲戌.
    return int(QDate(1900, 1, 1).daysTo(date)) + 10;
}

QString ganZhi(int index)
{
    // Both cycles advance together, so names repeat after 60. The index must not be negative,
    // because % would keep the sign.
    return QString::fromUtf8(kStems[index % 10]) + QString::fromUtf8(kBranches[index % 12]);
}

QString animal(int yearIndex)
{
    return QString::fromUtf8(kAnimals[yearIndex % 12]);
}

// ---------------------------------------------------------------- texts

QString monthName(int month, bool leap)
{
    QString name;
    if (month == 1)
        name = QStringLiteral("正");
    else if (month == 11)
        name = QStringLiteral("十一");
    else if (month == 12)
        name = QStringLiteral("腊");
    else if (month >= 2 && month <= 10)
        name = digit(month);
    return (leap ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString dayName(int day)
{
    if (day >= 1 && day <= 10)
        return QStringLiteral("初") + digit(day);
    if (day <= 19)
        return QStringLiteral("十") + digit(day - 10);
    if (day == 20)
        return QStringLiteral("二十");
    if (day <= 29)
        return QStringLiteral("廿") + digit(day - 20);
    if (day == 30)
        return QStringLiteral("三十");
    return {};
}

QString yearInWords(int year)
{
    QString words;
    for (QChar c : QString::number(year))
        words += c == QLatin1Char('0') ? QStringLiteral("零") : digit(c.digitValue());
    return words + QStringLiteral("年");
}

QString weekdayName(const QDate &date)
{
    return QStringLiteral("星期") + digit(date.dayOfWeek() % 7);
}

// Converts ISO weeks, which start on Monday, to weeks that start on Sunday, with week 1 holding 1
// January.
int weekNumber(const QDate &date)
{
    int iso = date.weekNumber();
    const bool sunday = date.dayOfWeek() == 7;
    // These days still carry the old year's ISO number: Friday 1 January 2021 is ISO week 53 and
    // gives 1, Sunday the 3rd gives 2.
    if (date.month() == 1 && iso > 50)
        return sunday && date.day() != 1 ? 2 : 1;
    const QDate newYear(date.year(), 1, 1);
    // In such a year ISO week 1 is already the second week here: 4 January 2021 gives 2. When 1
    // January is a Sunday, the Monday after it shares its week, so nothing shifts.
    if (newYear.weekNumber() > 50 && newYear.dayOfWeek() != 7)
        ++iso;
    // 28 December is always in the last ISO week: 30 December 2024 gives 52 + 1 = 53.
    if (iso == 1 && date.month() == 12)
        return QDate(date.year(), 12, 28).weekNumber() + 1;
    return sunday ? iso + 1 : iso;
}

QDate firstCellOfPage(int year, int month)
{
    const QDate first(year, month, 1);
    const int back = first.dayOfWeek() % 7; // days since the Sunday before
    // A month that starts on a Sunday gets a full week of the previous month first: the page for
    // October 2023 starts on 24 September.
    return first.addDays(-(back == 0 ? 7 : back));
}

FestivalLists FestivalLists::fromLines(const QStringList &solar, const QStringList &lunar, const QStringList &week)
{
    FestivalLists lists;
    readLines(solar, lists.solar);
    readLines(lunar, lists.lunar);
    readLines(week, lists.week);
    return lists;
}

QString cellLunarText(const QDate &date)
{
    const Lunar lunar = toLunar(date);
    if (!lunar.isValid())
        return {};
    // A solar term takes precedence over the month name, and that over the day name.
    const int term = termOfDay(date);
    if (term >= 0)
        return termName(term);
    return lunar.day == 1 ? monthName(lunar.month, lunar.leap) : dayName(lunar.day);
}

QString cellFestivalText(const QDate &date, const FestivalLists &festivals)
{
    QStringList found;
    const auto add = [&found](const QString &name) {
        if (!name.isEmpty())
            found << name;
    };
    const Lunar lunar = toLunar(date);
    if (lunar.isValid()) {
        const Lunar next = toLunar(date.addDays(1));
        // Day "00" stands for the eve of a month, so "0100" hits New Year's Eve whether the last
        // month has 29 or 30 days.
        if (next.isValid() && next.day == 1)
            add(festivals.lunar.value(twoDigits(next.month) + QStringLiteral("00")));
        // Festivals fall in the regular month, not in its leap repetition.
        if (!lunar.leap)
            add(festivals.lunar.value(twoDigits(lunar.month) + twoDigits(lunar.day)));
    }
    add(festivals.solar.value(twoDigits(date.month()) + twoDigits(date.day())));
    const int occurrence = (date.day() - 1) / 7 + 1;
    const int weekday = date.dayOfWeek() % 7;
    // The key is month, occurrence, weekday with Sunday as 0: 12 May 2024, the second Sunday,
    // looks up "0520". A fifth occurrence is left to the next lookup.
    if (occurrence <= 4)
        add(festivals.week.value(twoDigits(date.month()) + QString::number(occurrence) + QString::number(weekday)));
    // Here "5" means the last such weekday of the month, which may also be the fourth: Monday 27
    // May 2024 looks up both "0541" and "0551".
    if (date.day() > date.daysInMonth() - 7)
        add(festivals.week.value(twoDigits(date.month()) + QStringLiteral("5") + QString::number(weekday)));
    return found.join(QLatin1Char(' ')).trimmed();
}

QString lunarWords(const QDate &date)
{
    const Lunar lunar = toLunar(date);
    if (!lunar.isValid())
        return {};
    // The year is the lunar one, so 1 January 2024 reads 二零二三年.
    return yearInWords(lunar.year) + monthName(lunar.month, lunar.leap) + dayName(lunar.day);
}

QString ganZhiText(const QDate &date)
{
    const int year = yearIndex(date);
    return ganZhi(year) + QStringLiteral("(") + animal(year) + QStringLiteral(")年") + ganZhi(monthIndex(date)) +
           QStringLiteral("月") + ganZhi(dayIndex(date)) + QStringLiteral("日");
}

QString hintText(const QDate &date, const FestivalLists &festivals)
{
    QString text = QStringLiteral("公元= %1年%2月%3日 %4  第%5周")
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(weekdayName(date))
                       .arg(weekNumber(date));
    text += QStringLiteral("\n农历= ") + lunarWords(date);
    text += QStringLiteral("\n干支= ") + ganZhiText(date);
    const QString festival = cellFestivalText(date, festivals);
    if (!festival.isEmpty())
        text += QStringLiteral("\n节日= ") + festival;
    return text;
}

} // namespace qh::lss
