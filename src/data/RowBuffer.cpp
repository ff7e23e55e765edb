#include "RowBuffer.h"

#include "SqlCipher.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace qh {

namespace {

// Layout of a row:
//   [1 byte offset width w: 1, 2 or 4][columnCount x w-byte end offsets][columnCount x type byte][cell bytes]
// The offsets are as wide as the cells' bytes need: one byte for short rows
// (a salary line), two below 64 KiB (all but rows with large blobs).
// Each row is allocated once at its exact size. An integer takes the fewest
// of 1, 2, 4 or 8 bytes that hold it (its cell's length says which): a year
// of salaries is mostly small amounts.

int offsetWidth(const QByteArray &row) { return quint8(row.at(0)); }

int headerSize(int columnCount, int width) { return 1 + columnCount * (width + 1); }

quint32 endOffset(const QByteArray &row, int column)
{
    const int width = offsetWidth(row);
    const char *at = row.constData() + 1 + column * width;
    if (width == 1)
        return quint8(*at);
    if (width == 2) {
        quint16 v;
        std::memcpy(&v, at, 2);
        return v;
    }
    quint32 v;
    std::memcpy(&v, at, 4);
    return v;
}

struct Cell {
    RowBuffer::CellType type;
    const char *data;
    qsizetype size;
    qint64 integer; // Integer cells keep their value here
    double real;
};

qsizetype integerWidth(qint64 v)
{
    if (v >= INT8_MIN && v <= INT8_MAX)
        return 1;
    if (v >= INT16_MIN && v <= INT16_MAX)
        return 2;
    if (v >= INT32_MIN && v <= INT32_MAX)
        return 4;
    return 8;
}

Cell integerCell(qint64 v)
{
    return {RowBuffer::Integer, nullptr, integerWidth(v), v, 0};
}

// The low `width` bytes of the value, least significant first.
void writeInteger(char *out, qint64 v, qsizetype width)
{
    for (qsizetype i = 0; i < width; ++i)
        out[i] = char(quint64(v) >> (8 * i));
}

qint64 readInteger(const char *in, qsizetype width)
{
    quint64 v = 0;
    for (qsizetype i = 0; i < width; ++i)
        v |= quint64(quint8(in[i])) << (8 * i);
    // Sign extension from the cell's width.
    const int unused = int(64 - 8 * width);
    return unused > 0 ? qint64(v << unused) >> unused : qint64(v);
}

qsizetype bodySize(const std::vector<Cell> &cells)
{
    qsizetype body = 0;
    for (const Cell &c : cells)
        body += c.size;
    return body;
}

int widthFor(qsizetype body) { return body < 0x100 ? 1 : body < 0x10000 ? 2 : 4; }

qsizetype packedSize(const std::vector<Cell> &cells)
{
    const qsizetype body = bodySize(cells);
    return headerSize(int(cells.size()), widthFor(body)) + body;
}

// Writes the packed row into `out`, which holds packedSize(cells) bytes.
void packInto(char *out, const std::vector<Cell> &cells)
{
    const int count = int(cells.size());
    const int width = widthFor(bodySize(cells));
    const int header = headerSize(count, width);
    out[0] = char(width);
    quint32 end = 0;
    char *cursor = out + header;
    for (int i = 0; i < count; ++i) {
        const Cell &c = cells[size_t(i)];
        if (c.type == RowBuffer::Integer)
            writeInteger(cursor, c.integer, c.size);
        else if (c.type == RowBuffer::Real)
            std::memcpy(cursor, &c.real, sizeof c.real);
        else if (c.size > 0)
            std::memcpy(cursor, c.data, size_t(c.size));
        cursor += c.size;
        end += quint32(c.size);
        if (width == 1) {
            out[1 + i] = char(quint8(end));
        } else if (width == 2) {
            const quint16 e = quint16(end);
            std::memcpy(out + 1 + i * 2, &e, 2);
        } else {
            std::memcpy(out + 1 + i * 4, &end, 4);
        }
        out[1 + count * width + i] = char(c.type);
    }
}

QByteArray pack(const std::vector<Cell> &cells)
{
    QByteArray row(packedSize(cells), Qt::Uninitialized);
    packInto(row.data(), cells);
    return row;
}

// The cells of the statement's current row, pointing into the engine's memory
// until the next step.
const std::vector<Cell> &statementCells(sqlite3_stmt *stmt, int columnCount)
{
    // Reused between rows: a list load encodes many rows in a row.
    static thread_local std::vector<Cell> cells;
    cells.resize(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        Cell &cell = cells[size_t(c)];
        // One look-up of the column's value; the value calls below are cheap.
        sqlite3_value *value = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            cell = integerCell(sqlite3_value_int64(value));
            break;
        case SQLITE_FLOAT:
            cell = {RowBuffer::Real, nullptr, 8, 0, sqlite3_value_double(value)};
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            cell = {RowBuffer::Text, text, sqlite3_value_bytes(value), 0, 0};
            break;
        }
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
            cell = {RowBuffer::Blob, data, sqlite3_value_bytes(value), 0, 0};
            break;
        }
        default:
            cell = {RowBuffer::Null, nullptr, 0, 0, 0};
        }
    }
    return cells;
}

} // namespace

QByteArray RowBuffer::encodeStatementRow(sqlite3_stmt *stmt, int columnCount)
{
    return pack(statementCells(stmt, columnCount));
}

// ---------------------------------------------------------------- RowArena

RowArena::~RowArena()
{
    for (const Block &block : m_blocks)
        ::munmap(block.start, block.size);
}

QByteArray RowArena::encodeStatementRow(sqlite3_stmt *stmt, int columnCount)
{
    const std::vector<Cell> &cells = statementCells(stmt, columnCount);
    const qsizetype size = packedSize(cells);
    if (size > kLargestArenaRow)
        return pack(cells); // a row with a large blob has its own allocation
    char *out = take(size_t(size));
    packInto(out, cells);
    return QByteArray::fromRawData(out, size);
}

char *RowArena::take(size_t bytes)
{
    // Rows start 8-byte aligned, as the system's allocator would place them.
    const size_t used = (bytes + 7) & ~size_t(7);
    if (used > m_left) {
        // Anonymous pages straight from the system, offered as huge pages:
        // a list of 100 MB then costs a few dozen page faults, not 25,000.
        void *start = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(start, kBlockBytes, MADV_HUGEPAGE);
        m_blocks.push_back({start, kBlockBytes});
        m_next = static_cast<char *>(start);
        m_left = kBlockBytes;
    }
    char *out = m_next;
    m_next += used;
    m_left -= used;
    return out;
}

qint64 RowArena::bytesUsed() const
{
    return m_blocks.empty() ? 0 : qint64(m_blocks.size()) * qint64(kBlockBytes) - qint64(m_left);
}

QByteArray RowBuffer::encodeValues(const QVariantList &values)
{
    std::vector<Cell> cells;
    cells.reserve(size_t(values.size()));
    std::vector<QByteArray> keep; // owns converted text while packing
    keep.reserve(size_t(values.size()));
    for (const QVariant &v : values) {
        if (v.isNull() || !v.isValid()) {
            cells.push_back({Null, nullptr, 0, 0, 0});
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            cells.push_back(integerCell(v.toLongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            cells.push_back({Real, nullptr, 8, 0, v.toDouble()});
            break;
        case QMetaType::QByteArray:
            keep.push_back(v.toByteArray());
            cells.push_back({Blob, keep.back().constData(), keep.back().size(), 0, 0});
            break;
        default:
            keep.push_back(v.toString().toUtf8());
            cells.push_back({Text, keep.back().constData(), keep.back().size(), 0, 0});
        }
    }
    return pack(cells);
}

RowBuffer::CellType RowBuffer::cellType(const QByteArray &row, int columnCount, int column)
{
    return CellType(quint8(row.at(1 + columnCount * offsetWidth(row) + column)));
}

QByteArrayView RowBuffer::cellBytes(const QByteArray &row, int columnCount, int column)
{
    const quint32 begin = column == 0 ? 0 : endOffset(row, column - 1);
    const quint32 end = endOffset(row, column);
    return QByteArrayView(row.constData() + headerSize(columnCount, offsetWidth(row)) + begin,
                          qsizetype(end - begin));
}

qint64 RowBuffer::cellInteger(const QByteArray &row, int columnCount, int column)
{
    switch (cellType(row, columnCount, column)) {
    case Integer: {
        const QByteArrayView bytes = cellBytes(row, columnCount, column);
        return readInteger(bytes.data(), bytes.size());
    }
    case Real:
        return qint64(cellReal(row, columnCount, column));
    case Text:
        return QString::fromUtf8(cellBytes(row, columnCount, column)).trimmed().toLongLong();
    default:
        return 0;
    }
}

double RowBuffer::cellReal(const QByteArray &row, int columnCount, int column)
{
    switch (cellType(row, columnCount, column)) {
    case Real: {
        double v;
        std::memcpy(&v, cellBytes(row, columnCount, column).data(), sizeof v);
        return v;
    }
    case Integer:
        return double(cellInteger(row, columnCount, column));
    case Text:
        return QString::fromUtf8(cellBytes(row, columnCount, column)).trimmed().toDouble();
    default:
        return 0.0;
    }
}

QVariant RowBuffer::cellValue(const QByteArray &row, int columnCount, int column)
{
    switch (cellType(row, columnCount, column)) {
    case Integer:
        return QVariant(cellInteger(row, columnCount, column));
    case Real:
        return QVariant(cellReal(row, columnCount, column));
    case Text:
        return QVariant(QString::fromUtf8(cellBytes(row, columnCount, column)));
    case Blob:
        return QVariant(cellBytes(row, columnCount, column).toByteArray());
    default:
        return QVariant();
    }
}

} // namespace qh
