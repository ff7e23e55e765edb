#pragma once

#include <QFont>
#include <QStringList>

namespace qh {

// Templates name the fonts of Chinese office desktops (宋体, 黑体, ...). Where
// those are not installed, they are mapped to installed Chinese fonts that
// also hold Latin letters and digits, so that "0100" and "周晓梅" in one value
// come out of one font at one size rather than digits from a Latin fallback.
void installChineseFontSubstitutes();

// Installed Chinese font families, those a PDF can name its text in first.
// A PDF names each embedded glyph by the first character the font draws with
// it; a font that draws the radical ⼀ (U+2F00) and the character 一 (U+4E00)
// with one glyph gives a PDF whose text reads as radicals. Families that keep
// every ideograph's glyph to itself come before those that share them.
const QStringList &printableChineseFamilies();

// The object's font with the printable Chinese families behind its own, so
// that Chinese text in a Latin font falls back to one of them.
QFont printFont(const QFont &font);

// True when the installed family gives no CJK ideograph (U+3400–U+9FFF) the
// glyph of a radical, stroke or symbol that comes before it (U+2E80–U+33FF).
bool keepsIdeographGlyphsApart(const QString &family);

} // namespace qh
