#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace qh {

// One packed row: the address of its first byte in the RowArena that holds it.
using PackedRow = const char *;

// Compact storage of result rows. A row holds the end offset and type of every
// cell followed by the cell bytes (UTF-8 for text); QStrings are made only
// when a cell is read. A text that repeats the same column of a recent row of
// the same arena (a salary list's twelve years of one employee, a department
// shared by neighbours) is stored once: the later cell names that row.
class RowBuffer {
public:
    enum CellType : quint8 { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

    // A repeated cell reads as the cell it repeats.
    static CellType cellType(PackedRow row, int columnCount, int column);
    static QVariant cellValue(PackedRow row, int columnCount, int column);
    // The raw bytes of a text or blob cell, without copying.
    static QByteArrayView cellBytes(PackedRow row, int columnCount, int column);
    static qint64 cellInteger(PackedRow row, int columnCount, int column);
    static double cellReal(PackedRow row, int columnCount, int column);
};

// A cell about to be packed: its type and bytes, or its value for numbers.
struct PackedCell {
    RowBuffer::CellType type;
    const char *data;
    qsizetype size;
    qint64 integer; // Integer cells keep their value here, repeats their distance
    double real;

    static PackedCell number(qint64 value);
    static PackedCell realNumber(double value);
    // Text (UTF-8) or blob bytes, not copied until the row is packed.
    static PackedCell bytes(RowBuffer::CellType type, const char *data, qsizetype size);
    static PackedCell null();
};

// Memory for the rows of one result in a few growing blocks: 100,000 rows
// cost a handful of allocations instead of one each. Rows are never moved or
// freed before the arena is, since later rows may point back into earlier
// ones: the arena must outlive every use of its rows, so a ResultSet keeps the
// arena its rows live in (and every copy of the set shares it).
//
// One thread writes an arena at a time; others may read the rows written
// before (an export reading a copy of a list that follows a save).
class RowArena {
public:
    RowArena() = default;
    ~RowArena();
    RowArena(const RowArena &) = delete;
    RowArena &operator=(const RowArena &) = delete;

    PackedRow encodeStatementRow(sqlite3_stmt *stmt, int columnCount);
    // A row of cells another engine gave (the bytes are copied here).
    PackedRow encodeCells(std::vector<PackedCell> &cells);
    PackedRow encodeValues(const QVariantList &values);
    // A row of another arena, written here.
    PackedRow copyRow(PackedRow row, int columnCount);

    // Memory the rows take so far (and the ends of full blocks), for measurements.
    qint64 bytesUsed() const;

    static constexpr size_t kFirstBlockBytes = 4u << 10;
    static constexpr size_t kBlockBytes = 8u << 20;
    // Large blocks an arena gave back, kept for the next list up to this many
    // bytes (the kernel may still take their pages when memory runs short).
    static constexpr size_t kSpareBlockBytes = 64u << 20;
    static size_t spareBytes();
    // A row larger than this gets a block of its own (a large photo).
    static constexpr qsizetype kLargestArenaRow = 64 * 1024;

private:
    PackedRow place(std::vector<PackedCell> &cells);
    // Room for a row in the current block, opening a new one when it is full.
    char *take(size_t bytes);
    char *ownBlock(size_t bytes);

    struct Block {
        void *start;
        size_t size;
        bool mapped;
    };
    std::vector<Block> m_blocks;
    char *m_next = nullptr;
    size_t m_left = 0;
    size_t m_lastBlockBytes = 0;
    // Per column, the latest row of the current block holding that column's
    // text in full (the row a repeat of the text names), and where the text is.
    struct FullText {
        PackedRow row = nullptr;
        const char *bytes = nullptr;
        qsizetype size = 0;
        quint8 type = 0;
    };
    std::vector<FullText> m_lastFull;
    // The latest rows of the current block written with offsets and types of
    // their own: a row whose header is the same as one of them points to it.
    // Their cell bytes' sizes tell most apart without comparing offsets.
    static constexpr int kRecentHeaders = 4;
    struct OwnHeader {
        PackedRow row = nullptr;
        qsizetype cellBytes = 0;
    };
    OwnHeader m_recentHeaders[kRecentHeaders] = {};
    int m_nextHeaderSlot = 0;
    // The first rows tell whether repeats and shared headers pay: when they
    // save less than a fifth of the bytes, the rest go in whole.
    static constexpr int kTrialRows = 2048;
    struct Trial {
        int rows = 0;
        qint64 fullBytes = 0;
        qint64 placedBytes = 0;
    } m_trial;
    bool m_plain = false;
};

} // namespace qh
