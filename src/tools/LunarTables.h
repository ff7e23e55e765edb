#pragma once

#include <QtGlobal>

// Data of the Chinese calendar, generated from the published calendar and an
// ephemeris (scripts/lunar/make_lunar_tables.py).
namespace qh::lunar_tables {

// Converter, lunar years 1900-2056: month lengths from bit 15 down with the leap
// month after its namesake (set = 30 days); leap months two years a byte (even
// offset from 1900 in the high nibble); solar-term days, 12 bytes a year from
// January 1900: first term on day 15 - high nibble, second on 15 + low nibble.
extern const quint16 kConverterMonths[157];
extern const quint8 kConverterLeapMonths[79];
extern const quint8 kConverterTermDays[157 * 12];

// Calendar control, lunar years 1900-2100: bits 15-4 months 1-12 (set = 30
// days), bits 3-0 the leap month (0 or 15 = none; 15 also says that the year
// before has a 30-day leap month).
extern const quint16 kCalendarYears[201];

} // namespace qh::lunar_tables
