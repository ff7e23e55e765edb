// libFuzzer target: the reader of .xls workbooks of the 97-and-later format
// (compound document, record stream, texts across continuation records, cell
// records) over arbitrary bytes. Whatever the bytes, it reads or declines; it
// never reads out of bounds or makes a text longer than the format can hold.
#include "workbooks/XlsSheet.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qh::XlsSheet sheet = qh::readXlsFirstSheet(bytes);
    for (const quint32 row : sheet.rowNumbers()) {
        const QStringList cells = sheet.cells(row);
        if (cells.size() > 256)
            __builtin_trap(); // the format has 256 columns
        for (const QString &text : cells) {
            if (text.size() > 65535)
                __builtin_trap(); // a text's length is a 16-bit count
        }
    }
    return 0;
}
