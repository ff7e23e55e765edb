#pragma once

#include <QString>
#include <QVariant>

namespace qh {

// One row of a table that a committed write added, changed or removed,
// named by its key column and key. Lists that show the table follow it.
// TableChanged says a set-based write changed rows of the table it does not
// name one by one (no key): the lists that show the table read it again.
struct RowChange {
    enum Kind { Added, Changed, Removed, TableChanged };
    QString table;
    QString keyColumn;
    QVariant key;
    Kind kind = Changed;
};

// Whether two keys name the same row: numbers by value, whatever their
// variant type (a list reads 64-bit integers, a caller may hold an int).
bool sameKey(const QVariant &a, const QVariant &b);

} // namespace qh
