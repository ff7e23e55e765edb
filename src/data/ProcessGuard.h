#pragma once

namespace qh {

// Keeps this process from leaving a core dump: one would hold the archive's
// key and decrypted rows. Called first thing by both programs.
void forbidCoreDumps();

// Whether a process of that id may still run: true too for another user's
// process, which cannot be told apart from a live program of ours. Files a
// program names with its process id are left while it may run.
bool processMayRun(long long pid);

} // namespace qh
