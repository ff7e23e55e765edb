/*
 * Builds and runs the statements that add, change and delete table rows. Values travel as bound
 * parameters, and table and column names enter the SQL text only after checkedTable or
 * checkedColumn and quoteIdentifier. The free functions that write work inside a Transaction: they
 * run the statement, look at what it did where that matters, note a RowChange for the lists that
 * show the table, and commit last, so an exception on the way leaves before the commit.
 * BatchRowWrites instead keeps prepared statements for many similar rows; it opens no Transaction
 * and records no history itself, so a caller who wants the group to succeed or fail as one must
 * hold a Transaction around it.
 */
#include "RowWrites.h"

#include "ChangeLog.h"
#include "Database.h"
#include "Transaction.h"

#include <QStringList>

namespace qh {

namespace {

// Turns the row count of the update or delete just run into success or an exception. Call it
// before anything else writes through `db`, since changes() speaks of the latest write, and before
// the commit, so that a wrong count keeps the write from being committed.
void requireOneRowChanged(Database &db, const QString &action)
{
    const int changed = db.changes();
    if (changed == 1)
        return;
    // No row and several rows are told apart by exception type: a caller can catch MissingRowError
    // for a row that is gone, while a key that matches, say, 3 rows gives a plain DbError with the
    // count in its text.
    if (changed == 0)
        throw MissingRowError(QStringLiteral("这条记录在数据库中已不存在（可能已被删除），%1没有完成。").arg(action));
    throw DbError(QStringLiteral("这条记录的关键字在数据库中不唯一（%1条），%2没有完成。").arg(changed).arg(action));
}

} // namespace

bool sameKey(const QVariant &a, const QVariant &b)
{
    // A missing or null key names no row, so two nulls are not the same key either.
    if (!a.isValid() || !b.isValid() || a.isNull() || b.isNull())
        return false;
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong x = a.toLongLong(&aNumber);
    const qlonglong y = b.toLongLong(&bNumber);
    // Both sides must convert for the comparison by number: the text "12" equals the integer 12
    // here, while "A12" fails to convert and sends the pair to the text comparison below.
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

// Makes one question mark per column in the order of `columns`, so the caller must bind the values
// in that same order. Columns a and b of table t give, quoting aside, "insert into t (a,b) values
// (?,?)".
QString insertStatement(Database &db, const QString &table, const Record &columns)
{
    const QString checked = db.checkedTable(table);
    QStringList names;
    QStringList marks;
    for (const auto &field : columns) {
        names << Database::quoteIdentifier(db.checkedColumn(checked, field.first));
        marks << QStringLiteral("?");
    }
    // With no columns the list form would have empty parentheses, so a row of defaults needs its
    // own syntax.
    if (names.isEmpty())
        return QStringLiteral("insert into %1 default values").arg(Database::quoteIdentifier(checked));
    // The three texts go in through a single arg() call, which replaces all places in one pass: a
    // percent sign followed by a digit inside a name is not taken for another place.
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(Database::quoteIdentifier(checked), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

namespace {

// The insert of insertRow; a reserved blob cell, when named, is the last column.
QVariant insertNewRow(Database &db, const QString &table, const QString &keyColumn, const Record &values,
                      const QString &blobColumn, qint64 blobBytes, RowHistory history)
{
    const QString checked = db.checkedTable(table);
    const QString key = db.checkedColumn(checked, keyColumn);
    QVariantList params;
    QVariant keyValue;
    // Collects the parameters in column order and, on the way, the key if the caller supplied it.
    // The comparison ignores case because the caller's spelling may differ from the one
    // checkedColumn returned.
    for (const auto &[column, value] : values) {
        params << value;
        if (column.compare(key, Qt::CaseInsensitive) == 0)
            keyValue = value;
    }
    QString sql = insertStatement(db, checked, values);
    // A server keeps a streamed cell's bytes in rows of their own: nothing to reserve.
    if (!blobColumn.isEmpty() && !db.isServer()) {
        const QString cell = Database::quoteIdentifier(db.checkedColumn(checked, blobColumn));
        // Without columns insertStatement gives the "default values" form, which has no ") values
        // (" for the edit below to find.
        if (values.isEmpty())
            throw DbError(QStringLiteral("新记录没有任何栏目"));
        // "insert into t (a,b) values (?,?)" takes the cell as one more column.
        sql.replace(sql.indexOf(QStringLiteral(") values (")), 1, QLatin1Char(',') + cell + QLatin1Char(')'));
        // The first edit turned "(a,b) values (?,?)" into "(a,b,c) values (?,?)". Dropping the
        // last parenthesis and adding the zeroblob call gives "(a,b,c) values (?,?,zeroblob(?))",
        // so the byte count must be the last parameter.
        sql.chop(1);
        sql += QStringLiteral(",zeroblob(?))");
        params << blobBytes;
    }
    // A key known beforehand lets the insert be queued without waiting for an answer. Otherwise
    // the database has to hand the new key back, because the history, the change note and the
    // caller all need it.
    Transaction step(db);
    // Its failure, if any, is told by the next statement (the history's, or the commit).
    if (keyValue.isValid())
        db.execQueued(sql, params);
    else
        keyValue = db.insertReturningKey(sql, params, checked, key);
    // Comes after the insert because the key may only be known by then. It is given `values`
    // alone, so a reserved blob cell is not among the recorded fields.
    if (history == RowHistory::Recorded)
        changelog::recordInsert(db, checked, keyValue, values);
    db.noteRowChange({checked, key, keyValue, RowChange::Added});
    step.commit();
    return keyValue;
}

} // namespace

// The empty blob column name means that no cell is reserved.
QVariant insertRow(Database &db, const QString &table, const QString &keyColumn, const Record &values,
                   RowHistory history)
{
    return insertNewRow(db, table, keyColumn, values, {}, 0, history);
}

QVariant insertRowReservingBlob(Database &db, const QString &table, const QString &keyColumn, const Record &values,
                                const QString &blobColumn, qint64 blobBytes, RowHistory history)
{
    return insertNewRow(db, table, keyColumn, values, blobColumn, blobBytes, history);
}

namespace {

// "a=?,b=?" for the changes, their values appended to `params`.
QString assignments(Database &db, const QString &table, const Record &changes, QVariantList &params)
{
    // Parameters are matched by position, so this must run before conditions() when both fill the
    // same list: the "set" marks stand before the "where" marks in the statement.
    QStringList sets;
    for (const auto &[column, value] : changes) {
        sets << Database::quoteIdentifier(db.checkedColumn(table, column)) + QStringLiteral("=?");
        params << value;
    }
    return sets.join(QLatin1Char(','));
}

// " where a=? and b=?" for the conditions, their values appended to `params`.
QString conditions(Database &db, const QString &table, const Record &where, QVariantList &params)
{
    // A null value here matches no row, since in SQL "a=?" is not true for null. An empty record
    // gives an empty text, and the statement then applies to the whole table.
    QStringList parts;
    for (const auto &[column, value] : where) {
        parts << Database::quoteIdentifier(db.checkedColumn(table, column)) + QStringLiteral("=?");
        params << value;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

void updateKeyedRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                    const Record &expected, const Record &changes, const QString &refusal, RowHistory history)
{
    const QString checked = db.checkedTable(table);
    const QString keyName = db.checkedColumn(checked, keyColumn);
    // Nothing to change counts as done: the row is not looked up, so a missing row goes unnoticed
    // here.
    if (changes.isEmpty())
        return;
    QVariantList params;
    const QString sets = assignments(db, checked, changes, params);
    // The key condition comes first, then the expected values. Changing a to 1 in row id 7 while
    // state is 0 gives "update t set a=? where id=? and state=?" with the parameters 1, 7, 0.
    const QString sql = QStringLiteral("update %1 set %2").arg(Database::quoteIdentifier(checked), sets) +
                        conditions(db, checked, Record{{keyName, key}} + expected, params);
    Transaction step(db);
    // The old values have to be read before the update overwrites them, and are read only when
    // history is wanted.
    const Record before = history == RowHistory::Recorded
        ? changelog::rowValues(db, checked, keyName, key, changes)
        : Record();
    db.exec(sql, params);
    // A row that is gone and a row that no longer holds the expected values both give a count of
    // 0, so the caller's refusal text stands for either. With no refusal text the check below
    // words the failure.
    if (!refusal.isEmpty() && db.changes() != 1)
        throw DbError(refusal);
    requireOneRowChanged(db, QStringLiteral("修改"));
    if (history == RowHistory::Recorded)
        changelog::recordUpdate(db, checked, key, before, changes);
    db.noteRowChange({checked, keyName, key, RowChange::Changed});
    step.commit();
}

} // namespace

void updateRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
               const Record &changes, RowHistory history)
{
    updateKeyedRow(db, table, keyColumn, key, {}, changes, {}, history);
}

void updateRowWhile(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                    const Record &expected, const Record &changes, const QString &refusal, RowHistory history)
{
    updateKeyedRow(db, table, keyColumn, key, expected, changes, refusal, history);
}

// Updates a table that must hold exactly one row, without a key. The update has no "where", so the
// count taken first is what keeps it from changing several rows. History is written in every case,
// under an empty key, and the lists are told to read the whole table again.
void updateSoleRow(Database &db, const QString &table, const Record &changes)
{
    const QString checked = db.checkedTable(table);
    if (changes.isEmpty())
        return;
    QVariantList params;
    const QString sets = assignments(db, checked, changes, params);
    Transaction step(db);
    if (db.scalar(QStringLiteral("select count(*) from %1").arg(Database::quoteIdentifier(checked))).toLongLong() != 1)
        throw DbError(QStringLiteral("设置表“%1”应当正好有一行，修改没有完成。").arg(checked));
    const Record before = changelog::rowRecord(db.query(QStringLiteral("select * from %1").arg(Database::quoteIdentifier(checked))));
    db.exec(QStringLiteral("update %1 set %2").arg(Database::quoteIdentifier(checked), sets), params);
    changelog::recordUpdate(db, checked, QVariant(), before, changes);
    db.noteRowChange({checked, QString(), QVariant(), RowChange::TableChanged});
    step.commit();
}

namespace {

// The same stored value: a null and an empty text are the same, and a number
// is the same as its digits.
bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    // If either side is a byte array both are compared as bytes, so that binary content does not
    // pass through a text conversion.
    const bool bytes = a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray;
    const bool aEmpty = !a.isValid() || a.isNull() || (bytes ? a.toByteArray().isEmpty() : a.toString().isEmpty());
    const bool bEmpty = !b.isValid() || b.isNull() || (bytes ? b.toByteArray().isEmpty() : b.toString().isEmpty());
    // Two empty values are equal and an empty one differs from anything else. Zero is not empty:
    // its text is "0", so null and 0 count as different.
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return bytes ? a.toByteArray() == b.toByteArray() : a.toString() == b.toString();
}

// Finds a column whatever its case; the first match wins. A column that is absent gives an invalid
// value, which sameStoredValue treats like null or empty text.
QVariant valueIn(const Record &record, const QString &column)
{
    for (const auto &[name, value] : record) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

// The base message is general. The columns and the name of who changed them are kept apart, so
// that the catcher can build a fuller text with messageFor.
StaleRowError::StaleRowError(QStringList columns, QString changedBy)
    : DbError(QStringLiteral("这条记录在显示之后已被改动，没有保存。")), m_columns(std::move(columns)),
      m_changedBy(std::move(changedBy))
{
}

// Words the refusal for the operator: `thing` appears twice, the captions are quoted and joined,
// and an unknown author is replaced by a general phrase. The captions come from the caller, since
// the exception itself holds column names.
QString StaleRowError::messageFor(const QString &thing, const QStringList &captions, const QString &changedBy)
{
    QStringList items;
    for (const QString &caption : captions)
        items << QStringLiteral("“%1”").arg(caption);
    return QStringLiteral("%1的%2在打开之后已被%3改动。为了不覆盖别人的修改，这次没有保存；"
                          "您的输入仍在窗口中。请记下要改的内容，关闭窗口重新打开%1后再修改。")
        .arg(thing, items.join(QStringLiteral("、")), changedBy.isEmpty() ? QStringLiteral("其他操作员或程序") : changedBy);
}

namespace {

// saveChangedFields for a keyed row, or (no key column) the only row of the table.
QStringList saveChanged(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                        const Record &read, const Record &shown, const Record &entered)
{
    // Three versions of the row play different parts. `entered` against `shown` tells what the
    // operator changed; the database against `read` tells whether someone else changed it since.
    // If 1200.5 was read and shown as "1,200.50", leaving that text alone is no change, though it
    // differs from the stored number.
    Record changes;
    for (const auto &[column, value] : entered) {
        if (!sameStoredValue(value, valueIn(shown, column)))
            changes.append({column, value});
    }
    // An empty answer means that nothing differed; the database has not been touched.
    if (changes.isEmpty())
        return {};
    const QString checked = db.checkedTable(table);
    const QString keyName = keyColumn.isEmpty() ? QString() : db.checkedColumn(checked, keyColumn);
    Transaction step(db);
    // What the row holds now, read in the transaction that writes.
    QStringList columns;
    for (const auto &change : std::as_const(changes))
        columns << Database::quoteIdentifier(db.checkedColumn(checked, change.first));
    QString sql = QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), Database::quoteIdentifier(checked));
    QVariantList params;
    // Without a key the query reads the table as it is; updateSoleRow later insists that there is
    // exactly one row.
    if (!keyName.isEmpty()) {
        sql += QStringLiteral(" where %1=?").arg(Database::quoteIdentifier(keyName));
        params << key;
    }
    const ResultSet now = db.query(sql, params);
    if (now.isEmpty())
        throw DbError(QStringLiteral("这条记录在数据库中已不存在（可能已被删除），修改没有完成。"));
    // Only the columns about to be written are compared, so another operator's change to a
    // different column does not stop this save. Column c of the query is changes[c], because the
    // select list was built in that order.
    QStringList stale;
    for (qsizetype c = 0; c < changes.size(); ++c) {
        if (!sameStoredValue(now.value(0, int(c)), valueIn(read, changes[c].first)))
            stale << changes[c].first;
    }
    if (!stale.isEmpty())
        throw StaleRowError(stale, changelog::lastChangeOf(db, checked, key));
    // Both functions open a Transaction of their own inside `step`, and check the names and the
    // row count again.
    if (keyName.isEmpty())
        updateSoleRow(db, checked, changes);
    else
        updateRow(db, checked, keyName, key, changes);
    step.commit();
    QStringList written;
    for (const auto &change : std::as_const(changes))
        written << change.first;
    return written;
}

} // namespace

QStringList saveChangedFields(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                              const Record &read, const Record &shown, const Record &entered)
{
    // saveChanged takes an empty key column to mean the only row of a table, so a forgotten key
    // must be stopped here and not slip into that mode.
    if (keyColumn.isEmpty())
        throw DbError(QStringLiteral("修改一条记录需要它的关键字"));
    return saveChanged(db, table, keyColumn, key, read, shown, entered);
}

QStringList saveChangedSoleRow(Database &db, const QString &table, const Record &read, const Record &shown,
                               const Record &entered)
{
    return saveChanged(db, table, {}, {}, read, shown, entered);
}

// Replaces one value of a column by another and names each touched row to the lists. No history is
// written, and the result is the number of rows changed.
int updateMatchingRows(Database &db, const QString &table, const QString &keyColumn, const QString &column,
                       const QVariant &from, const QVariant &to)
{
    const QString checked = db.checkedTable(table);
    const QString keyName = Database::quoteIdentifier(db.checkedColumn(checked, keyColumn));
    const QString columnName = Database::quoteIdentifier(db.checkedColumn(checked, column));
    Transaction step(db);
    // The keys must be collected first: after the update the rows no longer hold `from` and could
    // not be found by it.
    const ResultSet keys = db.query(
        QStringLiteral("select %1 from %2 where %3=?").arg(keyName, Database::quoteIdentifier(checked), columnName), {from});
    // Nothing has been written yet, so leaving without a commit loses nothing.
    if (keys.isEmpty())
        return 0;
    db.exec(QStringLiteral("update %1 set %2=? where %2=?").arg(Database::quoteIdentifier(checked), columnName), {to, from});
    const int changed = db.changes();
    for (int r = 0; r < keys.rowCount(); ++r)
        db.noteRowChange({checked, db.checkedColumn(checked, keyColumn), keys.value(r, 0), RowChange::Changed});
    step.commit();
    return changed;
}

// m_keyColumn is checked against m_table, so m_table must be declared before it in the class:
// members are initialised in the order of declaration.
BatchRowWrites::BatchRowWrites(Database &db, const QString &table, const QString &keyColumn)
    : m_db(db), m_table(db.checkedTable(table)), m_keyColumn(db.checkedColumn(m_table, keyColumn))
{
}

BatchRowWrites::~BatchRowWrites() = default;

// Creates the statement on first use and resets it each time, so it can be bound and run again.
// Once the slot is filled `sql` is ignored, so a slot must always be used with the same text.
Statement &BatchRowWrites::prepared(std::unique_ptr<Statement> &slot, const QString &sql)
{
    if (!slot)
        slot = std::make_unique<Statement>(m_db, sql);
    slot->reset();
    return *slot;
}

// Later rows must bring the same columns in the same order as the first: only their values are
// bound, and the key is taken from the place found then.
void BatchRowWrites::insertRow(const Record &values)
{
    // The statement and the key's place are made from the first row's columns, once.
    if (!m_insert) {
        m_insertKey = -1;
        for (qsizetype c = 0; c < values.size(); ++c) {
            if (values.at(c).first.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
                m_insertKey = c;
        }
        // The insert is queued and returns no key, so the row must carry its own for the change
        // note.
        if (m_insertKey < 0)
            throw DbError(QStringLiteral("一组新增的记录须带有键“%1”").arg(m_keyColumn));
        m_insert = std::make_unique<Statement>(m_db, insertStatement(m_db, m_table, values));
    }
    QVariantList params;
    params.reserve(values.size());
    for (const auto &[column, value] : values)
        params << value;
    m_insert->reset();
    m_insert->bindAll(params);
    m_insert->queue(); // on a server its failure is told by the next statement that waits
    m_db.noteRowChange({m_table, m_keyColumn, values.at(m_insertKey).second, RowChange::Added});
}

// Unlike the free deleteRow, a missing row is an answer of false here and not an exception, and no
// change is noted for it.
bool BatchRowWrites::deleteRow(const QVariant &key)
{
    Statement &st = prepared(m_delete, QStringLiteral("delete from %1 where %2=?")
                                           .arg(Database::quoteIdentifier(m_table), Database::quoteIdentifier(m_keyColumn)));
    st.bindAll({key});
    st.step();
    if (m_db.changes() == 0)
        return false;
    m_db.noteRowChange({m_table, m_keyColumn, key, RowChange::Removed});
    return true;
}

// The "set" list is made from the first call's columns, so later calls must pass the same columns
// in the same order. The key is bound last, after the new values: a=1, b=2 for key 7 binds 1, 2,
// 7.
bool BatchRowWrites::updateRow(const QVariant &key, const Record &changes)
{
    QVariantList params;
    if (!m_update) {
        QStringList sets;
        for (const auto &change : changes)
            sets << Database::quoteIdentifier(m_db.checkedColumn(m_table, change.first)) + QStringLiteral("=?");
        m_update = std::make_unique<Statement>(m_db, QStringLiteral("update %1 set %2 where %3=?")
                                                         .arg(Database::quoteIdentifier(m_table), sets.join(QLatin1Char(',')),
                                                              Database::quoteIdentifier(m_keyColumn)));
    }
    for (const auto &change : changes)
        params << change.second;
    params << key;
    m_update->reset();
    m_update->bindAll(params);
    m_update->step();
    if (m_db.changes() == 0)
        return false;
    m_db.noteRowChange({m_table, m_keyColumn, key, RowChange::Changed});
    return true;
}

int BatchRowWrites::deleteWhere(const QString &column, const QVariant &value)
{
    // The column becomes part of the prepared text, so a later call with another column would
    // silently delete by the first one; it is refused instead.
    if (!m_deleteWhere) {
        m_whereColumn = m_db.checkedColumn(m_table, column);
    } else if (m_whereColumn.compare(column, Qt::CaseInsensitive) != 0) {
        throw DbError(QStringLiteral("一组删除只能按同一栏进行"));
    }
    Statement &st = prepared(m_deleteWhere, QStringLiteral("delete from %1 where %2=?")
                                                .arg(Database::quoteIdentifier(m_table), Database::quoteIdentifier(m_whereColumn)));
    st.bindAll({value});
    st.step();
    const int removed = m_db.changes();
    // The note names no row and asks for the whole table to be read again, so one per batch is
    // enough, and none is sent while nothing has been removed.
    if (removed > 0 && !m_tableAnnounced) {
        m_db.noteRowChange({m_table, QString(), QVariant(), RowChange::TableChanged});
        m_tableAnnounced = true;
    }
    return removed;
}

void deleteRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key, RowHistory history)
{
    const QString checked = db.checkedTable(table);
    const QString keyName = db.checkedColumn(checked, keyColumn);
    Transaction step(db);
    // The row is read whole while it still exists, since the history of a deletion needs its
    // values.
    const Record before = history == RowHistory::Recorded ? changelog::RowReader(db, checked, keyName).read(key) : Record();
    db.exec(QStringLiteral("delete from %1 where %2=?").arg(Database::quoteIdentifier(checked), Database::quoteIdentifier(keyName)),
            {key});
    requireOneRowChanged(db, QStringLiteral("删除"));
    if (history == RowHistory::Recorded)
        changelog::recordDelete(db, checked, key, before);
    db.noteRowChange({checked, keyName, key, RowChange::Removed});
    step.commit();
}

namespace {

// Runs a statement that may touch any number of rows, zero included, and returns how many. The
// lists are told only if something was written. `table` must be the checked name, as it goes into
// the note unaltered.
int writeSet(Database &db, const QString &table, const QString &statement, const QVariantList &params)
{
    Transaction step(db);
    db.exec(statement, params);
    const int written = db.changes();
    if (written > 0)
        db.noteRowChange({table, QString(), QVariant(), RowChange::TableChanged});
    step.commit();
    return written;
}

} // namespace

// An empty `where` changes every row of the table, while empty `changes` writes nothing and
// returns 0.
int updateWhere(Database &db, const QString &table, const Record &where, const Record &changes)
{
    const QString checked = db.checkedTable(table);
    if (changes.isEmpty())
        return 0;
    QVariantList params;
    // The assignments go first so that their values precede those of the filter, as the marks do
    // in the statement.
    const QString sets = assignments(db, checked, changes, params);
    const QString filter = conditions(db, checked, where, params);
    return writeSet(db, checked, QStringLiteral("update %1 set %2%3").arg(Database::quoteIdentifier(checked), sets, filter),
                    params);
}

// An empty `where` deletes every row of the table.
int deleteWhere(Database &db, const QString &table, const Record &where)
{
    const QString checked = db.checkedTable(table);
    QVariantList params;
    const QString filter = conditions(db, checked, where, params);
    return writeSet(db, checked, QStringLiteral("delete from %1%2").arg(Database::quoteIdentifier(checked), filter), params);
}

void emptyTables(Database &db, const QStringList &tables)
{
    // All names are checked before the first table is emptied.
    QStringList checked;
    for (const QString &table : tables)
        checked << db.checkedTable(table);
    Transaction step(db);
    if (db.isServer()) {
        // One statement for all (part of the transaction on a server), not a row at a time.
        QStringList quoted;
        for (const QString &table : std::as_const(checked))
            quoted << Database::quoteIdentifier(table);
        db.execScript(QStringLiteral("TRUNCATE %1").arg(quoted.join(QLatin1Char(','))));
    } else {
        for (const QString &table : std::as_const(checked))
            db.exec(QStringLiteral("delete from %1").arg(Database::quoteIdentifier(table)));
    }
    // Noted for each table without looking at a row count, so a table that was already empty is
    // announced as well.
    for (const QString &table : std::as_const(checked))
        db.noteRowChange({table, QString(), QVariant(), RowChange::TableChanged});
    step.commit();
}

} // namespace qh
