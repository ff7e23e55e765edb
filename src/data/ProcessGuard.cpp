#include "ProcessGuard.h"

#include <cerrno>
#include <csignal>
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

bool processMayRun(long long pid)
{
    if (pid <= 0 || pid != static_cast<long long>(static_cast<pid_t>(pid)))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

} // namespace qh
