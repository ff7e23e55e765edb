// libFuzzer target: the .xlsx reader's memory bounds. The input becomes the
// worksheet's XML (and, after a 0xFF byte, the shared strings), each repeated
// as often as its first byte says, deflated into a real workbook: a few bytes
// of input make megabytes of XML, as a hostile file would. Under a memory
// limit (-rss_limit_mb) no input may outgrow the reader's bounds.
#include "workbooks/SheetReader.h"
#include "data/DbError.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <zlib.h>

namespace {

// Lowest byte first, as zip headers store numbers: littleEndian(20, 2) gives the bytes 14 00 in
// hex. At most 4 bytes may be asked for, because shifting a 32-bit value by 32 or more is
// undefined.
QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, which is
    // the form a zip member holds.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is taken after deflateInit2. With that
    // much room, the single Z_FINISH call below can complete the whole stream.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A zip archive of deflated members, as spreadsheet programs write them.
QByteArray zipOf(const QList<QPair<QByteArray, QByteArray>> &members)
{
    // The body collects each local header with its data, while the directory collects the matching
    // central entries that are written after it.
    QByteArray body, directory;
    for (const auto &[name, content] : members) {
        const QByteArray packed = rawDeflate(content);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
        // The run of fields that both headers share, from the version needed to the extra-field
        // length; method 8 is deflate, and the CRC is that of the unpacked content.
        const QByteArray common = littleEndian(20, 2) + littleEndian(0, 2) + littleEndian(8, 2) + littleEndian(0, 4) +
            littleEndian(crc, 4) + littleEndian(quint32(packed.size()), 4) + littleEndian(quint32(content.size()), 4) +
            littleEndian(quint32(name.size()), 2) + littleEndian(0, 2);
        // Added before the body grows, because body.size() is at this moment the offset of the
        // member's local header.
        directory += QByteArray("PK\x01\x02", 4) + littleEndian(20, 2) + common + littleEndian(0, 2) + littleEndian(0, 2) +
            littleEndian(0, 2) + littleEndian(0, 4) + littleEndian(quint32(body.size()), 4) + name;
        body += QByteArray("PK\x03\x04", 4) + common + name + packed;
    }
    // The end record gives the member count twice, then the directory's size and its offset, which
    // equals the body's length as the directory follows it directly.
    return body + directory + QByteArray("PK\x05\x06", 4) + littleEndian(0, 4) +
        littleEndian(quint32(members.size()), 2) + littleEndian(quint32(members.size()), 2) +
        littleEndian(quint32(directory.size()), 4) + littleEndian(quint32(body.size()), 4) + littleEndian(0, 2);
}

// The first byte says how often the rest repeats: up to 2^(byte/8) times.
QByteArray inflated(const QByteArray &part)
{
    if (part.isEmpty())
        return {};
    // The exponent wraps at 24: byte 80 gives 2^10 = 1024 repeats, 184 gives 2^23, but 192 gives
    // 2^0 = 1 again.
    const int times = 1 << (quint8(part.at(0)) / 8 % 24);
    // Caps the result at 64 MiB however large the exponent: a part of 101 bytes repeats its last
    // 100 at most 664444 times. A part of one byte gives nothing.
    return part.mid(1).repeated(qMin(times, (64 << 20) / qMax<int>(1, int(part.size()))));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Only the first 0xFF splits, and that byte never occurs in valid UTF-8, so it cannot cut
    // readable text. Without one, the shared strings stay empty.
    const qsizetype split = input.indexOf('\xff');
    const QByteArray sheetPart = split < 0 ? input : input.left(split);
    const QByteArray stringsPart = split < 0 ? QByteArray() : input.mid(split + 1);
    // The fixed members lead the reader to the fuzzed ones: rId1 resolves to sheet1.xml and rId2
    // to sharedStrings.xml, with the input placed inside sheetData and sst.
    const QByteArray workbook = zipOf({
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                            "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                       "</Relationships>"},
        {"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                     inflated(stringsPart) + "</sst>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                                         inflated(sheetPart) + "</sheetData></worksheet>"},
    });
    try {
        auto reader = qh::openXlsxBytes(workbook);
        int row = 0;
        QStringList cells;
        // Runs to the last row, so the whole inflated sheet passes through the reader unless it
        // refuses with an AppError.
        while (reader->nextRow(row, cells)) {
            for (const QString &cell : cells) {
                if (cell.size() > 32767)
                    __builtin_trap(); // longer than a workbook cell may be
            }
        }
    } catch (const qh::AppError &) {
    }
    return 0;
}
