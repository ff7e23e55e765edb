#include "RowBuffer.h"

#include "SqlCipher.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace qh {

namespace {

// Layout of a row:
//   [1 byte offset width w: 1, 2 or 4][columnCount x w-byte end offsets]
//   [columnCount type nibbles, two to a byte, the even column low][cell bytes]
// The offsets are as wide as the cells' bytes need: one byte for short rows
// (a salary line), two below 64 KiB (all but rows with large blobs).
// An integer takes the fewest of 1, 2, 4 or 8 bytes that hold it (its cell's
// length says which): a year of salaries is mostly small amounts.
//
// Two ways for a row to point back at a recent row of its arena block, by a
// two-byte distance from its own first byte (rows never move, so distances
// hold for the arena's life):
// - a repeated text is a two-byte cell of type kRepeat naming the row that
//   holds the text in full, in the same column;
// - a row whose offsets and types are those of a recent row starts with
//   kSharedHeader and the distance to that row instead of its own copy, then
//   its cell bytes (rows of one list mostly have cells of the same sizes).

using Cell = PackedCell;

constexpr quint8 kRepeat = 5;
constexpr qsizetype kRepeatBytes = 2;
constexpr quint8 kSharedHeader = 0x80;
constexpr int kSharedHeaderBytes = 3;
constexpr size_t kFarthestBack = 0xFFFF;

int headerSize(int columnCount, int width) { return 1 + columnCount * width + (columnCount + 1) / 2; }

size_t readDistance(const char *at) { return size_t(quint8(at[0])) | size_t(quint8(at[1])) << 8; }

void writeDistance(char *at, size_t distance)
{
    at[0] = char(distance & 0xFF);
    at[1] = char(distance >> 8);
}

// Where a row's offsets and types are, and where its cell bytes begin.
struct Layout {
    const char *header;
    int width;
    const char *cells;
};

Layout layoutOf(PackedRow row, int columnCount)
{
    if (quint8(row[0]) & kSharedHeader) {
        const char *header = row - readDistance(row + 1);
        return {header, quint8(header[0]), row + kSharedHeaderBytes};
    }
    const int width = quint8(row[0]);
    return {row, width, row + headerSize(columnCount, width)};
}

quint32 endOffset(const Layout &layout, int column)
{
    const char *at = layout.header + 1 + column * layout.width;
    if (layout.width == 1)
        return quint8(*at);
    if (layout.width == 2) {
        quint16 v;
        std::memcpy(&v, at, 2);
        return v;
    }
    quint32 v;
    std::memcpy(&v, at, 4);
    return v;
}

quint8 storedType(const Layout &layout, int columnCount, int column)
{
    const quint8 pair = quint8(layout.header[1 + columnCount * layout.width + column / 2]);
    return (column & 1) ? quint8(pair >> 4) : quint8(pair & 0x0F);
}

// The cell's own bytes, a repeat's distance included.
QByteArrayView storedBytes(const Layout &layout, int column)
{
    const quint32 begin = column == 0 ? 0 : endOffset(layout, column - 1);
    const quint32 end = endOffset(layout, column);
    return QByteArrayView(layout.cells + begin, qsizetype(end - begin));
}

// The layout of the row whose bytes hold the cell: the row itself, or the one it repeats.
Layout holderOf(PackedRow row, int columnCount, int column)
{
    const Layout own = layoutOf(row, columnCount);
    if (storedType(own, columnCount, column) != kRepeat)
        return own;
    return layoutOf(row - readDistance(storedBytes(own, column).data()), columnCount);
}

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

template <typename Offset>
void writeHeaderAs(char *out, const std::vector<Cell> &cells)
{
    const int count = int(cells.size());
    out[0] = char(sizeof(Offset));
    char *offsets = out + 1;
    quint32 end = 0;
    for (int i = 0; i < count; ++i) {
        end += quint32(cells[size_t(i)].size);
        const Offset e = Offset(end);
        std::memcpy(offsets + size_t(i) * sizeof(Offset), &e, sizeof e);
    }
    char *types = offsets + size_t(count) * sizeof(Offset);
    for (int i = 0; i + 1 < count; i += 2)
        types[i / 2] = char(quint8(cells[size_t(i)].type) | quint8(cells[size_t(i) + 1].type) << 4);
    if (count & 1)
        types[count / 2] = char(quint8(cells[size_t(count) - 1].type));
}

// Writes the offsets and types of the cells (headerSize(count, width) bytes).
void writeHeader(char *out, const std::vector<Cell> &cells, int width)
{
    if (width == 1)
        writeHeaderAs<quint8>(out, cells);
    else if (width == 2)
        writeHeaderAs<quint16>(out, cells);
    else
        writeHeaderAs<quint32>(out, cells);
}

// Most cells are a few bytes (a code, a date, a name): for those a call to
// memcpy costs more than the copy, and a wide row has a hundred of them.
inline void copyBytes(char *out, const char *in, size_t n)
{
    if (n > 16) {
        std::memcpy(out, in, n);
    } else if (n >= 8) { // two words that may overlap
        quint64 head, tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4) {
        quint32 head, tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n > 0) { // first, middle and last cover one to three bytes
        const char first = in[0], middle = in[n / 2], last = in[n - 1];
        out[0] = first;
        out[n / 2] = middle;
        out[n - 1] = last;
    }
}

// Writes the cells' bytes one after another.
void writeCells(char *out, const std::vector<Cell> &cells)
{
    for (const Cell &c : cells) {
        if (c.type == RowBuffer::Integer || c.type == kRepeat)
            writeInteger(out, c.integer, c.size);
        else if (c.type == RowBuffer::Real)
            std::memcpy(out, &c.real, sizeof c.real);
        else
            copyBytes(out, c.data, size_t(c.size));
        out += c.size;
    }
}

// The cells of the statement's current row, pointing into the engine's memory
// until the next step.
std::vector<Cell> &statementCells(sqlite3_stmt *stmt, int columnCount)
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

bool mayRepeat(const Cell &cell)
{
    return (cell.type == RowBuffer::Text || cell.type == RowBuffer::Blob) && cell.size > kRepeatBytes;
}

// Large blocks given back by arenas that are gone. A list read again (a tree
// click, 全部) takes its blocks from here: new anonymous pages would each be
// faulted in and cleared by the kernel first, a tenth of reading the main list.
// Kept blocks are marked free to the kernel, which takes their pages back
// under memory pressure (they then come back cleared) and leaves them otherwise.
class SpareBlocks {
public:
    static SpareBlocks &instance()
    {
        // Never destroyed: a list held by a static object gives its blocks
        // back after the other statics are gone.
        static SpareBlocks *const spare = new SpareBlocks;
        return *spare;
    }

    // The smallest kept block of at least `size` bytes, and its size; a list
    // takes kept pages before it asks for new ones, so that the memory kept
    // never adds to what the next lists take.
    std::pair<void *, size_t> take(size_t size)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        auto best = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (it->second >= size && (best == m_blocks.end() || it->second < best->second))
                best = it;
        }
        if (best == m_blocks.end())
            return {nullptr, 0};
        const std::pair<void *, size_t> block = *best;
        m_blocks.erase(best);
        m_bytes -= block.second;
        return block;
    }

    void give(void *start, size_t size)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (m_bytes + size <= RowArena::kSpareBlockBytes) {
                ::madvise(start, size, MADV_FREE);
                m_blocks.emplace_back(start, size);
                m_bytes += size;
                return;
            }
        }
        ::munmap(start, size);
    }

    size_t bytes()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_bytes;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<void *, size_t>> m_blocks;
    size_t m_bytes = 0;
};

} // namespace

// ---------------------------------------------------------------- RowArena

RowArena::~RowArena()
{
    for (const Block &block : m_blocks) {
        if (block.mapped)
            SpareBlocks::instance().give(block.start, block.size);
        else
            std::free(block.start);
    }
}

size_t RowArena::spareBytes()
{
    return SpareBlocks::instance().bytes();
}

PackedRow RowArena::encodeStatementRow(sqlite3_stmt *stmt, int columnCount)
{
    return place(statementCells(stmt, columnCount));
}

PackedCell PackedCell::number(qint64 value)
{
    return integerCell(value);
}

PackedCell PackedCell::realNumber(double value)
{
    return {RowBuffer::Real, nullptr, 8, 0, value};
}

PackedCell PackedCell::bytes(RowBuffer::CellType type, const char *data, qsizetype size)
{
    return {type, data, size, 0, 0};
}

PackedCell PackedCell::null()
{
    return {RowBuffer::Null, nullptr, 0, 0, 0};
}

PackedRow RowArena::encodeCells(std::vector<PackedCell> &cells)
{
    return place(cells);
}

PackedRow RowArena::encodeValues(const QVariantList &values)
{
    std::vector<Cell> cells;
    cells.reserve(size_t(values.size()));
    std::vector<QByteArray> keep; // owns converted text while packing
    keep.reserve(size_t(values.size()));
    for (const QVariant &v : values) {
        if (v.isNull() || !v.isValid()) {
            cells.push_back({RowBuffer::Null, nullptr, 0, 0, 0});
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
            cells.push_back({RowBuffer::Real, nullptr, 8, 0, v.toDouble()});
            break;
        case QMetaType::QByteArray:
            keep.push_back(v.toByteArray());
            cells.push_back({RowBuffer::Blob, keep.back().constData(), keep.back().size(), 0, 0});
            break;
        default:
            keep.push_back(v.toString().toUtf8());
            cells.push_back({RowBuffer::Text, keep.back().constData(), keep.back().size(), 0, 0});
        }
    }
    return place(cells);
}

PackedRow RowArena::copyRow(PackedRow row, int columnCount)
{
    std::vector<Cell> cells(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        const RowBuffer::CellType type = RowBuffer::cellType(row, columnCount, c);
        switch (type) {
        case RowBuffer::Integer:
            cells[size_t(c)] = integerCell(RowBuffer::cellInteger(row, columnCount, c));
            break;
        case RowBuffer::Real:
            cells[size_t(c)] = {type, nullptr, 8, 0, RowBuffer::cellReal(row, columnCount, c)};
            break;
        case RowBuffer::Text:
        case RowBuffer::Blob: {
            const QByteArrayView bytes = RowBuffer::cellBytes(row, columnCount, c);
            cells[size_t(c)] = {type, bytes.data(), bytes.size(), 0, 0};
            break;
        }
        default:
            cells[size_t(c)] = {RowBuffer::Null, nullptr, 0, 0, 0};
        }
    }
    return place(cells);
}

PackedRow RowArena::place(std::vector<Cell> &cells)
{
    const int n = int(cells.size());
    const qsizetype fullBody = bodySize(cells);
    const int fullWidth = widthFor(fullBody);
    const qsizetype fullSize = headerSize(n, fullWidth) + fullBody;
    // A row of its own size: a large one in a block of its own, or any row
    // once the arena found that repeats do not pay.
    if (fullSize > kLargestArenaRow || m_plain) {
        char *out = fullSize > kLargestArenaRow ? ownBlock(size_t(fullSize)) : take(size_t(fullSize));
        writeHeader(out, cells, fullWidth);
        writeCells(out + headerSize(n, fullWidth), cells);
        return out;
    }
    if (m_lastFull.size() != size_t(n)) {
        m_lastFull.assign(size_t(n), FullText());
        std::fill(std::begin(m_recentHeaders), std::end(m_recentHeaders), OwnHeader());
    }
    // Texts that repeat the same column of a recent row, were the row to go
    // at the current block's next byte; a row that needs a new block points
    // back at nothing, as rows of two blocks are not a fixed distance apart.
    static thread_local std::vector<std::pair<int, Cell>> repeated;
    repeated.clear();
    for (int c = 0; c < n; ++c) {
        Cell &cell = cells[size_t(c)];
        const FullText &earlier = m_lastFull[size_t(c)];
        // Texts of one size mostly differ at an end (dates, numbers): those
        // bytes are looked at before the whole text is compared.
        if (!earlier.row || earlier.size != cell.size || earlier.type != cell.type || !mayRepeat(cell)
            || size_t(m_next - earlier.row) > kFarthestBack || earlier.bytes[cell.size - 1] != cell.data[cell.size - 1]
            || earlier.bytes[0] != cell.data[0] || std::memcmp(earlier.bytes, cell.data, size_t(cell.size)) != 0)
            continue;
        repeated.emplace_back(c, cell);
        cell = {RowBuffer::CellType(kRepeat), nullptr, kRepeatBytes, qint64(m_next - earlier.row), 0};
    }
    const qsizetype body = repeated.empty() ? fullBody : bodySize(cells);
    const int width = widthFor(body);
    int header = headerSize(n, width);
    static thread_local QByteArray headerBytes;
    headerBytes.resize(header);
    writeHeader(headerBytes.data(), cells, width);
    PackedRow sharedHeader = nullptr;
    for (const OwnHeader &earlier : m_recentHeaders) {
        // Within reach, and bytes written that far: the comparison stops at
        // the current block's next byte.
        const size_t back = earlier.row ? size_t(m_next - earlier.row) : 0;
        if (earlier.row && earlier.cellBytes == body && back <= kFarthestBack && back >= size_t(header)
            && std::memcmp(earlier.row, headerBytes.constData(), size_t(header)) == 0) {
            sharedHeader = earlier.row;
            break;
        }
    }
    qsizetype size = (sharedHeader ? kSharedHeaderBytes : header) + body;
    if (size_t(size) > m_left) {
        // A new block: the row is written in full.
        for (const auto &[column, cell] : repeated)
            cells[size_t(column)] = cell;
        sharedHeader = nullptr;
        if (!repeated.empty()) {
            headerBytes.resize(headerSize(n, fullWidth));
            writeHeader(headerBytes.data(), cells, fullWidth);
        }
        header = int(headerBytes.size());
        size = fullSize;
    }
    char *out = take(size_t(size));
    char *cellStart = out + (sharedHeader ? kSharedHeaderBytes : header);
    if (sharedHeader) {
        out[0] = char(kSharedHeader);
        writeDistance(out + 1, size_t(out - sharedHeader));
    } else {
        std::memcpy(out, headerBytes.constData(), size_t(header));
        m_recentHeaders[m_nextHeaderSlot] = {out, size - header};
        m_nextHeaderSlot = (m_nextHeaderSlot + 1) % kRecentHeaders;
    }
    writeCells(cellStart, cells);
    for (int c = 0; c < n; ++c) {
        const Cell &cell = cells[size_t(c)];
        if (mayRepeat(cell))
            m_lastFull[size_t(c)] = {out, cellStart, cell.size, quint8(cell.type)};
        cellStart += cell.size;
    }
    // Looking for repeats costs about a tenth of reading a list: rows that
    // save little by them (one wide row per employee) are written as they come.
    m_trial.fullBytes += fullSize;
    m_trial.placedBytes += size;
    if (++m_trial.rows == kTrialRows && m_trial.placedBytes * 5 > m_trial.fullBytes * 4)
        m_plain = true;
    return out;
}

char *RowArena::take(size_t bytes)
{
    if (bytes > m_left) {
        // Blocks grow from a few kilobytes (a query of one row) to 8 MiB (a
        // list of a million rows); the large ones are anonymous pages offered
        // as huge pages, a list of 100 MB then costs a few dozen page faults.
        const size_t wanted = std::max(bytes, std::clamp(m_lastBlockBytes * 2, kFirstBlockBytes, kBlockBytes));
        Block block{nullptr, wanted, wanted >= (1u << 20)};
        if (!block.mapped) {
            block.start = std::malloc(block.size);
            if (!block.start)
                throw std::bad_alloc();
        } else if (const auto [start, size] = SpareBlocks::instance().take(wanted); start) {
            block.start = start;
            block.size = size;
        } else {
            block.start = ::mmap(nullptr, block.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block.start == MAP_FAILED)
                throw std::bad_alloc();
            ::madvise(block.start, block.size, MADV_HUGEPAGE);
        }
        m_blocks.push_back(block);
        m_next = static_cast<char *>(block.start);
        m_left = block.size;
        m_lastBlockBytes = block.size;
        std::fill(m_lastFull.begin(), m_lastFull.end(), FullText());
        std::fill(std::begin(m_recentHeaders), std::end(m_recentHeaders), OwnHeader());
    }
    char *out = m_next;
    m_next += bytes;
    m_left -= bytes;
    return out;
}

char *RowArena::ownBlock(size_t bytes)
{
    void *start = std::malloc(bytes);
    if (!start)
        throw std::bad_alloc();
    m_blocks.push_back({start, bytes, false});
    return static_cast<char *>(start);
}

qint64 RowArena::bytesUsed() const
{
    qint64 bytes = 0;
    for (const Block &block : m_blocks)
        bytes += qint64(block.size);
    return bytes - qint64(m_left);
}

// ---------------------------------------------------------------- reading

RowBuffer::CellType RowBuffer::cellType(PackedRow row, int columnCount, int column)
{
    return CellType(storedType(holderOf(row, columnCount, column), columnCount, column));
}

QByteArrayView RowBuffer::cellBytes(PackedRow row, int columnCount, int column)
{
    return storedBytes(holderOf(row, columnCount, column), column);
}

qint64 RowBuffer::cellInteger(PackedRow row, int columnCount, int column)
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

double RowBuffer::cellReal(PackedRow row, int columnCount, int column)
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

QVariant RowBuffer::cellValue(PackedRow row, int columnCount, int column)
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
