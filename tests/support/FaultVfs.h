#pragma once

namespace qh::test::faults {

// A file layer for the database engine, over the system's own, that counts
// the file calls of every connection (reads, writes, syncs, truncations,
// locks, deletions) and can make the N-th of them fail, as a full disk or a
// failing drive would. Installed as the engine's default layer, so every
// connection opened afterwards goes through it.
void install();

enum class Failure {
    IoError,  // the call fails with an I/O error (read, write, sync ... as fits)
    DiskFull, // writes fail with "disk full", the other calls with an I/O error
};

// Counts calls from now on without failing any.
void count();
// Counts from now on and fails the `n`-th call (1-based): that one only, or
// every call from it on when `persistent`.
void failAt(int n, bool persistent, Failure failure);
// Stops counting and failing.
void stop();

int calls();   // counted since count() or failAt()
bool fired();  // whether a call was made to fail since failAt()

// Stops on leaving scope, whatever the test does meanwhile.
struct Stopper {
    ~Stopper() { stop(); }
};

} // namespace qh::test::faults
