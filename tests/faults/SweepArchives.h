#pragma once

#include "support/FaultSweep.h"

namespace qh::test {

// Three employees in 技术部, each with a contract; the first also with a leave not yet returned.
void threeEmployees(TempArchive &archive);

// Prints a sweep's figures for the note and the log.
void report(const char *name, const SweepFigures &figures);

} // namespace qh::test
