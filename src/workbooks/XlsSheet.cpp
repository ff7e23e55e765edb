/*
 * Reads the first worksheet of an .xls file from memory and keeps its shown texts by row.
 * CompoundFile finds the "Workbook" stream in the container, substream() splits it into records,
 * and FirstSheetReader goes through those twice: first the workbook-wide settings and shared
 * strings, then the cells, whose texts depend on both. StringTableReader decodes the texts that
 * run over several records. Each cell ends in XlsSheet::put, which holds one row open for writing
 * and packs it into a single string when another row begins. Damaged input ends the reading early,
 * without the status Read.
 */
#include "XlsSheet.h"

#include "NumberFormats.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>

#include <bit>
#include <vector>

namespace qh {

namespace {

// Little-endian numbers of the file; 0 past the end of what was read.
quint32 littleEndian(const QByteArray &b, qsizetype at, int width)
{
    // A missing number looks just like a stored 0, so callers that must tell them apart check the
    // record's size first.
    if (at < 0 || at + width > b.size())
        return 0;
    quint32 value = 0;
    // The highest byte is taken first: the bytes 09 08 give 0x08, then 0x0809.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(b.at(at + i));
    return value;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(littleEndian(b, at, 2));
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return littleEndian(b, at, 4);
}

double f64(const QByteArray &b, qsizetype at)
{
    // The upper half lies four bytes after the lower one. Each half is checked on its own, so a
    // cut-off double would keep its lower half with zeros above it; the cell readers check the
    // record length beforehand.
    const quint64 bits = (quint64(littleEndian(b, at + 4, 4)) << 32) | littleEndian(b, at, 4);
    return std::bit_cast<double>(bits);
}

// Values above kLastRegularSector are marks, not sector numbers. The end mark is one of them, so
// chain() has to test for it before its range check, or every complete chain would count as
// broken.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastRegularSector = 0xFFFFFFFA;

// The compound document that holds an .xls workbook: sectors chained through
// the allocation table, small streams inside the "mini stream".
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file) {}

    // Returns the first stream whose name is in `names`, whatever its case; nothing if none
    // matches or the container is damaged. The order matters: the sector size is needed to read
    // the allocation table, and the table is needed to follow the directory's chain.
    std::optional<QByteArray> stream(const QStringList &names)
    {
        if (!m_file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) || m_file.size() < 512)
            return std::nullopt;
        // Both sizes are stored as powers of two: 9 means 512-byte sectors, 12 means 4096. The
        // small sectors must be 6, which is 64 bytes, because miniChain() counts in fixed steps of
        // 64.
        const int shift = u16(m_file, 0x1E);
        const int miniShift = u16(m_file, 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return std::nullopt;
        m_sectorSize = 1 << shift;
        if (!readAllocationTable())
            return std::nullopt;
        const std::optional<QByteArray> directory = chain(u32(m_file, 0x30));
        if (!directory)
            return std::nullopt;
        const quint32 cutoff = u32(m_file, 0x38);
        std::optional<QByteArray> miniStream;
        // Directory entries are 128 bytes each; a shorter remainder at the end is not looked at.
        for (qsizetype entry = 0; entry + 128 <= directory->size(); entry += 128) {
            const int nameBytes = u16(*directory, entry + 0x40);
            const int type = quint8(directory->at(entry + 0x42));
            const quint32 start = u32(*directory, entry + 0x74);
            const quint32 size = u32(*directory, entry + 0x78);
            // The root entry's start and size describe the mini stream. It is entry 0, so the mini
            // stream is there before any small stream needs it. A broken chain here does no harm
            // to a workbook stored in regular sectors.
            if (type == 5 && entry == 0) {
                miniStream = chain(start, size);
                continue;
            }
            // The name length counts bytes and includes the closing null: "Workbook" has 18, and
            // 18 / 2 - 1 gives its 8 characters. 64 bytes is all the room the entry has before the
            // length field at 0x40.
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(directory->constData() + entry),
                                                    nameBytes / 2 - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                continue;
            // The file's own cutoff decides where a stream lies. With a cutoff of 4096, a stream
            // of 4096 bytes is in regular sectors and one of 4095 in the mini stream; the two
            // number their sectors separately, so the wrong choice would read other data.
            if (size >= cutoff)
                return chain(start, size);
            if (!miniStream)
                return std::nullopt;
            return miniChain(*miniStream, start, size);
        }
        return std::nullopt;
    }

private:
    std::optional<QByteArray> sector(quint32 number) const
    {
        // The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 0
        // starts at byte 512. The sum is done in 64 bits because a large sector number would
        // overflow 32.
        const qint64 at = (qint64(number) + 1) * m_sectorSize;
        if (number > kLastRegularSector || at + m_sectorSize > m_file.size())
            return std::nullopt;
        return m_file.mid(at, m_sectorSize);
    }

    // Collects the numbers of the sectors that hold the table, then reads those sectors into
    // m_table. False when a sector it needs lies outside the file.
    bool readAllocationTable()
    {
        // The header has room for 109 of these numbers, from 0x4C to its end at byte 512. Larger
        // files continue the list in extra sectors.
        QList<quint32> tableSectors;
        for (int i = 0; i < 109; ++i)
            tableSectors << u32(m_file, 0x4C + 4 * i);
        // No table can have more sectors than the file; a chain that claims
        // more (or loops) is a damaged file.
        const quint32 fileSectors = quint32(qMin<qint64>(m_file.size() / m_sectorSize, kLastRegularSector));
        quint32 more = u32(m_file, 0x44);
        for (quint32 seen = 0; more <= kLastRegularSector && seen < qMin(u32(m_file, 0x48), fileSectors); ++seen) {
            const auto extra = sector(more);
            if (!extra)
                return false;
            // The last number of an extra sector is the link to the next one, so a 512-byte sector
            // gives 127 table sectors, not 128.
            for (int i = 0; i + 1 < m_sectorSize / 4; ++i)
                tableSectors << u32(*extra, 4 * i);
            more = u32(*extra, m_sectorSize - 4);
        }
        // Unused places in the list hold marks instead of sector numbers, so the count in the
        // header decides how many are read.
        const quint32 count = qMin(u32(m_file, 0x2C), fileSectors);
        for (quint32 i = 0; i < count && i < quint32(tableSectors.size()); ++i) {
            const auto part = sector(tableSectors.at(i));
            if (!part)
                return false;
            for (int j = 0; j < m_sectorSize / 4; ++j)
                m_table << u32(*part, 4 * j);
        }
        // The small streams' own table, chained like any stream.
        if (u32(m_file, 0x40) > 0) {
            // chain() looks up m_table, so this has to wait until the table above is complete.
            const auto mini = chain(u32(m_file, 0x3C));
            if (!mini)
                return false;
            for (qsizetype j = 0; j + 4 <= mini->size(); j += 4)
                m_miniTable << u32(*mini, j);
        }
        return true;
    }

    // The sectors of a chain, cut to `size` bytes when given; nothing for a broken or looping chain.
    std::optional<QByteArray> chain(quint32 start, qint64 size = -1) const
    {
        QByteArray out;
        for (quint32 at = start, steps = 0; at != kEndOfChain; ++steps) {
            // A chain without a loop cannot have more steps than the table has entries, so a
            // higher count means it runs in a circle.
            if (at > kLastRegularSector || at >= quint32(m_table.size()) || steps > quint32(m_table.size()))
                return std::nullopt;
            const auto part = sector(at);
            if (!part)
                return std::nullopt;
            out += *part;
            // Stops once enough bytes are there, so a bad link after the last needed sector does
            // not matter.
            if (size >= 0 && out.size() >= size)
                break;
            at = m_table.at(at);
        }
        if (size >= 0) {
            // A chain that ends before the promised size is refused rather than returned short.
            if (out.size() < size)
                return std::nullopt;
            out.truncate(size);
        }
        return out;
    }

    // Small streams are followed through m_miniTable in 64-byte pieces cut from the mini stream:
    // 100 bytes take two pieces, 128 bytes, cut back to 100. The loop ends by size alone, so
    // meeting the end mark too early fails the table check and gives nothing.
    std::optional<QByteArray> miniChain(const QByteArray &miniStream, quint32 start, qint64 size) const
    {
        QByteArray out;
        for (quint32 at = start, steps = 0; out.size() < size; ++steps) {
            if (at >= quint32(m_miniTable.size()) || steps > quint32(m_miniTable.size()) ||
                qint64(at + 1) * 64 > miniStream.size())
                return std::nullopt;
            out += miniStream.mid(qsizetype(at) * 64, 64);
            at = m_miniTable.at(at);
        }
        out.truncate(size);
        return out;
    }

    // A reference, not a copy: the file's bytes must outlive this object. The streams it returns
    // do not depend on them.
    const QByteArray &m_file;
    int m_sectorSize = 512;
    QList<quint32> m_table;
    QList<quint32> m_miniTable;
};

// Record types of the workbook stream.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSharedStrings = 0x00FC;
// Carries on a record too long for one piece. Readers of texts gather these from the records that
// follow; on its own, such a record is passed over.
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kStringCell = 0x00FD;  // LABELSST: a shared string
constexpr quint16 kTextCell = 0x0204;    // LABEL: a text of its own
constexpr quint16 kRichTextCell = 0x00D6; // RSTRING
constexpr quint16 kNumberCell = 0x0203;
constexpr quint16 kRkCell = 0x027E;
constexpr quint16 kRkCells = 0x00BD;    // MULRK
constexpr quint16 kBoolOrError = 0x0205;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kFormulaText = 0x0207; // STRING: the text a formula gave
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kCellFormat = 0x00E0; // XF

// `data` does not own its bytes, so a record may be used only while the stream it was cut from
// exists unchanged.
struct Record {
    quint16 type;
    QByteArray data;
};

// The records from `at` to the end of their substream (its EOF record),
// their data pointing into `stream`.
QList<Record> substream(const QByteArray &stream, qsizetype at)
{
    QList<Record> records;
    while (at + 4 <= stream.size()) {
        const quint16 type = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        // A record that claims more bytes than are left ends the list; the ones before it are
        // kept.
        if (at + 4 + length > stream.size())
            break;
        // The record's bytes stay in the stream (which outlives the records): a
        // sheet of a million cells would otherwise take a copy of each.
        records.append({type, QByteArray::fromRawData(stream.constData() + at + 4, length)});
        at += 4 + length;
        if (type == kEof)
            break;
    }
    return records;
}

// Reads the shared strings across their continuation records: a text's
// characters go on in the next record after a fresh one-byte flag that says
// how wide they are there; run and phonetic data continue without one.
class StringTableReader {
public:
    // `start` skips the fields before the text in the first part, such as the 6 bytes of row,
    // column and format in a text cell.
    explicit StringTableReader(QList<QByteArray> parts, qsizetype start = 0)
        : m_parts(std::move(parts)), m_at(start)
    {
    }

    std::optional<QStringList> read()
    {
        // The total counts the uses of strings in the cells and is read only to get past it; the
        // second number says how many strings are stored.
        const std::optional<quint32> total = number(4);
        const std::optional<quint32> unique = number(4);
        if (!total || !unique)
            return std::nullopt;
        QStringList strings;
        // The count comes from the file, so the memory set aside for it is capped. More strings
        // than that still fit, as the list grows.
        strings.reserve(int(qMin<quint32>(*unique, 1'000'000)));
        for (quint32 i = 0; i < *unique; ++i) {
            std::optional<QString> text = string();
            // Cells refer to strings by position, so one unreadable text makes the whole table
            // unusable; leaving it out would shift all later ones.
            if (!text)
                return std::nullopt;
            strings << *text;
        }
        return strings;
    }

    // Reads one text and moves past everything stored with it, so that the next call starts at the
    // next text.
    std::optional<QString> string()
    {
        const std::optional<quint32> length = number(2);
        const std::optional<quint32> flags = number(1);
        if (!length || !flags)
            return std::nullopt;
        // These two lengths come before the characters and are there only if their flag is set.
        // They are read in this order, and used at the end to skip the data behind the text.
        const std::optional<quint32> runs = (*flags & 0x08) ? number(2) : 0;
        const std::optional<quint32> phonetic = (*flags & 0x04) ? number(4) : 0;
        if (!runs || !phonetic || qint32(*phonetic) < 0)
            return std::nullopt;
        bool wide = *flags & 0x01;
        QString text;
        text.reserve(*length);
        while (text.size() < *length) {
            // Tested only while characters are missing. A text that ends exactly with its part
            // therefore takes no flag byte, and the next part begins with the following text's
            // length.
            if (leftInPart() == 0) {
                if (!nextPart() || leftInPart() == 0)
                    return std::nullopt;
                wide = m_parts.at(m_part).at(0) & 0x01;
                ++m_at;
            }
            const QByteArray &part = m_parts.at(m_part);
            const qsizetype fits = wide ? leftInPart() / 2 : leftInPart();
            if (fits == 0)
                return std::nullopt; // half a character at a record's end
            const qsizetype take = qMin<qsizetype>(*length - text.size(), fits);
            // Narrow characters are the lower bytes of UTF-16 units whose upper byte is 0, so each
            // byte is a character code by itself.
            for (qsizetype i = 0; i < take; ++i)
                text += wide ? QChar(u16(part, m_at + 2 * i)) : QChar(quint8(part.at(m_at + i)));
            m_at += wide ? 2 * take : take;
        }
        // Each formatting run takes 4 bytes. The sum is 64 bits wide, as the phonetic length alone
        // may come near the 32-bit limit.
        if (!skip(4LL * *runs + *phonetic))
            return std::nullopt;
        return text;
    }

private:
    // Never negative: a text may be said to start past the end of a short record.
    qsizetype leftInPart() const
    {
        return m_part < m_parts.size() ? qMax<qsizetype>(0, m_parts.at(m_part).size() - m_at) : 0;
    }

    bool nextPart()
    {
        if (m_part + 1 >= m_parts.size())
            return false;
        ++m_part;
        m_at = 0;
        return true;
    }

    // A little-endian number of `width` bytes that may run over into the next part.
    std::optional<quint32> number(int width)
    {
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            if (leftInPart() == 0 && !nextPart())
                return std::nullopt;
            value |= quint32(quint8(m_parts.at(m_part).at(m_at++))) << (8 * i);
        }
        return value;
    }

    bool skip(qint64 count)
    {
        while (count > 0) {
            if (leftInPart() == 0 && !nextPart())
                return false;
            const qsizetype take = qsizetype(qMin<qint64>(count, leftInPart()));
            m_at += take;
            count -= take;
        }
        return true;
    }

    QList<QByteArray> m_parts;
    qsizetype m_part = 0;
    qsizetype m_at = 0;
};

// A number stored in four bytes: an integer or the top of a double, either
// possibly a hundredth.
double rkNumber(quint32 rk)
{
    // Bit 1 chooses the integer, bit 0 the hundredth. 5003 has both set: 5003 >> 2 is 1250, and
    // divided by 100 gives 12.5. The shift is done on a signed number to keep negative values
    // negative. Without bit 1, the remaining 30 bits are the top of a double and the rest is zero.
    double value = (rk & 0x02) ? double(qint32(rk) >> 2)
                               : std::bit_cast<double>(quint64(rk & 0xFFFFFFFCu) << 32);
    return (rk & 0x01) ? value / 100 : value;
}

// The workbook's settings the cells of a sheet are shown with.
struct Shown {
    bool from1904 = false;
    std::vector<DateShown> byCellFormat; // by XF index

    DateShown dateShown(quint16 cellFormat) const
    {
        // A cell may name a format the workbook does not define; it is then shown as a plain
        // number.
        return cellFormat < byCellFormat.size() ? byCellFormat[cellFormat] : DateShown::NotADate;
    }
    bool isDate(quint16 cellFormat) const { return dateShown(cellFormat) != DateShown::NotADate; }
    QString number(double value, quint16 cellFormat) const
    {
        return shownNumber(value, dateShown(cellFormat), from1904);
    }
};

// A record's text that may go on in the CONTINUE records after it.
std::optional<QString> continuedText(const QList<Record> &records, qsizetype index, qsizetype start)
{
    QList<QByteArray> parts{records.at(index).data};
    for (qsizetype j = index + 1; j < records.size() && records.at(j).type == kContinue; ++j)
        parts << records.at(j).data;
    return StringTableReader(parts, start).string();
}

// Used once: read() gives up the file's bytes as it goes.
class FirstSheetReader {
public:
    explicit FirstSheetReader(QByteArray file) : m_file(std::move(file)) {}

    XlsSheet read()
    {
        // Returned as it is for a file that cannot be read, so its initial status stands for
        // failure until Encrypted or Read is set.
        XlsSheet sheet;
        const std::optional<QByteArray> workbook = CompoundFile(m_file).stream({QStringLiteral("Workbook")});
        // The container is not read again: its bytes go before the sheet's cells are kept.
        m_file = QByteArray();
        if (!workbook)
            return sheet;
        const QList<Record> globals = substream(*workbook, 0);
        if (globals.isEmpty() || globals.first().type != kBof || u16(globals.first().data, 0) != 0x0600)
            return sheet; // only the 97-and-later format is read here
        std::optional<qsizetype> sheetAt;
        Shown shown;
        QHash<int, DateShown> customFormats;
        QList<quint16> formatOfCell;
        QList<QByteArray> stringParts;
        for (qsizetype i = 0; i < globals.size(); ++i) {
            const Record &r = globals.at(i);
            switch (r.type) {
            case kFilePass:
                // What follows this record is encrypted, so reading on would only give garbage.
                sheet.status = XlsSheet::Status::Encrypted;
                return sheet;
            case kDateMode:
                // Such workbooks count their days from 1904 instead of 1900; the same number is
                // then a date about four years later.
                shown.from1904 = u16(r.data, 0) == 1;
                break;
            case kFormat:
                // A format code that cannot be read is left out, and its number is later looked up
                // among the built-in formats.
                if (const auto code = continuedText(globals, i, 2))
                    customFormats.insert(u16(r.data, 0), dateFormatCode(*code));
                break;
            case kCellFormat:
                // The position in this list is the number by which cells name their format, so
                // every record must add an entry, even one with nothing special.
                formatOfCell << u16(r.data, 2);
                break;
            case kBoundSheet:
                // Byte 5 is the kind of sheet, 0 for a worksheet; charts and macro sheets have
                // other values. The number at 0 is where the sheet's records begin in the stream.
                if (!sheetAt && r.data.size() > 5 && r.data.at(5) == 0) // the first worksheet
                    sheetAt = u32(r.data, 0);
                break;
            case kSharedStrings:
                stringParts << r.data;
                for (qsizetype j = i + 1; j < globals.size() && globals.at(j).type == kContinue; ++j)
                    stringParts << globals.at(j).data;
                break;
            default:
                break;
            }
        }
        if (!sheetAt)
            return sheet;
        // Done after the loop, when all custom formats are known. A format the workbook defines
        // itself goes before the built-in one of the same number.
        for (const quint16 format : std::as_const(formatOfCell))
            shown.byCellFormat.push_back(customFormats.contains(format) ? customFormats.value(format) : builtInDateFormat(format));
        QStringList strings;
        // A workbook without shared strings is fine as long as no cell refers to one; readCell()
        // refuses such a cell.
        if (!stringParts.isEmpty()) {
            std::optional<QStringList> table = StringTableReader(stringParts).read();
            if (!table)
                return sheet;
            strings = std::move(*table);
        }
        const QList<Record> cells = substream(*workbook, *sheetAt);
        if (cells.isEmpty() || cells.first().type != kBof)
            return sheet;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (!readCell(cells, i, strings, shown, sheet))
                return XlsSheet{};
        }
        sheet.status = XlsSheet::Status::Read;
        return sheet;
    }

private:
    static void put(XlsSheet &sheet, quint32 row, quint32 column, const QString &text, bool number = false)
    {
        sheet.put(row, column, text, number);
    }

    static void putNumber(XlsSheet &sheet, quint32 row, quint32 column, const Shown &shown, double value,
                          quint16 format)
    {
        // A date is put as a text, not marked as a number, although the file stores both alike.
        put(sheet, row, column, shown.number(value, format), !shown.isDate(format));
    }

    // One cell record (or a run of them); false for a record that breaks the sheet.
    static bool readCell(const QList<Record> &records, qsizetype index, const QStringList &strings, const Shown &shown,
                         XlsSheet &sheet)
    {
        const Record &r = records.at(index);
        // Read before the type is known, so for other records these values mean nothing, and for
        // short ones they are 0. Each case checks the length it needs.
        const quint16 row = u16(r.data, 0);
        const quint16 column = u16(r.data, 2);
        const quint16 format = u16(r.data, 4);
        switch (r.type) {
        case kStringCell: {
            const quint32 at = u32(r.data, 6);
            if (r.data.size() < 10 || at >= quint32(strings.size()))
                return false;
            put(sheet, row, column, strings.at(qsizetype(at)));
            return true;
        }
        case kTextCell:
        case kRichTextCell: {
            const std::optional<QString> text = continuedText(records, index, 6);
            if (!text)
                return false;
            put(sheet, row, column, *text);
            return true;
        }
        case kNumberCell:
            if (r.data.size() < 14)
                return false;
            putNumber(sheet, row, column, shown, f64(r.data, 6), format);
            return true;
        case kRkCell:
            if (r.data.size() < 10)
                return false;
            putNumber(sheet, row, column, shown, rkNumber(u32(r.data, 6)), format);
            return true;
        case kRkCells: {
            // Row and first column take 4 bytes and the last column 2; between them each cell has
            // 6, a format and a value. A record of 24 bytes holds (24 - 6) / 6 = 3 cells, the
            // second at byte 10 in column + 1.
            const qsizetype count = (r.data.size() - 6) / 6;
            for (qsizetype k = 0; k < count; ++k) {
                const qsizetype at = 4 + 6 * k;
                putNumber(sheet, row, quint32(column + k), shown, rkNumber(u32(r.data, at + 2)), u16(r.data, at));
            }
            return true;
        }
        case kBoolOrError:
            if (r.data.size() < 8)
                return false;
            if (r.data.at(7) == 0) // an error value shows nothing
                put(sheet, row, column, r.data.at(6) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return true;
        case kFormula:
            return readFormulaResult(records, index, shown, sheet);
        default:
            return true;
        }
    }

    // A formula cell shows the result the workbook saved with it.
    static bool readFormulaResult(const QList<Record> &records, qsizetype index, const Shown &shown, XlsSheet &sheet)
    {
        const Record &r = records.at(index);
        if (r.data.size() < 14)
            return false;
        const quint16 row = u16(r.data, 0);
        const quint16 column = u16(r.data, 2);
        // The result takes bytes 6 to 13. 0xFFFF in its top two bytes marks a result that is no
        // number, and byte 6 then tells which kind it is.
        if (u16(r.data, 12) != 0xFFFF) {
            putNumber(sheet, row, column, shown, f64(r.data, 6), u16(r.data, 4));
            return true;
        }
        switch (quint8(r.data.at(6))) {
        case 0: // a text, in the STRING record that follows
            // The text belongs to the nearest STRING record. The search ends at the first record
            // of another kind, so a formula without its text stays empty instead of taking that of
            // a later cell.
            for (qsizetype j = index + 1; j < records.size(); ++j) {
                if (records.at(j).type == kFormulaText) {
                    const std::optional<QString> text = continuedText(records, j, 0);
                    if (!text)
                        return false;
                    put(sheet, row, column, *text);
                    break;
                }
                if (records.at(j).type != kContinue && records.at(j).type != 0x04BC &&
                    records.at(j).type != 0x0221 && records.at(j).type != 0x0236)
                    break; // shared or table formula records may come between
            }
            return true;
        case 1:
            put(sheet, row, column, r.data.at(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return true;
        default: // an error or an empty text
            return true;
        }
    }

    QByteArray m_file;
};

} // namespace

XlsSheet readXlsFirstSheet(QByteArray file)
{
    // The bytes are moved along so that read() can really free them early; a copy held by the
    // caller would keep them in memory.
    XlsSheet sheet = FirstSheetReader(std::move(file)).read();
    sheet.finishReading();
    return sheet;
}

// Cells may come in any order, but row by row is cheapest: each change of row packs one row and
// may unpack another. Of several texts for one cell the last that is not empty stays.
void XlsSheet::put(quint32 row, quint32 column, const QString &text, bool number)
{
    if (!m_hasOpenRow || row != m_openRow) {
        // Must come before cells(row) below, which would otherwise still see an open row, and
        // before the open lists are replaced, or their cells would be lost.
        packOpenRow();
        // A cell of a row already packed (cells out of row order): that row is opened again.
        const auto packed = m_rows.constFind(row);
        m_openCells = packed == m_rows.cend() ? QStringList() : cells(row);
        m_openNumbers = packed == m_rows.cend() ? QBitArray() : packed->numbers;
        m_openRow = row;
        m_hasOpenRow = true;
    }
    // A row may stay open without cells this way; packOpenRow() then stores nothing for it.
    if (column >= 256 || text.isEmpty())
        return;
    // Gaps are filled with empty texts: a first cell in column 3 makes a row of four. The number
    // marks grow to the same length, so both lists stay in step.
    while (m_openCells.size() <= qsizetype(column))
        m_openCells << QString();
    m_openCells[column] = text;
    if (m_openNumbers.size() <= qsizetype(column))
        m_openNumbers.resize(qsizetype(column) + 1);
    m_openNumbers.setBit(qsizetype(column), number);
}

// Joins the open row's cells into one string with the end of each, which takes far less memory
// than a string per cell. "ab", "" and "c" become "abc" with the ends 2, 2, 3.
void XlsSheet::packOpenRow()
{
    if (!m_hasOpenRow)
        return;
    m_hasOpenRow = false;
    if (m_openCells.isEmpty()) {
        m_rows.remove(m_openRow);
        return;
    }
    Row packed;
    packed.ends.reserve(m_openCells.size());
    for (const QString &cell : std::as_const(m_openCells)) {
        packed.text += cell;
        packed.ends << quint32(packed.text.size());
    }
    // Gives back the spare room left from appending, which would add up over many rows.
    packed.text.squeeze();
    packed.numbers = m_openNumbers;
    m_rows.insert(m_openRow, std::move(packed));
    m_openCells.clear();
    m_openNumbers.clear();
}

QStringList XlsSheet::cells(quint32 row) const
{
    // The open row goes first: if it was opened again, m_rows still holds its older state.
    if (m_hasOpenRow && row == m_openRow)
        return m_openCells;
    const auto found = m_rows.constFind(row);
    if (found == m_rows.cend())
        return {};
    QStringList cells;
    cells.reserve(found->ends.size());
    quint32 from = 0;
    // Each cell starts where the one before ended, so two equal ends give an empty cell: 2, 2, 3
    // yields "ab", "" and "c".
    for (const quint32 end : found->ends) {
        cells << found->text.mid(from, end - from);
        from = end;
    }
    return cells;
}

// One mark per cell of cells(row), set for numbers that are not dates. An unknown row gives an
// empty array, so check the size before testing a column.
QBitArray XlsSheet::numberCells(quint32 row) const
{
    if (m_hasOpenRow && row == m_openRow)
        return m_openNumbers;
    return m_rows.value(row).numbers;
}

} // namespace qh
