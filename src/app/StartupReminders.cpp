/*
 * Finds what falls due between today and a number of days ahead, and reports it in two shapes:
 * counts in text boxes for the start, and dated items for a list. The dated columns of the side
 * tables are described once, in dueColumns, and both shapes build their SQL on the same
 * from-and-where text, so a count and its list pick the same records. Birthdays recur, so they go
 * through a condition on month and day that callers embed in their own statement together with its
 * values. Nothing is remembered between calls; database, settings and today's date come from the
 * caller.
 */
#include "StartupReminders.h"

#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/Values.h"
#include "documents/DocumentRules.h"

#include <algorithm>

namespace qh {

namespace {

// Characters 6 to 10 of a yyyy-MM-dd text, so 1985-03-07 gives 03-07. Both parts are zero-padded,
// which lets a plain text comparison follow the calendar.
const QString kMonthDay = QStringLiteral("substr(BirthDate, 6, 5)");

// A dated column of a side record whose coming dates the reminders count.
struct DueColumn {
    ReminderKind kind;
    const char *table;
    const char *column;
    const char *countLabel; // the start-up box's line
    const char *dueLabel;   // the item's label in a list
    // Pasted directly behind the last placeholder, so it needs its own leading space and "and". It
    // must hold no placeholder, because the callers bind just the two dates.
    const char *extra = ""; // SQL without values ANDed to the range
};

// The order of the rows is the order of the lines in a start-up box. A further dated column needs
// only a row here to be both counted and listed.
const QList<DueColumn> &dueColumns()
{
    static const QList<DueColumn> columns = {
        {ReminderKind::Contracts, "ldht", "EndDate", "劳动合同即将到期：", "劳动合同到期"},
        {ReminderKind::Contracts, "ldht", "End1", "第一次续签将到期：", "第一次续签到期"},
        {ReminderKind::Contracts, "ldht", "End2", "第二次续签将到期：", "第二次续签到期"},
        {ReminderKind::Contracts, "ldht", "End3", "第三次续签将到期：", "第三次续签到期"},
        {ReminderKind::Contracts, "ldht", "End4", "第四次续签将到期：", "第四次续签到期"},
        {ReminderKind::Contracts, "ldht", "End5", "第五次续签将到期：", "第五次续签到期"},
        {ReminderKind::Certificates, "zhengjian", "Z_Fu1", "第一次复审将到期：", "第一次复审到期"},
        {ReminderKind::Certificates, "zhengjian", "Z_Fu2", "第二次复审将到期：", "第二次复审到期"},
        {ReminderKind::Certificates, "zhengjian", "Z_Fu3", "第三次复审将到期：", "第三次复审到期"},
        {ReminderKind::Certificates, "zhengjian", "Z_Fu4", "第四次复审将到期：", "第四次复审到期"},
        {ReminderKind::Leave, "qingjia", "Xjrq", "销假即将到期人员：", "销假到期", " and t.zt='未销假'"},
    };
    return columns;
}

// The pointers lead into the static list and so stay valid after the call. Documents and Birthdays
// have no row there and give an empty result; they are queried separately.
QList<const DueColumn *> dueColumnsOf(ReminderKind kind)
{
    QList<const DueColumn *> found;
    for (const DueColumn &c : dueColumns()) {
        if (c.kind == kind)
            found << &c;
    }
    return found;
}


// The column's records that fall in [from, to] with their current employee
// (values: from, to): what the start-up box counts and a list shows alike.
QString dueRecordsFrom(const DueColumn &c)
{
    // The subquery settles on one baseinfo row, the lowest id with sflz = 0, so several rows with
    // the same BID cannot multiply a record. A record whose BID has no such row falls out of the
    // join. Both ends of the range count. Table and column names are put in as text because SQL
    // cannot bind them; they come from the constant table alone.
    return QStringLiteral("from %1 t join baseinfo b on b.id = "
                          "(select min(e.id) from baseinfo e where e.BID = t.BID and e.sflz = 0) "
                          "where t.%2 between ? and ?%3")
        .arg(QLatin1String(c.table), QLatin1String(c.column), QString::fromUtf8(c.extra));
}

int currentCount(Database &db, const DueColumn &c, const QDate &from, const QDate &to)
{
    return db.scalar(QStringLiteral("select count(*) ") + dueRecordsFrom(c), {values::dateText(from), values::dateText(to)})
        .toInt();
}

} // namespace

// Expects `from` not to be after `to`: reversed dates would be read as a period that wraps over
// the new year. The placeholders stand in the order of params.
BirthdayFilter birthdayFilter(const QDate &from, const QDate &to)
{
    // A whole year only when the period truly holds every day of one: 366 days,
    // or 365 without a 29 February (whose birthdays then fall on the 28th).
    const qint64 days = from.daysTo(to) + 1;
    // 2023-03-01 to 2024-02-28 is 365 days without a leap day and counts as a whole year.
    // 2024-01-01 to 2024-12-30 is also 365 days but holds 29 February and lacks 31 December, so it
    // stays a range.
    const auto holdsLeapDay = [&from, &to] {
        for (int year = from.year(); year <= to.year(); ++year) {
            if (QDate::isLeapYear(year) && QDate(year, 2, 29) >= from && QDate(year, 2, 29) <= to)
                return true;
        }
        return false;
    };
    if (days >= 366 || (days == 365 && !holdsLeapDay()))
        return {QStringLiteral("%1 is not null").arg(kMonthDay), {}};
    const QString m1 = from.toString(QStringLiteral("MM-dd"));
    const QString m2 = to.toString(QStringLiteral("MM-dd"));
    BirthdayFilter f;
    // Shorter periods remain here, so an end whose month-day lies before the start's has crossed
    // the new year: 12-20 to 01-10 becomes 12-20 to 12-31 or 01-01 to 01-10.
    if (m1 <= m2) {
        f.condition = QStringLiteral("(%1 between ? and ?)").arg(kMonthDay);
        f.params = {m1, m2};
    } else {
        // The outer brackets are needed because callers append "and sflz=0", and "and" binds
        // tighter than "or".
        f.condition = QStringLiteral("(%1 between ? and '12-31' or %1 between '01-01' and ?)").arg(kMonthDay);
        f.params = {m1, m2};
    }
    // In a common year 29 February birthdays are kept on the 28th.
    for (int year = from.year(); year <= to.year(); ++year) {
        // For 2023-02-20 to 2023-02-28 the range alone would miss 02-29. One common-year 28
        // February is enough, so the loop stops before the same test is added twice.
        const QDate feb28(year, 2, 28);
        if (!QDate::isLeapYear(year) && feb28 >= from && feb28 <= to) {
            f.condition = QStringLiteral("(%1 or %2 = '02-29')").arg(f.condition, kMonthDay);
            break;
        }
    }
    return f;
}

BirthdayFilter birthdayRowsFilter(const QDate &from, const QDate &to)
{
    // The birth dates are found in an index that holds them (a few MB) rather
    // than in the rows (hundreds of MB at 100,000 employees); only the rows
    // found are read.
    BirthdayFilter f = birthdayFilter(from, to);
    // Wrapping the condition adds no placeholder, so the params of birthdayFilter still fit.
    f.condition = QStringLiteral("id in (select id from baseinfo where sflz=0 and %1)").arg(f.condition);
    return f;
}

int birthdayCount(Database &db, const QDate &from, const QDate &to)
{
    // The plain filter serves here, as the count needs no columns beyond those tested.
    const BirthdayFilter f = birthdayFilter(from, to);
    return db.scalar(QStringLiteral("select count(*) from baseinfo where %1 and sflz=0").arg(f.condition), f.params).toInt();
}

QList<StartupReminder> startupReminders(Database &db, const BaseSettings &settings, const QDate &today)
{
    QList<StartupReminder> reminders;
    // The box of a kind: its lead lines, then one line per dated column; shown when any counts.
    const auto box = [&](ReminderKind kind, const char *caption, const QStringList &lead) {
        // Each kind looks ahead by its own setting, so the limit is worked out per box.
        const QDate limit = today.addDays(reminderDays(settings, kind));
        QStringList lines = lead;
        lines << QString();
        int any = 0;
        for (const DueColumn *c : dueColumnsOf(kind)) {
            const int count = currentCount(db, *c, today, limit);
            any += count;
            lines << QString::fromUtf8(c->countLabel) + QString::number(count) + QStringLiteral("人");
        }
        // Columns that count zero keep their line once another column of the kind has something:
        // contract counts of 0, 2, 0, 0, 0, 0 give a box with all six lines, while six zeros give
        // no box.
        if (any > 0)
            reminders.append({QString::fromUtf8(caption), lines.join(QLatin1Char('\n'))});
    };
    if (settings.isHetong)
        box(ReminderKind::Contracts, "劳动合同到期提醒",
            {QStringLiteral("劳动合同中有合同到期！请到【档案管理】下的"), QStringLiteral("〖劳动合同〗中查询。")});
    if (settings.isZhen)
        box(ReminderKind::Certificates, "证件复审到期提醒",
            {QStringLiteral("证件资料中有证件复审到期！请到【档案管理】下的"), QStringLiteral("〖证件资料〗中查询。")});
    // Scanned documents coming due follow the contracts' switch and days.
    if (settings.isHetong) {
        const int count = documents::expiringCount(db, today, reminderDays(settings, ReminderKind::Documents));
        if (count > 0)
            reminders.append({QStringLiteral("证件到期提醒"),
                              QStringList{QStringLiteral("档案附件中有证件即将到期！请到【档案管理】下的"),
                                          QStringLiteral("〖证件到期提醒〗中查询。"), QString(),
                                          QStringLiteral("即将到期的证件：%1份").arg(count)}
                                  .join(QLatin1Char('\n'))});
    }
    if (settings.isJia)
        box(ReminderKind::Leave, "销假到期提醒",
            {QStringLiteral("请销假情况中有销假即将到期人员！请到【档案管理】下的"), QStringLiteral("〖请销假情况〗中查询。")});
    return reminders;
}

const QList<ReminderKindInfo> &reminderKinds()
{
    static const QList<ReminderKindInfo> kinds = {
        {ReminderKind::Contracts, "contracts", "hetong", "劳动合同"},
        {ReminderKind::Certificates, "certificates", "zhengjian", "证件复审"},
        {ReminderKind::Leave, "leave", "qingjia", "销假"},
        {ReminderKind::Documents, "documents", "fujian", "证件到期"},
        {ReminderKind::Birthdays, "birthdays", "birthalert", "生日"},
    };
    return kinds;
}

int reminderDays(const BaseSettings &settings, ReminderKind kind)
{
    switch (kind) {
    case ReminderKind::Contracts:
    case ReminderKind::Documents:
        return settings.alerHetong;
    case ReminderKind::Certificates:
        return settings.alerZhen;
    case ReminderKind::Leave:
        return settings.alerJia;
    case ReminderKind::Birthdays:
        return settings.alerDays;
    }
    // Reached only by a value outside the enumeration. With no default label, a compiler can warn
    // when a new kind is not handled above.
    return 0;
}

// The number of days is the caller's choice and is not read from the settings, so a list matches
// the start-up counts only when it is given reminderDays for the same kind.
QList<DueItem> dueItems(Database &db, ReminderKind kind, const QDate &today, int days)
{
    QList<DueItem> items;
    const QDate limit = today.addDays(days);
    if (kind == ReminderKind::Documents) {
        const documents::ExpiringQuery query = documents::expiringQuery(today, days);
        const ResultSet rows = db.query(query.sql, query.params);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QDate date = values::parseDate(rows.text(r, QStringLiteral("Expiry")));
            items.append({QStringLiteral("证件到期：%1《%2》").arg(rows.text(r, QStringLiteral("Kind")),
                                                                rows.text(r, QStringLiteral("Title"))),
                          rows.text(r, QStringLiteral("BID")), rows.text(r, QStringLiteral("Name")),
                          rows.text(r, QStringLiteral("Department")), date, today.daysTo(date)});
        }
        // Documents leave here in the order their query delivers and do not pass through the sort
        // below.
        return items;
    }
    if (kind == ReminderKind::Birthdays) {
        const BirthdayFilter f = birthdayRowsFilter(today, limit);
        const ResultSet rows = db.query(
            QStringLiteral("select BID, Name, Department, BirthDate from baseinfo where %1 and sflz=0").arg(f.condition),
            f.params);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QDate born = values::parseDate(rows.text(r, QStringLiteral("BirthDate")));
            // A text can satisfy the month-day condition without being a full date; such a row
            // gets no item.
            if (!born.isValid())
                continue;
            // The next birthday from today on; 29 February falls on the 28th in a common year.
            QDate next;
            // On 2023-12-20 a birthday of 01-05 is already past in 2023, so 2024-01-05 is taken,
            // 16 days ahead. The extra year makes the loop reach next year even when the limit
            // lies in this one, so with days of zero or more a date is always found.
            for (int year = today.year(); year <= limit.year() + 1 && !next.isValid(); ++year) {
                QDate day(year, born.month(), born.day());
                // The birth date itself is valid, so the only day that can be missing in another
                // year is 29 February.
                if (!day.isValid())
                    day = QDate(year, 2, 28);
                if (day >= today)
                    next = day;
            }
            items.append({QStringLiteral("生日"), rows.text(r, QStringLiteral("BID")), rows.text(r, QStringLiteral("Name")),
                          rows.text(r, QStringLiteral("Department")), next, today.daysTo(next)});
        }
    } else {
        for (const DueColumn *c : dueColumnsOf(kind)) {
            // The select list relies on the aliases t and b set in dueRecordsFrom. One record
            // yields an item for each of its columns that falls in the range.
            const ResultSet rows = db.query(QStringLiteral("select t.BID, b.Name, b.Department, t.%1 as Due ")
                                                .arg(QLatin1String(c->column)) + dueRecordsFrom(*c),
                                            {values::dateText(today), values::dateText(limit)});
            for (int r = 0; r < rows.rowCount(); ++r) {
                const QDate date = values::parseDate(rows.text(r, QStringLiteral("Due")));
                items.append({QString::fromUtf8(c->dueLabel), rows.text(r, QStringLiteral("BID")),
                              rows.text(r, QStringLiteral("Name")), rows.text(r, QStringLiteral("Department")), date,
                              today.daysTo(date)});
            }
        }
    }
    // Numbers are compared as text, so "10" comes before "9". Items equal in date and number keep
    // the order in which they were collected, which is that of dueColumns.
    std::stable_sort(items.begin(), items.end(), [](const DueItem &a, const DueItem &b) {
        return a.date != b.date ? a.date < b.date : a.number < b.number;
    });
    return items;
}

StartupFindings startupFindings(Database &db, const QDate &today)
{
    StartupFindings findings;
    const BaseSettings settings = readBaseSettings(db);
    // With the birthday setting off, the count is skipped and no query runs for it.
    findings.birthdaysAhead = settings.isBirth && birthdayCount(db, today, today.addDays(settings.alerDays)) > 0;
    findings.reminders = startupReminders(db, settings, today);
    return findings;
}

} // namespace qh
