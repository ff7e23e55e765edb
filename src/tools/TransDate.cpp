/*
 * Converts solar dates to lunar dates by counting days through packed tables, and collects the
 * festival names of a solar date. toLunar() turns the date into a day count and subtracts whole
 * lunar years, then months, until the rest falls inside a month. leapMonth(), monthDays() and
 * termDay() unpack the tables and return 0 outside them. easter() combines a solar term with the
 * lunar conversion, and festivals() adds its result to the fixed lists. setDate() stores the
 * results for one date, from which lunarText() and Feast() answer.
 */
#include "TransDate.h"

#include "LunarTables.h"

#include <array>

namespace qh {

namespace {

using namespace lunar_tables;

// The first and last year the packed tables are indexed for; changing either one requires tables
// that match, because offsets are counted from kFirstYear.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2056;

bool inTable(int lunarYear)
{
    return lunarYear >= kFirstYear && lunarYear <= kLastYear;
}

// Does no range check of its own: the year must have passed inTable() first, as monthDays()
// ensures.
bool bitSet(int lunarYear, int bit)
{
    return (kConverterMonths[lunarYear - kFirstYear] >> bit) & 1;
}

// Adds the twelve months and, in a leap year, the doubled one. Without a leap month, leap is 0 and
// equals no m; six long and six short months then give 6 * 30 + 6 * 29 = 354.
int yearDays(int lunarYear)
{
    int days = 0;
    const int leap = TTransDate::leapMonth(lunarYear);
    for (int m = 1; m <= 12; ++m) {
        days += TTransDate::monthDays(lunarYear, m, false);
        if (m == leap)
            days += TTransDate::monthDays(lunarYear, m, true);
    }
    return days;
}

// Festivals on the n-th weekday of a month (ISO weekday, 1 = Monday).
struct WeekFestival {
    // The weekday runs to 7 for Sunday, so {5, 2, 7} is the second Sunday of May.
    int month, occurrence, weekday;
    const char *name;
};
const WeekFestival kWeekFestivals[] = {
    {1, 1, 7, "黑人日"},
    {4, 3, 7, "世界儿童日"},
    {4, 4, 3, "秘书节"},
    {5, 2, 7, "母亲节 救助贫困母亲日"},
    {5, 3, 7, "全国助残日"},
    {5, 3, 2, "国际牛奶日"},
    {6, 3, 7, "父亲节"},
    {7, 1, 6, "国际合作节"},
    {7, 3, 7, "被奴役国家周"},
    {9, 1, 1, "劳动日"},
    {9, 3, 6, "全民国防教育日"},
    {9, 3, 2, "国际和平日(2002年前)"},
    {9, 4, 7, "国际聋人节 世界儿童日"},
    {10, 1, 1, "国际住房日"},
    {10, 2, 1, "感恩节(Canada) Thanksgiving Day"},
    {10, 2, 3, "国际减轻自然灾害日"},
    {12, 2, 7, "国际儿童电视广播日"},
};

// Festivals on a weekday within the last seven days of a month.
struct LastWeekFestival {
    int month, weekday;
    const char *name;
};
const LastWeekFestival kLastWeekFestivals[] = {
    {1, 7, "世界麻风日"},
    {3, 1, "全国中小学生安全教育日"},
    {9, 7, "国际海事日 世界心脏日"},
};

struct DayFestival {
    // January has no leading zero: C++ would read 0101 as an octal number and the entry would
    // match the wrong day.
    int monthDay; // MMDD
    const char *name;
};
const DayFestival kDayFestivals[] = {
    {101, "元旦"}, {202, "世界湿地日"}, {207, "国际声援南非日"}, {210, "国际气象节"}, {214, "情人节"},
    {215, "中国12亿人口日"}, {221, "反对殖民制度斗争日"}, {224, "第三世界青年日"}, {228, "世界居住条件调查日"},
    {301, "国际海豹日"}, {303, "全国爱耳日"}, {305, "学雷锋纪念日 中国青年志愿者服务日"}, {308, "国际劳动妇女节"},
    {312, "植树节 孙中逝世纪念日"}, {314, "国际警察日"}, {315, "国际消费者权益日"},
    {316, "手拉手情系贫困小伙伴全国统一行动日"}, {317, "中国国医节 国际航海日"}, {318, "全国科技人才活动日"},
    {321, "世界森林日 消除种族歧视国际日 世界儿歌日 世界睡眠日"}, {322, "世界水日"}, {323, "世界气象日"},
    {324, "世界防治结核病日"}, {330, "巴勒斯坦国土日"}, {331, "安全教育日"}, {401, "愚人节 全国爱国卫生运动日"},
    {402, "国际儿童图书日"}, {407, "世界卫生日"}, {421, "全国企业家活动日"}, {422, "世界地球日 世界法律日"},
    {423, "世界图书图书和版权日 莎士比亚节"}, {424, "世界青年反对殖民主义日 亚非新闻工作者日"},
    {425, "全国预防接种宣传日"}, {426, "世界知识产权日"}, {427, "联谊城日"}, {430, "全国交通安全反思日"},
    {501, "国际劳动节 国际示威游行日"}, {503, "世界哮喘日"}, {504, "中国青年节 五四运动纪念日 科技传播日"},
    {505, "全国碘缺乏病防治日"}, {508, "世界红十字日 世界微笑日"}, {512, "国际护士节"}, {515, "世界家庭(咨询)日"},
    {517, "世界电信日"}, {518, "国际博物日"}, {520, "中国学生营养日 全国母乳喂养宣传日"},
    {526, "世界向人体条件挑战日"}, {530, "『五卅』反对帝国主义运动纪念日"}, {531, "世界无烟日"},
    {601, "国际儿童节"}, {605, "国际环境保护日"}, {606, "全国爱眼日"}, {611, "中国人口日"},
    {617, "防治荒漠化和干旱日"}, {620, "世界难民日"}, {622, "中国儿童慈善活动日"},
    {623, "国际奥林匹克日 世界手球日"}, {625, "全国土地日"}, {626, "国际禁毒日 国际宪章日"},
    {630, "世界青年联欢节"}, {701, "中国共产党建党日 世界建筑日 香港回归日 亚洲\"三十亿人口日\""},
    {702, "国际体育记者日"}, {707, "中国人民抗日战争纪念日"}, {711, "世界(50亿)人口日"},
    {726, "世界语(言)创建日"}, {728, "第一次世界大战爆发"}, {730, "非洲妇女日"}, {801, "中国建军节"},
    {806, "国际电影节"}, {808, "中国男子节（爸爸节）"}, {815, "日本正式宣布无条件投降日"},
    {826, "全国律师咨询日"}, {903, "中国抗日战争胜利纪念日"}, {908, "世界扫盲日 国际新闻工作者日"},
    {909, "毛泽东逝世纪念日"}, {910, "中国教师节"}, {914, "世界清洁地球日"}, {916, "国际臭氧层保护日"},
    {918, "九.一八事变纪念日"}, {920, "国际爱牙日"}, {921, "国际和平日(2002年后)"}, {927, "世界旅游日"},
    {928, "孔子诞辰纪念日"}, {1001, "国庆节 国际音乐日 国际老人节"}, {1002, "国际和平与民主自由斗争日"},
    {1004, "世界动物日"}, {1008, "全国高血压日 世界视觉日 国际左撇子日"}, {1009, "世界邮政日(万国邮联日)"},
    {1010, "辛亥革命纪念日 世界精神卫生日 世界居室卫生日"}, {1011, "声援南非政治犯日"},
    {1013, "世界保健日 国际教师节 中国少年先锋队诞辰日 采用格林威治时间为国际标准世界日"},
    {1014, "世界标准日"}, {1015, "国际盲人节（白手杖日）"}, {1016, "世界粮食日"}, {1017, "世界消除贫困日"},
    {1022, "世界传统医药日"}, {1024, "联合国日 世界发展信息日"}, {1028, "世界\"男性健康日\""},
    {1031, "万圣节前晚 世界勤俭日"}, {1101, "万圣节"}, {1102, "万灵节"}, {1107, "十月社会主义革命纪念日"},
    {1108, "中国记者日"}, {1109, "全国消防安全宣传教育日"}, {1110, "世界青年节"},
    {1111, "国际科学与和平周（本日所属的一周）"}, {1112, "孙中山诞辰纪念日"}, {1114, "世界糖尿病日"},
    {1117, "国际大学生节 世界学生节"}, {1121, "世界问候日 世界电视日"}, {1129, "国际声援巴勒斯坦人民国际日"},
    {1201, "世界艾滋病日"}, {1202, "废除一切形式奴役世界日"}, {1203, "世界残疾人日"}, {1204, "中国法制宣传日"},
    {1205, "国际经济和社会发展志愿人员日 世界弱能人士日"}, {1207, "国际民航日"},
    {1209, "一二.九运动纪念日 世界足球日"}, {1210, "世界人权日"}, {1211, "世界防治哮喘日"},
    {1212, "西安事变纪念日"}, {1213, "南京大屠杀（1937年）纪念日"}, {1215, "世界强化免疫日"},
    {1220, "澳门回归纪念日"}, {1221, "国际篮球日"}, {1224, "平安夜"}, {1225, "圣诞节"},
    {1226, "毛泽东诞辰纪念日 圣诞节送礼日"}, {1229, "国际生物多样性日"},
};

// Day serial with 1899-12-31 as 1.
qint64 daySerial(const QDate &date)
{
    return QDate(1899, 12, 30).daysTo(date);
}

} // namespace

int TTransDate::leapMonth(int lunarYear)
{
    if (!inTable(lunarYear))
        return 0;
    const int offset = lunarYear - kFirstYear;
    // One byte holds two years, the even offset in the high half. 1900 has offset 0 and 1901 has
    // offset 1, so both read byte 0; 2017 has offset 117 and reads the low half of byte 58.
    const quint8 pair = kConverterLeapMonths[offset / 2];
    return offset % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

// A set bit means 30 days, a clear one 29. Asking for the leap form of a month that is not doubled
// gives 0.
int TTransDate::monthDays(int lunarYear, int month, bool leap)
{
    if (!inTable(lunarYear) || month < 1 || month > 12)
        return 0;
    const int leapAt = leapMonth(lunarYear);
    int bit;
    if (leap) {
        if (month != leapAt)
            return 0;
        bit = 15 - leapAt;
    } else {
        // Bits run downwards from 15 in calendar order, and a leap month takes a place of its own.
        // With leap month 6, month 6 is bit 10, its double bit 9 and month 7 bit 8; without a leap
        // month, month 7 is bit 9.
        bit = leapAt == 0 || month <= leapAt ? 16 - month : 15 - month;
    }
    return bitSet(lunarYear, bit) ? 30 : 29;
}

int TTransDate::termDay(int year, int term)
{
    if (year < kFirstYear || year > kLastYear || term < 0 || term > 23)
        return 0;
    // A year takes 12 bytes, one for each pair of terms. The even term is stored as days before
    // the 15th and the odd one as days after it: halves of 9 and 6 give the 6th and the 21st.
    const quint8 packed = kConverterTermDays[(year - kFirstYear) * 12 + term / 2];
    return term % 2 == 0 ? 15 - (packed >> 4) : 15 + (packed & 0x0F);
}

TLunarDate TTransDate::toLunar(const QDate &date)
{
    TLunarDate lunar;
    // Makes 1900-01-01 equal to 1, which is day 1 of the twelfth lunar month of 1899. That month
    // has 30 days here, so 1900-01-31 gives 31 and, after the subtraction below, 0: the first day
    // of lunar 1900.
    qint64 c = daySerial(date) - 1;
    if (!date.isValid() || c < 1)
        return lunar;
    if (c <= 30)
        return TLunarDate{1899, 12, int(c), false};
    c -= 31;
    int year = kFirstYear;
    for (; year <= kLastYear; ++year) {
        const int length = yearDays(year);
        if (c < length)
            break;
        c -= length;
    }
    if (year > kLastYear)
        return lunar; // beyond lunar 2056
    const int leapAt = leapMonth(year);
    for (int month = 1; month <= 12; ++month) {
        const int days = monthDays(year, month, false);
        if (c < days)
            return TLunarDate{year, month, int(c) + 1, false};
        c -= days;
        // The doubled month follows directly after the ordinary month of the same number, so it
        // must be tried before the loop moves on.
        if (month == leapAt) {
            const int leapDays = monthDays(year, month, true);
            if (c < leapDays)
                return TLunarDate{year, month, int(c) + 1, true};
            c -= leapDays;
        }
    }
    // Not reached with a count that fits the year, since yearDays() adds up the same months.
    return lunar;
}

// Returns an invalid date for years outside the table, where termDay() gives 0 and no day matches.
QDate TTransDate::easter(int year)
{
    QDate equinox;
    const QDate from(year, 3, 16);
    for (int i = 0; i < 36 && !equinox.isValid(); ++i) {
        const QDate day = from.addDays(i);
        if (day.month() == 3 && day.day() == termDay(year, 5))
            equinox = day;
    }
    if (!equinox.isValid())
        return {};
    const TLunarDate lunar = toLunar(equinox);
    // Takes the 15th as the full moon, in this lunar month or the next. From day 20 of a 29-day
    // month it is 29 - 20 + 15 = 24 days away.
    const int toFullMoon = lunar.lDay <= 15
        ? 15 - lunar.lDay
        : monthDays(lunar.lYear, lunar.lMonth, lunar.FlagLeapMonth) - lunar.lDay + 15;
    const QDate fullMoon = equinox.addDays(toFullMoon);
    // Strictly after: a Sunday full moon moves a whole week on.
    return fullMoon.addDays(7 - fullMoon.dayOfWeek() % 7);
}

QString TTransDate::festivals(const QDate &date)
{
    QString text;
    const int month = date.month();
    const int day = date.day();
    const int weekday = date.dayOfWeek();
    // Days 1 to 7 give 1 and days 22 to 28 give 4, whatever weekday the month begins on.
    const int occurrence = (day - 1) / 7 + 1;

    const QDate marchTwentyFirst(date.year(), 3, 21);
    // The cheap range test comes first, so that easter() with its table walk is not run for dates
    // in the rest of the year.
    if (date >= marchTwentyFirst && date <= QDate(date.year(), 4, 25) && date == easter(date.year()))
        text = QStringLiteral("复活节 Easter Sunday");
    if (month == 11 && weekday == 4 && occurrence == 4)
        text += QStringLiteral("感恩节(United States) Thanksgiving Day ");
    for (const WeekFestival &f : kWeekFestivals) {
        if (f.month == month && f.occurrence == occurrence && f.weekday == weekday)
            text += QString::fromUtf8(f.name) + QLatin1Char(' ');
    }
    // In a month of 31 days this means the 25th to the 31st, a span that holds each weekday
    // exactly once.
    const bool lastWeek = day > date.daysInMonth() - 7;
    for (const LastWeekFestival &f : kLastWeekFestivals) {
        if (lastWeek && f.month == month && f.weekday == weekday)
            text += QString::fromUtf8(f.name) + QLatin1Char(' ');
    }
    for (const DayFestival &f : kDayFestivals) {
        if (f.monthDay == month * 100 + day) {
            text += QString::fromUtf8(f.name);
            break;
        }
    }
    return text;
}

void TTransDate::setDate(const QDate &date)
{
    // A new converter holds a null date, so setting a null date also returns here and leaves the
    // lunar date and the text empty.
    if (date == m_date)
        return;
    m_date = date;
    m_lunar = toLunar(date);
    m_feast = festivals(date);
}

QString TTransDate::lunarText() const
{
    if (!m_lunar.isValid())
        return {};
    return QStringLiteral("%1年 %2%3月 %4日")
        .arg(m_lunar.lYear)
        .arg(m_lunar.FlagLeapMonth ? QStringLiteral("闰") : QString())
        .arg(m_lunar.lMonth)
        .arg(m_lunar.lDay);
}

QString lunarStatusText(const QDate &day)
{
    TTransDate converter;
    converter.setDate(day);
    return QStringLiteral("  农历：") + converter.lunarText() + QStringLiteral("      ") + converter.Feast();
}

} // namespace qh
