// libFuzzer target: the .xls reader (FreeXL under our row walk) over arbitrary
// bytes, given to it as a file in memory. A refusal is an AppError.
#include "archive/SheetReader.h"
#include "data/DbError.h"

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// Qt's warnings about broken input would flood the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const int fd = memfd_create("fuzz.xls", 0);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    try {
        auto reader = qh::openFirstSheet(path);
        int row = 0;
        QStringList cells;
        while (reader->nextRow(row, cells)) {
            if (row <= 0)
                __builtin_trap();
        }
    } catch (const qh::AppError &) {
    }
    return 0;
}
