#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace qh {

// Compact storage of result rows: each row is one byte array, allocated once, holding the end
// offset and type of every cell followed by the cell bytes (UTF-8 for text).
// A personnel list of 100,000 rows stays far below what QVariant cells cost;
// QStrings are made only when a cell is read.
class RowBuffer {
public:
    enum CellType : quint8 { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

    static QByteArray encodeStatementRow(sqlite3_stmt *stmt, int columnCount);
    static QByteArray encodeValues(const QVariantList &values);

    static CellType cellType(const QByteArray &row, int columnCount, int column);
    static QVariant cellValue(const QByteArray &row, int columnCount, int column);
    // The raw bytes of a text or blob cell, without copying.
    static QByteArrayView cellBytes(const QByteArray &row, int columnCount, int column);
    static qint64 cellInteger(const QByteArray &row, int columnCount, int column);
    static double cellReal(const QByteArray &row, int columnCount, int column);
};

} // namespace qh
