#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qh {

// The rows of a list as they stood at one moment: column names, declared
// types and the packed rows (see RowBuffer). A copy shares the row bytes, so
// taking one costs little, and it stays as it was while the list it came from
// is sorted, read again or closed: long work (an export, a printout) reads a
// copy, never the live list.
class RowSet {
public:
    RowSet() = default;
    RowSet(QStringList columns, QStringList declaredTypes, std::vector<QByteArray> rows);

    const QStringList &columns() const { return m_columns; }
    // Declared type of a column in its table ("TEXT", "INTEGER", ...); empty for expressions.
    QString declaredType(int column) const { return m_declaredTypes.value(column); }
    int columnIndex(const QString &field) const;
    bool hasField(const QString &field) const { return columnIndex(field) >= 0; }

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The packed row for readers that stream many cells.
    const QByteArray &rawRow(int row) const { return m_rows[size_t(row)]; }

    // Field values; a missing row or field reads as empty text, 0 or no.
    QVariant value(int row, const QString &field) const;
    QString text(int row, const QString &field) const;
    qint64 integer(int row, const QString &field) const;
    double real(int row, const QString &field) const;
    bool yes(int row, const QString &field) const { return integer(row, field) == 1; }

private:
    friend class ListModel;

    QStringList m_columns;
    QStringList m_declaredTypes;
    std::vector<QByteArray> m_rows;
};

} // namespace qh
