/*
 * Serves the flat code tables from one list of kinds, so that a single set of functions works for
 * them all. A caller finds its kind by command id, opens the rows into a list, and then adds,
 * renames or deletes by row id. Table and column names from the kind go into the SQL text, while
 * values are bound as parameters. Adding and renaming check for duplicates and write inside one
 * transaction, which takes effect at the commit at the end. Renaming also carries the new value
 * into the records that store the old one as text.
 */
#include "CodeTables.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/PersonnelItems.h"
#include "data/Transaction.h"

namespace qh {

namespace {

// The code table of a personnel item: its table and value column are the item's.
CodeTableKind personnelCodes(const char *commandId, const char *column, const char *itemWord, const char *permission,
                             const char *listWindow, const char *entryWindow)
{
    // The table, value column and holder column come from the personnel item. The holder table is
    // left at its default, baseinfo, so renaming one of these codes rewrites personnel records.
    const PersonnelItem &item = personnelItem(column);
    return {commandId, item.codeTable, item.codeColumn, item.column, itemWord, permission, listWindow, entryWindow};
}

} // namespace

const std::vector<CodeTableKind> &codeTableKinds()
{
    // Built once, on the first call, and kept until the program ends. The windows hold references
    // to these elements, so the list must not be rebuilt or changed afterwards.
    static const std::vector<CodeTableKind> kinds = {
        personnelCodes("workset", "WorkType", "工种类型", "workset", "TfrmGZSet", "Tfrmgzset_add"),
        personnelCodes("nationset", "Nation", "民族类型", "nationset", "TfrmMZSet", "Tfrmmzset_add"),
        personnelCodes("marrset", "Marriage", "婚姻状况", "marrset", "TfrmHYZKSet", "Tfrmhyzkset_add"),
        personnelCodes("zhengset", "Polity", "政治面貌", "zhengset", "TfrmZZMMSet", "Tfrmzzmmset_add"),
        personnelCodes("wengset", "Literacy", "文化程度", "wengset", "TfrmWHCDSet", "Tfrmwhcdset_add"),
        personnelCodes("zhuanyeset", "Specialty", "所学专业", "zhuanyeset", "TfrmSXZYSet", "Tfrmsxzyset_add"),
        personnelCodes("techset", "Technical", "职称类型", "techset", "TfrmZCSet", "Tfrmzcset_add"),
        personnelCodes("bussset", "Business", "职务类型", "bussset", "TfrmZWSet", "Tfrmzwset_add"),
        // Reasons for leaving and document kinds are no personnel item.
        {"lizhiset", "ligang_set", "ligang", nullptr, "离职原因", "lizhiset", "TfrmLGYYSet", "Tfrmlgyyset_add"},
        {"fujianset", "fujian_set", "fujianlx", "Kind", "附件类别", "fujianset", "TfrmFJLBSet", "Tfrmfjlbset_add",
         "fujian"},
    };
    return kinds;
}

const CodeTableKind *findCodeTableKind(const QString &commandId)
{
    // The id must match exactly, including case. An unknown id gives nullptr, which the caller has
    // to test for.
    for (const CodeTableKind &k : codeTableKinds()) {
        if (commandId == QLatin1String(k.commandId))
            return &k;
    }
    return nullptr;
}

void openCodeList(Database &db, ListModel &list, const CodeTableKind &kind)
{
    // The windows pass the list's current key as the row id to rename and delete, so the key
    // column named for the write target must be the id those functions filter on.
    list.open(db, QStringLiteral("select * from %1 order by id").arg(QLatin1String(kind.table)));
    list.setWriteTarget(QLatin1String(kind.table), QStringLiteral("id"));
}

QStringList codeValues(Database &db, const QString &table, const QString &valueColumn)
{
    // Unlike the other functions here, this one receives its names as plain strings from the
    // caller, so both are checked against the database and quoted before they enter the SQL.
    const QString checked = db.checkedTable(table);
    const QString column = db.checkedColumn(checked, valueColumn);
    const ResultSet rs = db.query(QStringLiteral("select %1 from %2 order by id")
                                      .arg(Database::quoteIdentifier(column), Database::quoteIdentifier(checked)));
    QStringList values;
    for (int r = 0; r < rs.rowCount(); ++r)
        values << rs.text(r, column);
    return values;
}

bool codeValueExists(Database &db, const CodeTableKind &kind, const QString &value)
{
    // The value is bound, so a quote in it cannot alter the statement. What counts as equal is
    // decided by the database's own comparison.
    return db.scalar(QStringLiteral("select count(*) from %1 where %2=?")
                         .arg(QLatin1String(kind.table), QLatin1String(kind.valueColumn)),
                     {value})
               .toInt() > 0;
}

std::optional<qint64> addCodeValue(Database &db, const CodeTableKind &kind, const QString &value)
{
    // The label is the item word plus 设置, for instance 工种类型设置. The scope is declared before the
    // transaction and therefore outlives it.
    changelog::CommandScope command(QString::fromUtf8(kind.itemWord) + QStringLiteral("设置"));
    Transaction transaction(db);
    // A duplicate leaves here before an id is taken or a row written.
    if (codeValueExists(db, kind, value))
        return std::nullopt;
    const qint64 id = db.nextId(QLatin1String(kind.table));
    insertRow(db, QLatin1String(kind.table), QStringLiteral("id"),
              {{QStringLiteral("id"), id}, {QLatin1String(kind.valueColumn), value}});
    transaction.commit();
    return id;
}

bool renameCodeValue(Database &db, const CodeTableKind &kind, qint64 id, const QString &newValue,
                     const std::optional<QString> &shownValue)
{
    changelog::CommandScope command(QString::fromUtf8(kind.itemWord) + QStringLiteral("设置"));
    Transaction tx(db);
    // Read inside the transaction, not taken from the window. A row that is gone gives an empty
    // string, so a non-empty shown value then fails the comparison below as well.
    const QString oldValue = db.scalar(QStringLiteral("select %1 from %2 where id=?")
                                           .arg(QLatin1String(kind.valueColumn), QLatin1String(kind.table)),
                                       {id})
                                 .toString();
    if (shownValue && *shownValue != oldValue)
        throw StaleRowError({QLatin1String(kind.valueColumn)});
    // The duplicate check is skipped for an unchanged name, because the row itself would be
    // counted as the duplicate.
    if (newValue != oldValue) {
        if (codeValueExists(db, kind, newValue))
            return false;
        if (kind.personnelColumn) {
            // The lists that show those rows follow; one history entry for them all, not one each.
            if (const int renamed = updateMatchingRows(db, QLatin1String(kind.holderTable), QStringLiteral("id"),
                                                       QLatin1String(kind.personnelColumn), oldValue, newValue);
                renamed > 0) {
                changelog::Entry entry;
                entry.table = QLatin1String(kind.holderTable);
                entry.field = changelog::columnCaption(entry.table, QLatin1String(kind.personnelColumn));
                entry.oldValue = oldValue;
                // With 12 matching personnel records the entry's new value ends in （12 名员工随之改动）;
                // for the document kinds, held in another table, it ends in （12 条记录随之改动）.
                const char *format = entry.table == QLatin1String("baseinfo") ? "%1（%2 名员工随之改动）" : "%1（%2 条记录随之改动）";
                entry.newValue = QString::fromUtf8(format).arg(newValue).arg(renamed);
                changelog::appendEntry(db, entry);
            }
        }
    }
    // The holder records were changed first and the code row follows. Both wait for the same
    // commit, since otherwise a failure in between would leave records with a value the code table
    // lacks.
    updateRow(db, QLatin1String(kind.table), QStringLiteral("id"), id, {{QLatin1String(kind.valueColumn), newValue}});
    tx.commit();
    return true;
}

void deleteCodeValue(Database &db, const CodeTableKind &kind, qint64 id)
{
    changelog::CommandScope command(QString::fromUtf8(kind.itemWord) + QStringLiteral("设置"));
    // Just the code row is removed. The holder table is not consulted here, so records that store
    // the value as text are neither a hindrance nor altered.
    deleteRow(db, QLatin1String(kind.table), QStringLiteral("id"), id);
}

} // namespace qh
