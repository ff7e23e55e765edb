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

// Memory for the many rows of one list in a few large blocks: 100,000 rows
// cost a handful of allocations instead of one each, and no freed row of an
// earlier list has to be searched for room. A row it encodes refers into its
// blocks (QByteArray::fromRawData): the arena must outlive every copy of the
// row, so only a ResultSet holding the arena keeps such rows.
class RowArena {
public:
    RowArena() = default;
    ~RowArena();
    RowArena(const RowArena &) = delete;
    RowArena &operator=(const RowArena &) = delete;

    QByteArray encodeStatementRow(sqlite3_stmt *stmt, int columnCount);
    // Memory the rows take so far (and the ends of full blocks), for measurements.
    qint64 bytesUsed() const;

    static constexpr size_t kBlockBytes = 8u << 20;
    static constexpr qsizetype kLargestArenaRow = 64 * 1024;

private:
    char *take(size_t bytes);

    struct Block {
        void *start;
        size_t size;
    };
    std::vector<Block> m_blocks;
    char *m_next = nullptr;
    size_t m_left = 0;
};

} // namespace qh
