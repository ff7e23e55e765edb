/*
 * Answers reads of single cells by row number and field name. The name is resolved to a column
 * first, then RowBuffer decodes that one cell from the packed row; text goes through value
 * instead. Nothing here changes the set once it is built.
 */
#include "RowSet.h"

#include "RowBuffer.h"

namespace qh {

RowSet::RowSet(QStringList columns, QStringList declaredTypes, std::vector<QByteArray> rows)
    : m_columns(std::move(columns)), m_declaredTypes(std::move(declaredTypes)), m_rows(std::move(rows))
{
}

int RowSet::columnIndex(const QString &field) const
{
    // The first match wins, so of two columns whose names differ only in case, the left one is
    // found.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RowSet::value(int row, const QString &field) const
{
    const int c = columnIndex(field);
    // Checked before indexing: a row of -1 cast to size_t would become a huge index, and
    // operator[] checks no bounds.
    if (row < 0 || row >= rowCount() || c < 0)
        return {};
    return RowBuffer::cellValue(m_rows[size_t(row)], int(m_columns.size()), c);
}

QString RowSet::text(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    return v.isValid() ? v.toString() : QString();
}

qint64 RowSet::integer(int row, const QString &field) const
{
    const int c = columnIndex(field);
    if (row < 0 || row >= rowCount() || c < 0)
        return 0;
    return RowBuffer::cellInteger(m_rows[size_t(row)], int(m_columns.size()), c);
}

double RowSet::real(int row, const QString &field) const
{
    const int c = columnIndex(field);
    if (row < 0 || row >= rowCount() || c < 0)
        return 0.0;
    return RowBuffer::cellReal(m_rows[size_t(row)], int(m_columns.size()), c);
}

} // namespace qh
