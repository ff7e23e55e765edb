#pragma once

#include "LssCalendarRules.h"

namespace qh {

// The festival lists the window gives its calendar (solar, lunar and week festivals).
lss::FestivalLists calendarFestivals();

} // namespace qh
