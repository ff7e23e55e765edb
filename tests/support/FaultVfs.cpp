/*
 * Puts a layer between SQLite and the system's file functions that passes calls on but can make a
 * chosen one fail. Reads, writes, truncations, syncs, locks and deletes go through a shared
 * counter first; other operations go straight to the system. install() must run before the
 * database under test is opened, since a connection keeps the layer it was opened with. count()
 * then measures a write, calls() gives the number of possible fault points, and failAt() arms one
 * of them for a repeat. The state is one for the process, so files open together share the count.
 */
#include "FaultVfs.h"

#include "data/SqlCipher.h"

#include <cstddef>

namespace qh::test::faults {

namespace {

// The running count, the armed fault and whether it has struck. Arming replaces the whole record,
// so nothing carries over from the run before.
struct State {
    bool counting = false;
    int calls = 0;
    int failAt = 0; // 0: none
    bool persistent = false;
    Failure failure = Failure::IoError;
    bool fired = false;
};

State &state()
{
    static State s;
    return s;
}

// True when this call is to fail.
bool nextCallFails()
{
    State &s = state();
    if (!s.counting)
        return false;
    ++s.calls;
    // Calls are numbered from 1. With failAt 3, a single fault hits call 3 and a persistent one
    // hits 3, 4, 5 and so on.
    const bool fails = s.failAt > 0 && (s.calls == s.failAt || (s.persistent && s.calls > s.failAt));
    s.fired = s.fired || fails;
    return fails;
}

// The kind of failure matters for writes alone; the other counted operations return their own I/O
// error even when a full disk is simulated.
int writeError()
{
    return state().failure == Failure::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

// SQLite handles this as a plain sqlite3_file, so base has to stay the first member. The alignment
// rounds the size to a multiple of 8, because the system's own file object begins directly behind
// it.
struct alignas(8) FaultFile {
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_vfs *systemLayer()
{
    // Looked up once and kept. After install() the default is this layer, and a first lookup at
    // that point would make the functions call themselves.
    static sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
    return system;
}

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<FaultFile *>(file)->real;
}

int faultClose(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int faultRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    // A failing call returns before the system is reached, so the file and the buffer stay
    // untouched.
    if (nextCallFails())
        return SQLITE_IOERR_READ;
    sqlite3_file *real = realOf(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int faultWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (nextCallFails())
        return writeError();
    sqlite3_file *real = realOf(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int faultTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    if (nextCallFails())
        return SQLITE_IOERR_TRUNCATE;
    sqlite3_file *real = realOf(file);
    return real->pMethods->xTruncate(real, size);
}

int faultSync(sqlite3_file *file, int flags)
{
    if (nextCallFails())
        return SQLITE_IOERR_FSYNC;
    sqlite3_file *real = realOf(file);
    return real->pMethods->xSync(real, flags);
}

int faultFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}

int faultLock(sqlite3_file *file, int level)
{
    if (nextCallFails())
        return SQLITE_IOERR_LOCK;
    sqlite3_file *real = realOf(file);
    return real->pMethods->xLock(real, level);
}

// Not counted, so a write that has failed can still release its lock.
int faultUnlock(sqlite3_file *file, int level)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xUnlock(real, level);
}

int faultCheckReservedLock(sqlite3_file *file, int *result)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, result);
}

int faultFileControl(sqlite3_file *file, int op, void *argument)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xFileControl(real, op, argument);
}

int faultSectorSize(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xSectorSize(real);
}

int faultDeviceCharacteristics(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

// Version 1: no shared memory and no memory mapping, which the archive's
// rollback journal does not use.
const sqlite3_io_methods kMethods = {
    1,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int faultOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapper = reinterpret_cast<FaultFile *>(file);
    // SQLite allocates szOsFile bytes for a file; the part behind the wrapper belongs to the
    // system's object.
    wrapper->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(FaultFile));
    wrapper->real->pMethods = nullptr;
    const int rc = systemLayer()->xOpen(systemLayer(), name, wrapper->real, flags, outFlags);
    // SQLite calls xClose if pMethods is set, even when opening failed. Copying the system's
    // choice closes the real file exactly when it needs closing.
    wrapper->base.pMethods = wrapper->real->pMethods ? &kMethods : nullptr;
    return rc;
}

// With a rollback journal in delete mode, removing the journal completes the commit, so a fault
// here strikes at that last step.
int faultDelete(sqlite3_vfs *, const char *name, int syncFolder)
{
    if (nextCallFails())
        return SQLITE_IOERR_DELETE;
    return systemLayer()->xDelete(systemLayer(), name, syncFolder);
}

int faultAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return systemLayer()->xAccess(systemLayer(), name, flags, result);
}

int faultFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return systemLayer()->xFullPathname(systemLayer(), name, size, out);
}

int faultRandomness(sqlite3_vfs *, int size, char *out)
{
    return systemLayer()->xRandomness(systemLayer(), size, out);
}

int faultSleep(sqlite3_vfs *, int microseconds)
{
    return systemLayer()->xSleep(systemLayer(), microseconds);
}

int faultCurrentTime(sqlite3_vfs *, double *now)
{
    return systemLayer()->xCurrentTime(systemLayer(), now);
}

int faultLastError(sqlite3_vfs *, int size, char *out)
{
    return systemLayer()->xGetLastError(systemLayer(), size, out);
}

int faultCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return systemLayer()->xCurrentTimeInt64(systemLayer(), now);
}

} // namespace

void install()
{
    // Static because SQLite keeps the pointer after registration. The name also marks the layer as
    // installed, which makes a repeated call harmless.
    static sqlite3_vfs layer{};
    if (layer.zName)
        return;
    sqlite3_vfs *system = systemLayer(); // found before this layer becomes the default
    layer.iVersion = 2;
    // Room for the wrapper and the system's file object together, as faultOpen() lays them out.
    layer.szOsFile = int(sizeof(FaultFile)) + system->szOsFile;
    layer.mxPathname = system->mxPathname;
    layer.zName = "qinghe-faults";
    layer.xOpen = faultOpen;
    layer.xDelete = faultDelete;
    layer.xAccess = faultAccess;
    layer.xFullPathname = faultFullPathname;
    layer.xDlOpen = system->xDlOpen;
    layer.xDlError = system->xDlError;
    layer.xDlSym = system->xDlSym;
    layer.xDlClose = system->xDlClose;
    layer.xRandomness = faultRandomness;
    layer.xSleep = faultSleep;
    layer.xCurrentTime = faultCurrentTime;
    layer.xGetLastError = faultLastError;
    layer.xCurrentTimeInt64 = faultCurrentTimeInt64;
    // The 1 makes this the default layer, so databases opened without naming one go through it.
    sqlite3_vfs_register(&layer, 1);
}

void count()
{
    State &s = state();
    s = State{};
    s.counting = true;
}

void failAt(int n, bool persistent, Failure failure)
{
    State &s = state();
    s = State{};
    s.counting = true;
    s.failAt = n;
    s.persistent = persistent;
    s.failure = failure;
}

// Ends counting and faults but leaves the call count and the fired mark readable until the next
// count() or failAt().
void stop()
{
    State &s = state();
    s.counting = false;
    s.failAt = 0;
}

int calls()
{
    return state().calls;
}

bool fired()
{
    return state().fired;
}

} // namespace qh::test::faults
