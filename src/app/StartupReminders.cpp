#include "StartupReminders.h"

#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/Values.h"

namespace qh {

namespace {

const QString kMonthDay = QStringLiteral("strftime('%m-%d', BirthDate)");

// Records of current employees whose `column` falls in [from, to].
int currentCount(Database &db, const QString &table, const QString &column, const QDate &from, const QDate &to,
                 const QString &extra = {})
{
    return db.scalar(QStringLiteral("select count(*) from %1 t where t.%2 between ? and ?%3 and exists "
                                    "(select 1 from baseinfo b where b.BID = t.BID and b.sflz = 0)")
                         .arg(Database::quoteIdentifier(table), Database::quoteIdentifier(column), extra),
                     {values::dateText(from), values::dateText(to)})
        .toInt();
}

} // namespace

BirthdayFilter birthdayFilter(const QDate &from, const QDate &to)
{
    // A whole year only when the period truly holds every day of one: 366 days,
    // or 365 without a 29 February (whose birthdays then fall on the 28th).
    const qint64 days = from.daysTo(to) + 1;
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
    if (m1 <= m2) {
        f.condition = QStringLiteral("(%1 between ? and ?)").arg(kMonthDay);
        f.params = {m1, m2};
    } else {
        f.condition = QStringLiteral("(%1 between ? and '12-31' or %1 between '01-01' and ?)").arg(kMonthDay);
        f.params = {m1, m2};
    }
    // In a common year 29 February birthdays are kept on the 28th.
    for (int year = from.year(); year <= to.year(); ++year) {
        const QDate feb28(year, 2, 28);
        if (!QDate::isLeapYear(year) && feb28 >= from && feb28 <= to) {
            f.condition = QStringLiteral("(%1 or %2 = '02-29')").arg(f.condition, kMonthDay);
            break;
        }
    }
    return f;
}

int birthdayCount(Database &db, const QDate &from, const QDate &to)
{
    const BirthdayFilter f = birthdayFilter(from, to);
    return db.scalar(QStringLiteral("select count(*) from baseinfo where %1 and sflz=0").arg(f.condition), f.params).toInt();
}

QList<StartupReminder> startupReminders(Database &db, const BaseSettings &settings, const QDate &today)
{
    QList<StartupReminder> reminders;
    const auto line = [](const char *label, int count) { return QString::fromUtf8(label) + QString::number(count) + QStringLiteral("人"); };
    if (settings.isHetong) {
        const QDate limit = today.addDays(settings.alerHetong);
        const char *labels[] = {"劳动合同即将到期：", "第一次续签将到期：", "第二次续签将到期：",
                                "第三次续签将到期：", "第四次续签将到期：", "第五次续签将到期："};
        const char *columns[] = {"EndDate", "End1", "End2", "End3", "End4", "End5"};
        QStringList lines{QStringLiteral("劳动合同中有合同到期！请到【档案管理】下的"), QStringLiteral("〖劳动合同〗中查询。"), QString()};
        int any = 0;
        for (int i = 0; i < 6; ++i) {
            const int count = currentCount(db, QStringLiteral("ldht"), QLatin1String(columns[i]), today, limit);
            any += count;
            lines << line(labels[i], count);
        }
        if (any > 0)
            reminders.append({QStringLiteral("劳动合同到期提醒"), lines.join(QLatin1Char('\n'))});
    }
    if (settings.isZhen) {
        const QDate limit = today.addDays(settings.alerZhen);
        const char *labels[] = {"第一次复审将到期：", "第二次复审将到期：", "第三次复审将到期：", "第四次复审将到期："};
        QStringList lines{QStringLiteral("证件资料中有证件复审到期！请到【档案管理】下的"), QStringLiteral("〖证件资料〗中查询。"), QString()};
        int any = 0;
        for (int i = 0; i < 4; ++i) {
            const int count = currentCount(db, QStringLiteral("zhengjian"), QStringLiteral("Z_Fu%1").arg(i + 1), today, limit);
            any += count;
            lines << line(labels[i], count);
        }
        if (any > 0)
            reminders.append({QStringLiteral("证件复审到期提醒"), lines.join(QLatin1Char('\n'))});
    }
    if (settings.isJia) {
        const int count = currentCount(db, QStringLiteral("qingjia"), QStringLiteral("Xjrq"), today,
                                       today.addDays(settings.alerJia), QStringLiteral(" and t.zt='未销假'"));
        if (count > 0)
            reminders.append({QStringLiteral("销假到期提醒"),
                              QStringList{QStringLiteral("请销假情况中有销假即将到期人员！请到【档案管理】下的"),
                                          QStringLiteral("〖请销假情况〗中查询。"), QString(), line("销假即将到期人员：", count)}
                                  .join(QLatin1Char('\n'))});
    }
    return reminders;
}

} // namespace qh
