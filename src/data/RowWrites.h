#pragma once

#include "RowChange.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qh {

class Database;

// Column name and value pairs for a new row or a row's changes.
using Record = QList<QPair<QString, QVariant>>;

// "insert into TABLE (columns) values (?, …)" for the record's columns, each
// checked against the table; the values are bound in the record's order.
QString insertStatement(Database &db, const QString &table, const Record &columns);

// The writes of single rows. Each is one statement in a transaction of its
// own or a savepoint of the caller's, and each announces its row to the
// lists once the outermost transaction commits (Database::noteRowChange).

// Inserts the row and returns its key: the record's value of `keyColumn`,
// or the key the table gave it when the record has none.
QVariant insertRow(Database &db, const QString &table, const QString &keyColumn, const Record &values);
// Changes the row with the key. Exactly one row must change; otherwise
// nothing is written and DbError says why.
void updateRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
               const Record &changes);
// Deletes the row with the key; exactly one row must go.
void deleteRow(Database &db, const QString &table, const QString &keyColumn, const QVariant &key);

} // namespace qh
