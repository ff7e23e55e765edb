#include "ProcessGuard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace qh {

void forbidCoreDumps()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    // Also keeps a core-dump handler of the system (which ignores the limit) away.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace qh
