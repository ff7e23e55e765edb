#pragma once

namespace qh {

// Keeps this process from leaving a core dump: one would hold the archive's
// key and decrypted rows. Called first thing by both programs.
void forbidCoreDumps();

} // namespace qh
