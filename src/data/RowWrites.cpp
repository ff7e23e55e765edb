/*
 * Inserts, updates or deletes one row named by its key, and compares such keys. Table and column
 * names go through the Database checks and are quoted into the SQL, while values are bound as
 * parameters. Each write runs its statement, records it in the change log, notes the RowChange and
 * commits last, so an exception on the way leaves before the commit.
 */
#include "RowWrites.h"

#include "ChangeLog.h"
#include "Database.h"
#include "Transaction.h"

namespace qh {

namespace {

// Reads the count of the latest statement, so it must be called right after exec, before anything
// else runs on the connection. Throwing here keeps the caller from reaching its commit.
void requireOneRowChanged(Database &db, const QString &action)
{
    const int changed = db.changes();
    if (changed == 1)
        return;
    if (changed == 0)
        throw DbError(QStringLiteral("这条记录在数据库中已不存在（可能已被删除），%1没有完成。").arg(action));
    throw DbError(QStringLiteral("这条记录的关键字在数据库中不唯一（%1条），%2没有完成。").arg(changed).arg(action));
}

} // namespace

bool sameKey(const QVariant &a, const QVariant &b)
{
    // A null key names no row, so two nulls don't match either, as in SQL.
    if (!a.isValid() || !b.isValid() || a.isNull() || b.isNull())
        return false;
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong x = a.toLongLong(&aNumber);
    const qlonglong y = b.toLongLong(&bNumber);
    // Both sides must convert: an int 7 and the text "7" match as numbers, while "A7" against 7
    // falls through to the text comparison.
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

QString insertStatement(Database &db, const QString &table, const Record &columns)
{
    const QString checked = db.checkedTable(table);
    QStringList names;
    QStringList marks;
    // The marks follow the order of the fields, and insertRow binds its values in that same order.
    // Two fields give two names and (?,?).
    for (const auto &field : columns) {
        names << Database::quoteIdentifier(db.checkedColumn(checked, field.first));
        marks << QStringLiteral("?");
    }
    // SQLite accepts no empty column list, so a record without fields needs this form.
    if (names.isEmpty())
        return QStringLiteral("insert into %1 default values").arg(Database::quoteIdentifier(checked));
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(Database::quoteIdentifier(checked), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QVariant insertRow(Database &db, const QString &table, const QString &keyColumn, const Record &values)
{
    const QString checked = db.checkedTable(table);
    const QString key = db.checkedColumn(checked, keyColumn);
    QVariantList params;
    QVariant keyValue;
    for (const auto &[column, value] : values) {
        params << value;
        if (column.compare(key, Qt::CaseInsensitive) == 0)
            keyValue = value;
    }
    Transaction step(db);
    db.exec(insertStatement(db, checked, values), params);
    // No usable key among the values: read back what the database stored. This comes before the
    // change log call, since another insert on this connection would move the last row id.
    if (!keyValue.isValid())
        keyValue = db.scalar(QStringLiteral("select %1 from %2 where rowid=?")
                                 .arg(Database::quoteIdentifier(key), Database::quoteIdentifier(checked)),
                             {db.lastInsertRowId()});
    changelog::recordInsert(db, checked, keyValue, values);
    db.noteRowChange({checked, key, keyValue, RowChange::Added});
    step.commit();
    return keyValue;
}

void updateRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
               const Record &changes)
{
    const QString checked = db.checkedTable(table);
    const QString keyName = db.checkedColumn(checked, keyColumn);
    QStringList sets;
    QVariantList params;
    for (const auto &[column, value] : changes) {
        sets << Database::quoteIdentifier(db.checkedColumn(checked, column)) + QStringLiteral("=?");
        params << value;
    }
    if (sets.isEmpty())
        return;
    // The key is bound last because its mark stands in the where clause, after those of the set
    // list.
    params << key;
    Transaction step(db);
    // The old values must be read before the update overwrites them, and inside the same
    // transaction.
    const Record before = changelog::rowValues(db, checked, keyName, key, changes);
    db.exec(QStringLiteral("update %1 set %2 where %3=?")
                .arg(Database::quoteIdentifier(checked), sets.join(QLatin1Char(',')), Database::quoteIdentifier(keyName)),
            params);
    requireOneRowChanged(db, QStringLiteral("修改"));
    changelog::recordUpdate(db, checked, key, before, changes);
    db.noteRowChange({checked, keyName, key, RowChange::Changed});
    step.commit();
}

void deleteRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key)
{
    const QString checked = db.checkedTable(table);
    const QString keyName = db.checkedColumn(checked, keyColumn);
    Transaction step(db);
    // After the delete there would be nothing left to read for the log.
    const Record before = changelog::RowReader(db, checked, keyName).read(key);
    db.exec(QStringLiteral("delete from %1 where %2=?").arg(Database::quoteIdentifier(checked), Database::quoteIdentifier(keyName)),
            {key});
    requireOneRowChanged(db, QStringLiteral("删除"));
    changelog::recordDelete(db, checked, key, before);
    db.noteRowChange({checked, keyName, key, RowChange::Removed});
    step.commit();
}

} // namespace qh
