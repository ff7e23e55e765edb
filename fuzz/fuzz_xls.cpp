// libFuzzer target: the program's side of the .xls import. FreeXL runs in the
// helper process (qinghe-xlsread), so what can fail inside the program is the
// reading of the helper's pipe. Here the "helper" is cat: it sends the fuzzed
// bytes as they are, and the reader must turn anything it gets into rows or a
// message. (FreeXL itself faults on some damaged files; that is why it lives in
// the helper.)
#include "workbooks/SheetReader.h"
#include "data/DbError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's warnings about broken input would flood the fuzzer's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QCoreApplication app(*argc, *argv);
    qputenv("QINGHE_XLSREAD", "/bin/cat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The file starts as an old workbook does, so that it goes to the helper.
    static const QString path = QStringLiteral("/tmp/qinghe-fuzz-xls-%1.xls").arg(getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    try {
        auto reader = qh::openFirstSheet(path);
        int row = 0;
        QStringList cells;
        while (reader->nextRow(row, cells)) {
            if (row <= 0 || cells.size() > 16384)
                __builtin_trap();
        }
    } catch (const qh::AppError &) {
    }
    return 0;
}
