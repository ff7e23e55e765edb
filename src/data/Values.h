#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// How dates and yes/no values are stored: dates as text yyyy-MM-dd (so that text
// order is date order), yes/no as 1 and 0 (an empty value reads as no).
namespace qh::values {

inline constexpr char kDateFormat[] = "yyyy-MM-dd";

QString dateText(const QDate &date);                 // empty for an invalid date
QDate parseDate(const QString &text);                // strict yyyy-MM-dd; invalid otherwise
// Accepts a typed date with 1- or 2-digit month and day and "-", "/" or "." as
// separator and writes it as yyyy-MM-dd; nothing for text that is no date.
std::optional<QString> normalizedDate(const QString &typed);
QString monthDay(const QDate &date);                 // "MM-dd", as strftime('%m-%d')

bool isYes(const QVariant &stored);
int yesNo(bool yes);

} // namespace qh::values
