#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qh {

class Database;

// A category of the statistics window: the personnel column it groups by (an
// empty column for the age), its built-in caption, the main menu command that
// presets it and the permission that command needs.
struct StatCategory {
    const char *column;
    const char *caption;
    const char *commandId;
    const char *permission;
    bool years; // the groups are numbers of years: labelled "5年"
};
// The thirteen categories in the order of the window's list; 12 is the age.
const QVector<StatCategory> &statCategories();
constexpr int kAgeCategory = 12;
// The category of a number ("0".."12") or a column name (case ignored); -1 for none.
int findStatCategory(const QString &numberOrColumn);

// The list's captions: the custom captions of the twelve columns, looked up by
// column, then "年    龄".
QStringList statCategoryCaptions(Database &db);

struct StatGroup {
    QString label;
    qint64 count = 0;
};
// The groups of one category among the current employees, and their number.
// Missing and empty values are one group with an empty label; for the age,
// the six brackets and, when there are any, the employees without a valid
// birth date in a line "出生日期不详" after them. The groups add up to `total`.
struct Statistic {
    QVector<StatGroup> groups;
    qint64 total = 0;
};
Statistic computeStatistic(Database &db, int category, const QDateTime &now = QDateTime::currentDateTime());

// All thirteen at once, in category order, from one reading of the personnel table.
QVector<Statistic> computeAllStatistics(Database &db, const QDateTime &now = QDateTime::currentDateTime());

// Whole years between a birth date and `now`, a year counted as 365.25 days.
int ageInYears(const QDate &birth, const QDateTime &now);
// The six bracket labels, "20岁以下" … "60岁以上".
const QStringList &ageBrackets();
QString unknownBirthLabel();
// "37.50%": the share of `count` in `total`, two decimals; "0.00%" for an empty total.
QString shareText(qint64 count, qint64 total);
// "按“性别”统计人数"
QString statTitle(const QString &caption);

} // namespace qh
