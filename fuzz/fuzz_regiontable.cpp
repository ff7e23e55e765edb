// libFuzzer target: loading a division-code file and composing region names.
#include "tools/ascidnum.h"

#include <cstddef>
#include <cstdint>

// Loads arbitrary bytes as a division-code table, traps when a loaded code is not six characters
// long, and composes the name of each loaded code.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qh::TRegionCodeTransArray table;
    table.loadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const auto &entry : table.entries()) {
        if (entry.code.size() != 6)
            __builtin_trap();
        (void)table.RegionName(entry.code);
    }
    // Looked up whatever was loaded, even nothing; 12345 is one digit short.
    for (const char *code : {"110101", "440305", "000000", "999999", "12345"})
        (void)table.RegionName(QString::fromLatin1(code));
    return 0;
}
