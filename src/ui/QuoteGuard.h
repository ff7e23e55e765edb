#pragma once

#include <QString>

class QLineEdit;

namespace qh {

// Number of non-overlapping occurrences of `part` in `text`.
int CountOccurrences(const QString &text, const QString &part);

// Fields whose value becomes a key refuse a single quote: shows
// "<item>中不能出现引号！", puts the focus back into the field and answers true.
bool rejectQuotes(QLineEdit *field, const QString &item);

} // namespace qh
