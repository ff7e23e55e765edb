#include "Statistics.h"

#include "data/PersonnelItems.h"

#include "data/Database.h"
#include "data/ItemCaptions.h"
#include "data/Values.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace qh {

namespace {

// A statistic over a personnel item, captioned as the item is.
StatCategory itemStatistic(const char *column, const char *commandId, const char *permission, bool years = false)
{
    const PersonnelItem &item = personnelItem(column);
    return {item.column, item.caption, commandId, permission, years};
}

} // namespace

const QVector<StatCategory> &statCategories()
{
    static const QVector<StatCategory> categories = {
        itemStatistic("Sex", "stat_sex", "sextong"),
        itemStatistic("Nation", "stat_nation", "nationtong"),
        itemStatistic("Polity", "stat_polity", "zhengtong"),
        itemStatistic("Marriage", "stat_marriage", "marrtong"),
        itemStatistic("Literacy", "stat_literacy", "wengtong"),
        itemStatistic("Specialty", "stat_specialty", "zhuanyetong"),
        itemStatistic("gl", "stat_total", "zonggonglintong", true),
        itemStatistic("Department", "stat_department", "depatong"),
        itemStatistic("Technical", "stat_technical", "techtong"),
        itemStatistic("Business", "stat_business", "busstong"),
        itemStatistic("WorkType", "stat_worktype", "worktong"),
        itemStatistic("bdwgl", "stat_seniority", "gonglintong", true),
        // The age is worked out from the birth date: no item of its own.
        {"", "年    龄", "stat_age", "agetong", false},
    };
    return categories;
}

int findStatCategory(const QString &numberOrColumn)
{
    bool isNumber = false;
    const int number = numberOrColumn.toInt(&isNumber);
    // Numeric text is settled here and never tried as a column name: "12" gives the age, "13" and
    // "-1" give -1.
    if (isNumber)
        return number >= 0 && number < statCategories().size() ? number : -1;
    const QString wanted = numberOrColumn.trimmed();
    if (wanted.compare(QLatin1String("age"), Qt::CaseInsensitive) == 0 || wanted == QStringLiteral("年龄"))
        return kAgeCategory;
    for (int i = 0; i < statCategories().size(); ++i) {
        // The age is skipped because its column is empty; otherwise blank input would match it
        // instead of giving -1.
        if (i != kAgeCategory && wanted.compare(QLatin1String(statCategories()[i].column), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList statCategoryCaptions(Database &db)
{
    const auto captions = readItemCaptions(db);
    QStringList list;
    for (const StatCategory &c : statCategories()) {
        // Column names are plain ASCII, but the built-in captions are Chinese and need decoding as
        // UTF-8.
        const QString column = QLatin1String(c.column);
        // By column: the custom names are not kept in the categories' order.
        list << (captions.contains(column) ? captions.value(column).caption : QString::fromUtf8(c.caption));
    }
    return list;
}

int ageInYears(const QDate &birth, const QDateTime &now)
{
    // From the birthday's midnight to now, counted in calendar days and the
    // time of day: no time-zone object per employee (and no hour of a former
    // summer time makes anyone older or younger).
    const qint64 ms = birth.daysTo(now.date()) * qint64(86400000) + now.time().msecsSinceStartOfDay();
    // Because a year is 365.25 days, the result can turn some hours off the birthday: 365 days and
    // 5 hours give 0, 365 days and 6 hours give 1. Rounding down also makes a birth date in the
    // future negative rather than 0.
    return int(std::floor(double(ms) / (365.25 * 86400000.0)));
}

const QStringList &ageBrackets()
{
    // The order is tied to the index arithmetic in AgeTally::add; a changed bracket needs both
    // places changed.
    static const QStringList brackets = {QStringLiteral("20岁以下"), QStringLiteral("20-29岁"), QStringLiteral("30-39岁"),
                                         QStringLiteral("40-49岁"), QStringLiteral("50-59岁"), QStringLiteral("60岁以上")};
    return brackets;
}

QString unknownBirthLabel()
{
    return QStringLiteral("出生日期不详");
}

QString shareText(qint64 count, qint64 total)
{
    // An empty total gives 0 instead of a division by zero. Each share is rounded alone, so three
    // groups of 1 in 3 show 33.33% each and add up to 99.99%.
    const double share = total > 0 ? double(count) * 100.0 / double(total) : 0.0;
    return QString::number(share, 'f', 2) + QLatin1Char('%');
}

QString statTitle(const QString &caption)
{
    return QStringLiteral("按“%1”统计人数").arg(caption);
}

namespace {

// The age brackets filled from (birth date text, number of employees) pairs.
class AgeTally {
public:
    // One moment is kept for the whole tally, so all employees are measured against the same time.
    explicit AgeTally(const QDateTime &now) : m_now(now), m_brackets(ageBrackets().size(), 0) {}

    void add(const QString &birthText, qint64 count)
    {
        // Counted before the date is checked, so employees without a valid birth date are still
        // part of the total.
        m_total += count;
        // Only the first ten characters are parsed, which drops a time of day after a date such as
        // "1980-05-01 00:00:00".
        const QDate birth = values::parseDate(birthText.left(10));
        if (!birth.isValid()) {
            m_unknown += count;
            return;
        }
        const int age = ageInYears(birth, m_now);
        // Under 20, negative ages included, goes to bracket 0; then 20 gives 20 / 10 - 1 = 1 and
        // 59 gives 4. An age of 73 would give 6 and is held at the last index, 5.
        m_brackets[qBound(0, age < 20 ? 0 : age / 10 - 1, int(m_brackets.size()) - 1)] += count;
    }

    Statistic result() const
    {
        Statistic s;
        s.total = m_total;
        // Brackets with no employees are listed too, so the six lines keep their places.
        for (int i = 0; i < m_brackets.size(); ++i)
            s.groups.append({ageBrackets()[i], m_brackets[i]});
        if (m_unknown > 0)
            s.groups.append({unknownBirthLabel(), m_unknown});
        return s;
    }

private:
    QDateTime m_now;
    QVector<qint64> m_brackets;
    qint64 m_unknown = 0;
    qint64 m_total = 0;
};

Statistic ageStatistic(Database &db, const QDateTime &now)
{
    AgeTally tally(now);
    // Grouping by the stored text means each distinct birth date is parsed once, however many
    // employees share it.
    const ResultSet rows = db.query(QStringLiteral("select BirthDate, count(*) as SumDept from baseinfo "
                                                   "where sflz=0 group by BirthDate"));
    for (int r = 0; r < rows.rowCount(); ++r)
        tally.add(rows.text(r, QStringLiteral("BirthDate")), rows.integer(r, QStringLiteral("SumDept")));
    return tally.result();
}

QString groupLabel(const StatCategory &c, const QString &value)
{
    // A missing value stays empty rather than becoming a bare "年"; 5 becomes "5年".
    return c.years && !value.isEmpty() ? value + QStringLiteral("年") : value;
}

// How many rows hold each value of one column. A text is counted by its
// bytes as the statement holds them, so the pass over 100,000 employees makes
// no string per cell; the few distinct values become strings at the end.
class CellCounts {
public:
    void add(const Statement &st, int column)
    {
        switch (st.cellType(column)) {
        case RowBuffer::Integer:
        case RowBuffer::Real:
        {
            const QVariant value = st.column(column);
            auto &[shown, count] = m_numbers[{value.toDouble(), value.typeId()}];
            shown = value;
            ++count;
            return;
        }
        case RowBuffer::Null:
            ++m_texts[std::string()];
            return;
        default: {
            const QByteArrayView bytes = st.textBytes(column);
            const std::string_view key(bytes.data(), size_t(bytes.size()));
            const auto found = m_texts.find(key);
            if (found != m_texts.end())
                ++found->second;
            else
                m_texts.emplace(std::string(key), 1);
        }
        }
    }

    // Each value once with its count: numbers as they were read, texts as strings.
    template<typename Visit>
    void forEach(Visit visit) const
    {
        for (const auto &[order, number] : m_numbers)
            visit(number.first, number.second);
        for (const auto &[bytes, count] : m_texts)
            visit(QVariant(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))), count);
    }

private:
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
    };
    std::map<std::pair<double, int>, std::pair<QVariant, qint64>> m_numbers;
    std::unordered_map<std::string, qint64, BytesHash, std::equal_to<>> m_texts;
};

// The groups of one column in value order: numbers before texts, as the
// file's engine orders a group-by, and a missing value one group with the
// empty text (a server's number column holds no empty text at all).
class GroupTally {
public:
    void add(const QVariant &value, qint64 count)
    {
        const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
        m_counts[number ? Key{0, value.toDouble(), value.toString()} : Key{1, 0.0, value.toString()}] += count;
    }

    void add(const CellCounts &counts)
    {
        counts.forEach([this](const QVariant &value, qint64 count) { add(value, count); });
    }

    Statistic result(const StatCategory &category) const
    {
        Statistic s;
        for (const auto &[key, count] : m_counts) {
            s.groups.append({groupLabel(category, std::get<2>(key)), count});
            s.total += count;
        }
        return s;
    }

private:
    using Key = std::tuple<int, double, QString>;
    std::map<Key, qint64> m_counts;
};

} // namespace

QVector<Statistic> computeAllStatistics(Database &db, const QDateTime &now)
{
    // One pass over the current employees; each column's groups in value order,
    // as the single statistic's group-by gives them.
    const QVector<StatCategory> &categories = statCategories();
    QStringList columns;
    for (int i = 0; i < kAgeCategory; ++i)
        columns << Database::quoteIdentifier(QLatin1String(categories[i].column));
    Statement st(db, QStringLiteral("select %1, BirthDate from baseinfo where sflz=0").arg(columns.join(QLatin1Char(','))));
    std::vector<CellCounts> counts(size_t(kAgeCategory) + 1);
    while (st.step()) {
        for (int i = 0; i <= kAgeCategory; ++i)
            counts[size_t(i)].add(st, i);
    }
    QVector<Statistic> all;
    for (int i = 0; i < kAgeCategory; ++i) {
        GroupTally tally;
        tally.add(counts[size_t(i)]);
        all << tally.result(categories[i]);
    }
    AgeTally ages(now);
    counts[size_t(kAgeCategory)].forEach([&ages](const QVariant &birth, qint64 count) { ages.add(birth.toString(), count); });
    all << ages.result();
    return all;
}

Statistic computeStatistic(Database &db, int category, const QDateTime &now)
{
    if (category == kAgeCategory)
        return ageStatistic(db, now);
    const StatCategory &c = statCategories().at(category);
    const QString column = Database::quoteIdentifier(QLatin1String(c.column));
    // count(*): every employee is in exactly one group.
    const ResultSet rows = db.query(
        QStringLiteral("select %1 as GroupValue, count(*) as SumDept from baseinfo where sflz=0 group by %1").arg(column));
    GroupTally tally;
    for (int r = 0; r < rows.rowCount(); ++r)
        tally.add(rows.value(r, 0), rows.integer(r, QStringLiteral("SumDept")));
    return tally.result(c);
}

} // namespace qh
