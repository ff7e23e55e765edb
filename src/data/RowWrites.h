#pragma once

#include "DbError.h"
#include "RowChange.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace qh {

class Database;
class Statement;

// Column name and value pairs for a new row or a row's changes.
using Record = QList<QPair<QString, QVariant>>;

// "insert into TABLE (columns) values (?, …)" for the record's columns, each
// checked against the table; the values are bound in the record's order.
QString insertStatement(Database &db, const QString &table, const Record &columns);

// The writes of single rows. Each is one statement in a transaction of its
// own or a savepoint of the caller's, and each announces its row to the
// lists once the outermost transaction commits (Database::noteRowChange).
// Each records the row's history entries, unless the command words them in
// its own way (ByCaller: a resignation says "在职 → 离职", not "sflz 0 → 1")
// and appends them in the same transaction.
enum class RowHistory { Recorded, ByCaller };

// Inserts the row and returns its key: the record's value of `keyColumn`,
// or the key the table gave it when the record has none.
QVariant insertRow(Database &db, const QString &table, const QString &keyColumn, const Record &values,
                   RowHistory history = RowHistory::Recorded);
// Inserts the row with `blobColumn` reserved at `blobBytes` bytes, to be
// filled a chunk at a time (Database::writeBlob) in the same transaction.
QVariant insertRowReservingBlob(Database &db, const QString &table, const QString &keyColumn, const Record &values,
                                const QString &blobColumn, qint64 blobBytes, RowHistory history);
// Changes the row with the key. Exactly one row must change; otherwise
// nothing is written and DbError says why.
void updateRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
               const Record &changes, RowHistory history = RowHistory::Recorded);
// Changes the row with the key only while it holds `expected` (the state a
// command depends on: an employee still in service, say); otherwise nothing
// is written and DbError(`refusal`) says so.
void updateRowWhile(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                    const Record &expected, const Record &changes, const QString &refusal,
                    RowHistory history = RowHistory::Recorded);
// Deletes the row with the key; exactly one row must go.
void deleteRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
               RowHistory history = RowHistory::Recorded);

// Changes the only row of a table that holds one (the settings).
void updateSoleRow(Database &db, const QString &table, const Record &changes);

// An entry form's save. `shown` is what the form held when it showed the row
// (as it would save it), `read` the row's own values then, `entered` what it
// holds now. Only the fields the operator changed are written, and only if the
// row still holds, for each of them, the value it had when it was shown: a save
// never turns a newer value of another program back unseen. Returns the
// columns written (none: nothing was changed). Throws StaleRowError when the
// row changed meanwhile, DbError when it is gone.
QStringList saveChangedFields(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                              const Record &read, const Record &shown, const Record &entered);
// The same for a table of one row (the settings): no key.
QStringList saveChangedSoleRow(Database &db, const QString &table, const Record &read, const Record &shown,
                               const Record &entered);

// The keyed row a change or removal was for is not in the archive (any more).
class MissingRowError : public DbError {
public:
    using DbError::DbError;
};

// The row changed since it was shown: the columns whose stored value differs.
class StaleRowError : public DbError {
public:
    explicit StaleRowError(QStringList columns, QString changedBy = {});
    const QStringList &columns() const { return m_columns; }
    // Who changed the row last, as its history says ("操作员“张三”（2027-01-03 09:12:05）"), or "".
    const QString &changedBy() const { return m_changedBy; }
    // What an entry window says: "这份档案" (`thing`), the changed items'
    // captions and, when known, who changed them.
    static QString messageFor(const QString &thing, const QStringList &captions, const QString &changedBy = {});

private:
    QStringList m_columns;
    QString m_changedBy;
};

// A set-based change: `column` becomes `to` in every row of the table where it
// is `from` (a code value renamed, say). Each row is announced to the lists as
// a single write's would be; the caller records the history. Returns the rows changed.
int updateMatchingRows(Database &db, const QString &table, const QString &keyColumn, const QString &column,
                       const QVariant &from, const QVariant &to);

// Set-based writes that name no rows one by one: `changes` in every row of
// the table whose columns hold `where` (each an equality; empty: every row),
// or those rows deleted. The lists of the table read it again once the
// outermost transaction commits; the caller records the history. Return the
// rows written.
int updateWhere(Database &db, const QString &table, const Record &where, const Record &changes);
int deleteWhere(Database &db, const QString &table, const Record &where = {});
// Every row of the tables gone at once (a restore's first step).
void emptyTables(Database &db, const QStringList &tables);

// The writes of a command over many rows of one table (the removal of
// thousands of employees, a recomputation), each kind of statement prepared
// once. Every row written is announced to the lists as a single write's would
// be; the caller records the history (one entry a row, or one for the set)
// in the same transaction.
class BatchRowWrites {
public:
    BatchRowWrites(Database &db, const QString &table, const QString &keyColumn);
    ~BatchRowWrites();
    BatchRowWrites(const BatchRowWrites &) = delete;
    BatchRowWrites &operator=(const BatchRowWrites &) = delete;

    // Adds a row (the same columns at every call, the key among them), its
    // statement prepared once; on a server it travels without waiting. The
    // history is the caller's (an import writes one entry for all its rows).
    void insertRow(const Record &values);
    // Deletes the row with the key; false when there was none.
    bool deleteRow(const QVariant &key);
    // Sets the columns of the row with the key (the same columns at every
    // call); false when there was no such row.
    bool updateRow(const QVariant &key, const Record &changes);
    // Deletes every row whose `column` holds `value` and returns how many went.
    // The rows are not named one by one: the lists of the table read it again.
    int deleteWhere(const QString &column, const QVariant &value);

private:
    Statement &prepared(std::unique_ptr<Statement> &slot, const QString &sql);

    Database &m_db;
    QString m_table;
    QString m_keyColumn;
    std::unique_ptr<Statement> m_insert;
    qsizetype m_insertKey = -1; // the key's place among the inserted columns
    std::unique_ptr<Statement> m_delete;
    std::unique_ptr<Statement> m_update;
    std::unique_ptr<Statement> m_deleteWhere;
    QString m_whereColumn;
    bool m_tableAnnounced = false;
};

} // namespace qh
