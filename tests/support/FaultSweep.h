#pragma once

#include "support/TempArchive.h"

#include <QString>
#include <functional>

namespace qh::test {

// One of the archive's write paths, as a sweep runs it.
struct WritePath {
    const char *name;
    // Brings a fresh archive to where the write starts (no faults).
    std::function<void(TempArchive &)> prepare;
    // The write itself, as its window or command runs it; a failure throws
    // AppError with the message the operator is shown.
    std::function<void(TempArchive &)> write;
    // Further checks after each run (the lists show what the archive holds).
    std::function<void(TempArchive &)> check = {};
    // False for a write to a file beside the archive (a backup): the archive
    // stays as it was, and checkOutput judges the file and what was told.
    bool changesArchive = true;
    std::function<void(TempArchive &, bool told)> checkOutput = {};
};

struct SweepFigures {
    int points = 0;      // file calls of the write without faults
    int told = 0;        // runs whose failure the operator was told of
    int unharmed = 0;    // runs whose fault the engine absorbed (the write went through)
};

// Runs the write once without faults to count its file calls, then once per
// call with that call failing (once, as an I/O error) and once with every
// call from it on failing (a full disk). After each run: no crash, the
// archive passes its integrity check and holds exactly the data before or
// after the write, a run that left the old data said so, and the next write
// on the same connection succeeds.
SweepFigures sweepWritePath(const WritePath &path);

// The whole content of the archive, table by table, as one hash.
QByteArray archiveDump(Database &db);

} // namespace qh::test
