#pragma once

#include <QString>

namespace qh {

// What a cell's number format shows of a day number.
enum class DateShown : quint8 { NotADate, Date, DateAndTime };

// The workbook formats' built-in format ids that show a date.
DateShown builtInDateFormat(int id);
// Whether a custom format code shows a date (and its time).
DateShown dateFormatCode(const QString &code);

// A number cell's text as the sheet shows it: the day (and time) for a date
// format, otherwise the number (see sheetNumberText).
QString shownNumber(double number, DateShown shown, bool from1904);

} // namespace qh
