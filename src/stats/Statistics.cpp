#include "Statistics.h"

#include "data/Database.h"
#include "data/ItemCaptions.h"
#include "data/Values.h"

#include <cmath>

namespace qh {

const QVector<StatCategory> &statCategories()
{
    static const QVector<StatCategory> categories = {
        {"Sex", "性别", "stat_sex", "sextong", false},
        {"Nation", "民族", "stat_nation", "nationtong", false},
        {"Polity", "政治面貌", "stat_polity", "zhengtong", false},
        {"Marriage", "婚姻状况", "stat_marriage", "marrtong", false},
        {"Literacy", "文化程度", "stat_literacy", "wengtong", false},
        {"Specialty", "所学专业", "stat_specialty", "zhuanyetong", false},
        {"gl", "工龄", "stat_total", "zonggonglintong", true},
        {"Department", "部门", "stat_department", "depatong", false},
        {"Technical", "职称", "stat_technical", "techtong", false},
        {"Business", "职务", "stat_business", "busstong", false},
        {"WorkType", "工种", "stat_worktype", "worktong", false},
        {"bdwgl", "本单位工龄", "stat_seniority", "gonglintong", true},
        {"", "年    龄", "stat_age", "agetong", false},
    };
    return categories;
}

int findStatCategory(const QString &numberOrColumn)
{
    bool isNumber = false;
    const int number = numberOrColumn.toInt(&isNumber);
    if (isNumber)
        return number >= 0 && number < statCategories().size() ? number : -1;
    const QString wanted = numberOrColumn.trimmed();
    if (wanted.compare(QLatin1String("age"), Qt::CaseInsensitive) == 0 || wanted == QLatin1String("年龄"))
        return kAgeCategory;
    for (int i = 0; i < statCategories().size(); ++i) {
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
        const QString column = QLatin1String(c.column);
        // By column: the custom names are not kept in the categories' order.
        list << (captions.contains(column) ? captions.value(column).caption : QString::fromUtf8(c.caption));
    }
    return list;
}

int ageInYears(const QDate &birth, const QDateTime &now)
{
    const qint64 ms = QDateTime(birth, QTime(0, 0)).msecsTo(now);
    return int(std::floor(double(ms) / (365.25 * 86400000.0)));
}

const QStringList &ageBrackets()
{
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
    const double share = total > 0 ? double(count) * 100.0 / double(total) : 0.0;
    return QString::number(share, 'f', 2) + QLatin1Char('%');
}

QString statTitle(const QString &caption)
{
    return QStringLiteral("按“%1”统计人数").arg(caption);
}

namespace {

Statistic ageStatistic(Database &db, const QDateTime &now)
{
    Statistic s;
    QVector<qint64> brackets(ageBrackets().size(), 0);
    qint64 unknown = 0;
    const ResultSet rows = db.query(QStringLiteral("select BirthDate, count(*) as SumDept from baseinfo "
                                                   "where sflz=0 group by BirthDate"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 count = rows.integer(r, QStringLiteral("SumDept"));
        s.total += count;
        const QDate birth = values::parseDate(rows.text(r, QStringLiteral("BirthDate")).left(10));
        if (!birth.isValid()) {
            unknown += count;
            continue;
        }
        const int age = ageInYears(birth, now);
        brackets[qBound(0, age < 20 ? 0 : age / 10 - 1, int(brackets.size()) - 1)] += count;
    }
    for (int i = 0; i < brackets.size(); ++i)
        s.groups.append({ageBrackets()[i], brackets[i]});
    if (unknown > 0)
        s.groups.append({unknownBirthLabel(), unknown});
    return s;
}

} // namespace

Statistic computeStatistic(Database &db, int category, const QDateTime &now)
{
    if (category == kAgeCategory)
        return ageStatistic(db, now);
    const StatCategory &c = statCategories().at(category);
    const QString column = Database::quoteIdentifier(QLatin1String(c.column));
    // count(*): every employee is in exactly one group; missing and empty values are one group.
    const ResultSet rows = db.query(QStringLiteral("select coalesce(%1, '') as GroupValue, count(*) as SumDept "
                                                   "from baseinfo where sflz=0 group by GroupValue")
                                        .arg(column));
    Statistic s;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString label = rows.text(r, QStringLiteral("GroupValue"));
        if (c.years && !label.isEmpty())
            label += QStringLiteral("年");
        const qint64 count = rows.integer(r, QStringLiteral("SumDept"));
        s.groups.append({label, count});
        s.total += count;
    }
    return s;
}

} // namespace qh
