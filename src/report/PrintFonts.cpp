/*
 * Chooses the installed Chinese fonts that reports are drawn with. A candidate list is cut down to
 * the installed families and then sorted by a glyph test. The result feeds two paths: Qt's
 * substitution table, which maps the desktop font names, and the fallback families that
 * printFont() puts behind an object's own font. Test results and finished lists stay in function
 * statics, so the costly glyph lookup is not repeated.
 */
#include "PrintFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QSet>

#include <algorithm>

namespace qh {

namespace {

QString codePoints(char32_t first, char32_t last)
{
    QString text;
    text.reserve(qsizetype(last - first + 1));
    for (char32_t c = first; c <= last; ++c)
        text += QChar(char16_t(c));
    return text;
}

// Candidates in the order of preference within each group.
const QStringList kSerifCandidates = {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei"),
                                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Noto Sans CJK SC")};
const QStringList kSansCandidates = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                                     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                                     QStringLiteral("AR PL UMing CN")};

// The installed candidates, those that keep ideograph glyphs apart first
// (stable otherwise). Each family's glyphs are looked at once per program run.
QStringList printableOrder(const QStringList &candidates)
{
    // Kept between calls because the serif and sans lists name the same five families, and one
    // test looks up about 29,000 characters.
    static QHash<QString, bool> apart;
    const QStringList installed = QFontDatabase::families();
    QStringList safe, shared;
    for (const QString &family : candidates) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            continue;
        if (!apart.contains(family))
            apart.insert(family, keepsIdeographGlyphsApart(family));
        (apart.value(family) ? safe : shared) << family;
    }
    // With candidates A, B, C where only B shares glyphs, the order becomes A, C, B.
    return safe + shared;
}

} // namespace

bool keepsIdeographGlyphsApart(const QString &family)
{
    QFont font(family);
    // Merging would let another font's glyphs stand in for missing ones, and the test would judge
    // the wrong font.
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    // Qt may answer a request for a family with some other font, so the name is compared before
    // the glyphs count.
    if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    QSet<quint32> earlier;
    for (quint32 glyph : raw.glyphIndexesForString(codePoints(0x2E80, 0x33FF))) {
        // Glyph 0 stands for a missing character; counting it would make two gaps in the font look
        // like a shared glyph.
        if (glyph != 0)
            earlier.insert(glyph);
    }
    const QList<quint32> ideographs = raw.glyphIndexesForString(codePoints(0x3400, 0x9FFF));
    return std::none_of(ideographs.cbegin(), ideographs.cend(),
                        [&earlier](quint32 glyph) { return glyph != 0 && earlier.contains(glyph); });
}

const QStringList &printableChineseFamilies()
{
    static const QStringList families = printableOrder(kSansCandidates);
    return families;
}

QFont printFont(const QFont &font)
{
    QFont printed = font;
    // The object's own family goes first, since Qt takes a character from the first family in the
    // list that has it.
    QStringList families{font.family()};
    families += printableChineseFamilies();
    printed.setFamilies(families);
    return printed;
}

void installChineseFontSubstitutes()
{
    // fromXml() calls this for every template; the static initializer fills the table once per
    // run.
    static const bool installed = [] {
        const QStringList serif = printableOrder(kSerifCandidates);
        const QStringList sans = printableOrder(kSansCandidates);
        for (const char *family : {"宋体", "新宋体", "仿宋", "楷体", "SimSun", "NSimSun", "FangSong", "KaiTi"})
            QFont::insertSubstitutions(QString::fromUtf8(family), serif);
        for (const char *family : {"黑体", "微软雅黑", "SimHei", "Microsoft YaHei"})
            QFont::insertSubstitutions(QString::fromUtf8(family), sans);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace qh
