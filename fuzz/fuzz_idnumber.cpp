// libFuzzer target: ID-card number parsing and the check character.
#include "tools/ascidnum.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString number = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    qh::TIDNumInfo info;
    if (qh::ParseIDNumber(number, info)) {
        // A number that parses has a valid date, a sex and a region code of six digits.
        if (!info.birthDate.isValid() || info.sex == 0 || info.regionCode.size() != 6)
            __builtin_trap();
        (void)qh::idBirthText(info.birthDate);
    }
    (void)qh::IDCheckCharacter(number);
    return 0;
}
