/*
 * Checks a person's number and name before saving and handles the records in other tables that
 * refer to a person by BID. A number must be unique only among rows with sflz=0, so one held only
 * by former employees can be used again. For that case the former holders and their remaining
 * records are gathered first, and the question to the operator is built from them. Counting those
 * records and renumbering them go through the same table list, so a table added there is covered
 * by both.
 */
#include "PersonEntryRules.h"

#include "data/Database.h"
#include "data/RowWrites.h"
#include "data/DbError.h"

namespace qh {

// Returns the first refusal in a fixed order: number missing, quote in the number, name missing,
// number taken. The database is asked only once the text checks have passed.
std::optional<EntryRefusal> checkPersonEntry(Database &db, const QString &number, const QString &name,
                                             const std::optional<QString> &loadedNumber)
{
    if (number.isEmpty())
        return EntryRefusal{QStringLiteral("请填写编号！"), QStringLiteral("提醒"), MsgIcon::Information,
                            EntryRefusal::Number};
    if (number.contains(QLatin1Char('\'')))
        return EntryRefusal{QStringLiteral("编号中不能出现引号！"), QStringLiteral("提示"), MsgIcon::Information,
                            EntryRefusal::Number};
    if (name.trimmed().isEmpty())
        return EntryRefusal{QStringLiteral("请填写姓名！"), QStringLiteral("提醒"), MsgIcon::Information,
                            EntryRefusal::Name};
    // An absent loadedNumber counts as changed, so the look-up runs. An unchanged number skips it,
    // because the person's own stored row would be found as a duplicate. The comparison is exact:
    // "0012" loaded and "12" entered is a change.
    const bool numberChanged = !loadedNumber || *loadedNumber != number;
    if (numberChanged && numberHeldByCurrentEmployee(db, number))
        return duplicateNumberRefusal();
    return std::nullopt;
}

EntryRefusal duplicateNumberRefusal()
{
    return EntryRefusal{QStringLiteral("编号重复，请检查！"), QStringLiteral("编号重复"), MsgIcon::Critical, EntryRefusal::Number};
}

bool numberHeldByCurrentEmployee(Database &db, const QString &number)
{
    return db.scalar(QStringLiteral("select count(*) as PerCount from baseinfo where BID=? and sflz=0"), {number})
               .toLongLong() > 0;
}

std::optional<FormerHolders> formerHoldersOfNumber(Database &db, const QString &number)
{
    FormerHolders holders;
    const ResultSet former =
        db.query(QStringLiteral("select Name from baseinfo where BID=? and sflz<>0 order by id"), {number});
    for (int r = 0; r < former.rowCount(); ++r)
        holders.names << former.text(r, QStringLiteral("Name")).trimmed();
    // Without a former holder the referring tables are not counted at all.
    if (holders.names.isEmpty())
        return std::nullopt;
    // A table name cannot be a bound parameter, so it is checked and quoted into the text, while
    // the number is bound. The counts of all tables add up to one total.
    for (const QString &table : referringTables())
        holders.records += db.scalar(QStringLiteral("select count(*) from %1 where BID=?")
                                         .arg(Database::quoteIdentifier(db.checkedTable(table))),
                                     {number})
                               .toLongLong();
    return holders;
}

QString formerNumberQuestion(const QString &number, const FormerHolders &holders)
{
    QStringList quoted;
    for (const QString &name : holders.names)
        quoted << QStringLiteral("“%1”").arg(name);
    return QStringLiteral("编号“%1”曾属于已离职的员工%2，有 %3 条附属记录使用这个编号；"
                          "用这个编号保存后，这些记录将显示在本员工名下。\n确实要使用这个编号吗？")
        .arg(number, quoted.join(QStringLiteral("、")))
        .arg(holders.records);
}

const QStringList &referringTables()
{
    static const QStringList tables = {
        QStringLiteral("dfgl"),    QStringLiteral("fzda"),   QStringLiteral("gangwei"),
        QStringLiteral("gongshang"), QStringLiteral("gongzi"), QStringLiteral("ldht"),
        QStringLiteral("lzda"),    QStringLiteral("peixun"), QStringLiteral("personchang"),
        QStringLiteral("qingjia"), QStringLiteral("zhengjian"),
    };
    return tables;
}

// Changes only the listed tables; the person's own baseinfo row is not among them. No transaction
// is opened here, so a caller that needs all tables changed together must hold one.
void renumberReferringTables(Database &db, const QString &from, const QString &to)
{
    for (const QString &table : referringTables()) {
        updateWhere(db, table, {{QStringLiteral("BID"), from}}, {{QStringLiteral("BID"), to}});
    }
}

qint64 seniorityBoxValue(const QString &text)
{
    // Blanks around the number are accepted, so " 12 " gives 12. Empty text and "3.5" both fail
    // the conversion and throw, with the text quoted as entered.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("“%1”不是有效的整数值").arg(text));
    return value;
}

} // namespace qh
