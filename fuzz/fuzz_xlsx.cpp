// libFuzzer target: the .xlsx reader (zip container, workbook, styles, shared
// strings and the streamed sheet) over arbitrary bytes. A refusal is an
// AppError; anything else going wrong is a finding.
#include "workbooks/SheetReader.h"
#include "data/DbError.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

// Qt's warnings about broken input would flood the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        auto reader = qh::openXlsxBytes(bytes);
        int row = 0;
        int lastRow = 0;
        QStringList cells;
        while (reader->nextRow(row, cells)) {
            if (row <= 0 || cells.size() > 16384)
                __builtin_trap();
            lastRow = row;
        }
        (void)lastRow;
    } catch (const qh::AppError &) {
    }
    return 0;
}
