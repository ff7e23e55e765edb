#pragma once

#include <QString>
#include <QVariant>

namespace qh {

// One row of a table that a committed write added, changed or removed,
// named by its key column and key. Lists that show the table follow it.
struct RowChange {
    enum Kind { Added, Changed, Removed };
    QString table;
    QString keyColumn;
    QVariant key;
    Kind kind = Changed;
};

// Whether two keys name the same row: numbers by value, whatever their
// variant type (a list reads 64-bit integers, a caller may hold an int).
bool sameKey(const QVariant &a, const QVariant &b);

} // namespace qh
