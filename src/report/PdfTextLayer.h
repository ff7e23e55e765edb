#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace qh {

// A PDF names the characters of its text in a map from each embedded glyph
// to the first character the font draws with it. Fonts such as Noto CJK
// draw the radical ⻘ (U+2EE5) and the ideograph 青 (U+9752) with one glyph,
// so the text read from the PDF (a search, a copy, a screen reader) says
// "⻘⽲" where "青禾" was printed. These functions name the ideograph instead.

// The radicals and strokes that have an equivalent unified ideograph (from
// Unicode's EquivalentUnifiedIdeograph data), by code point.
const std::vector<std::pair<char16_t, char16_t>> &radicalIdeographs();
// The ideograph a radical, stroke or compatibility ideograph stands for; the
// character itself for any other.
char16_t unifiedIdeograph(char16_t c);

// The character maps (ToUnicode) of a PDF as the program's writer makes them,
// with every radical and compatibility ideograph named as its ideograph; the
// lengths and the cross-reference table follow. The PDF as it is when it
// holds no such map or none needs a change.
QByteArray withIdeographText(const QByteArray &pdf);
// The same for a PDF file, rewritten in place; AppError when it cannot be written.
void fixIdeographText(const QString &pdfFile);

} // namespace qh
