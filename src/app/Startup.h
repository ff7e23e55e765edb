#pragma once

#include "data/DM_Data.h"

#include <memory>

namespace qh {

// Creates the data module on persondata.mdb in `appDir`. On failure it shows the
// message (a missing file, or the engine's own text for a damaged or differently
// keyed file), asks the program to end and returns nothing.
std::unique_ptr<DM_Data> createDataModule(const QString &appDir);

} // namespace qh
