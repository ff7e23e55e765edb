#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// How dates and yes/no values are stored: dates as text yyyy-MM-dd (so that text
// order is date order), yes/no as 1 and 0 (an empty value reads as no).
namespace qh::values {

inline constexpr char kDateFormat[] = "yyyy-MM-dd";

QString dateText(const QDate &date);                 // empty for an invalid date
QDate parseDate(const QString &text);                // strict yyyy-MM-dd; invalid otherwise
// The cells as one tab-separated line of the command line's output. A tab or
// a line break inside a cell would split it: they are written \t, \n and \r,
// and a backslash \\, so that a script reads every value back whole.
QString tabSeparatedLine(const QStringList &cells);
// One cell of a comma-separated line as RFC 4180 writes it: in double quotes
// (doubled inside) when it holds a comma, a quote or a line break.
QString csvCell(const QString &cell);
// Accepts a typed date with 1- or 2-digit month and day and "-", "/" or "." as
// separator and writes it as yyyy-MM-dd; nothing for text that is no date.
std::optional<QString> normalizedDate(const QString &typed);
QString monthDay(const QDate &date);

// Money is kept exact in whole cents: typed text "12.3" is 1230 cents, shown as
// "12.30" (format ###0.00); sums add cents, never binary fractions.
// Digits with at most one decimal point and two decimals; nothing otherwise.
std::optional<qint64> parseMoneyCents(const QString &typed);
// A stored amount (integer, real or text) in cents; 0 for an empty value.
qint64 storedCents(const QVariant &stored);
QString moneyText(qint64 cents);
// The value to store for an amount: integral amounts as integers, others as
// the exact decimal text the column converts to its nearest number.
QVariant moneyValue(qint64 cents);                 // "MM-dd", as strftime('%m-%d')

bool isYes(const QVariant &stored);
int yesNo(bool yes);

} // namespace qh::values
