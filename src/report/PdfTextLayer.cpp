#include "PdfTextLayer.h"

#include "data/DbError.h"
#include "data/OutputFile.h"

#include <QBuffer>
#include <QChar>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace qh {

char16_t unifiedIdeograph(char16_t c)
{
    const auto &table = radicalIdeographs();
    const auto found = std::lower_bound(table.begin(), table.end(), c,
                                        [](const std::pair<char16_t, char16_t> &entry, char16_t key) { return entry.first < key; });
    if (found != table.end() && found->first == c)
        return found->second;
    // Compatibility ideographs decompose to their unified one.
    if (c >= 0xF900 && c <= 0xFAFF) {
        const QString decomposed = QChar(c).decomposition();
        if (decomposed.size() == 1)
            return decomposed.at(0).unicode();
    }
    return c;
}

namespace {

// "<XXXX>" of four hex digits as the writer prints a character; other lengths stay.
QByteArray hex4(char16_t c)
{
    return QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
}

// Every four-digit character of the text in angle brackets, named as its ideograph.
QByteArray fixCharacters(const QByteArray &text, bool &changed)
{
    static const QRegularExpression character(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    const QString source = QString::fromLatin1(text);
    QString out;
    qsizetype at = 0;
    for (auto it = character.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const char16_t c = char16_t(m.captured(1).toUInt(nullptr, 16));
        const char16_t fixed = unifiedIdeograph(c);
        out += QStringView(source).mid(at, m.capturedStart() - at);
        out += fixed == c ? m.captured(0) : QStringLiteral("<%1>").arg(QString::fromLatin1(hex4(fixed)));
        changed = changed || fixed != c;
        at = m.capturedEnd();
    }
    out += QStringView(source).mid(at);
    return out.toLatin1();
}

// One character map (the stream's text) with its characters fixed. A range
// "<a> <b> <u>" that holds a radical becomes a list, since its characters no
// longer follow each other.
QByteArray fixCharacterMap(const QByteArray &cmap, bool &changed)
{
    static const QRegularExpression plainRange(
        QStringLiteral("^<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]{4})> <([0-9A-Fa-f]{4})>$"));
    QList<QByteArray> lines = cmap.split('\n');
    bool inRanges = false;
    for (QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith("beginbfrange")) {
            inRanges = true;
            continue;
        }
        if (trimmed == "endbfrange") {
            inRanges = false;
            continue;
        }
        if (inRanges) {
            const QRegularExpressionMatch m = plainRange.match(QString::fromLatin1(trimmed));
            if (m.hasMatch()) {
                const uint first = m.captured(1).toUInt(nullptr, 16);
                const uint last = m.captured(2).toUInt(nullptr, 16);
                const uint start = m.captured(3).toUInt(nullptr, 16);
                bool anyRadical = false;
                QByteArray list;
                for (uint g = first; g <= last && last - first < 0x10000; ++g) {
                    const char16_t c = char16_t(start + (g - first));
                    const char16_t fixed = unifiedIdeograph(c);
                    anyRadical = anyRadical || fixed != c;
                    list += '<' + hex4(fixed) + "> ";
                }
                if (anyRadical) {
                    line = '<' + hex4(char16_t(first)) + "> <" + hex4(char16_t(last)) + "> [" + list + ']';
                    changed = true;
                }
                continue;
            }
            // "<a> <b> [<u> ...]": the list's characters; the glyph codes stay.
            const qsizetype open = line.indexOf('[');
            if (open >= 0)
                line = line.left(open) + fixCharacters(line.mid(open), changed);
            continue;
        }
        // "<g> <u>" pairs of a bfchar block: the second of each pair.
        static const QRegularExpression pair(QStringLiteral("^(<[0-9A-Fa-f]{4}>) (<[0-9A-Fa-f]{4}>)$"));
        const QRegularExpressionMatch m = pair.match(QString::fromLatin1(trimmed));
        if (m.hasMatch())
            line = m.captured(1).toLatin1() + ' ' + fixCharacters(m.captured(2).toLatin1(), changed);
    }
    return lines.join('\n');
}

struct Edit {
    qsizetype at;     // where the replaced bytes begin
    qsizetype length; // how many are replaced
    QByteArray with;
};

} // namespace

namespace {

// The character maps that need a change, as edits of the file's bytes.
std::vector<Edit> ideographEdits(const QByteArray &pdf)
{
    static const QByteArray kMapStart("/CIDInit /ProcSet findresource begin");
    static const QByteArray kLength("<< /Length ");
    static const QByteArray kStream(" >>\nstream\n");
    std::vector<Edit> edits;
    for (qsizetype map = pdf.indexOf(kMapStart); map >= 0; map = pdf.indexOf(kMapStart, map + 1)) {
        // The stream's dictionary right before it: "<< /Length N >>\nstream\n".
        const qsizetype dict = pdf.lastIndexOf(kLength, map);
        if (dict < 0 || map - dict > 64)
            continue;
        bool ok = false;
        const qsizetype lengthEnd = pdf.indexOf(kStream, dict);
        const qsizetype length = pdf.mid(dict + kLength.size(), lengthEnd - dict - kLength.size()).toLongLong(&ok);
        if (!ok || lengthEnd + kStream.size() != map || map + length > pdf.size())
            continue;
        bool changed = false;
        const QByteArray fixed = fixCharacterMap(pdf.mid(map, length), changed);
        if (changed)
            edits.push_back({dict, map + length - dict, kLength + QByteArray::number(fixed.size()) + kStream + fixed});
    }
    return edits;
}

// Writes the PDF with the edits, its cross-reference table following them;
// false (nothing written) when its end is not laid out as the writer lays it.
bool writeEdited(const QByteArray &pdf, const std::vector<Edit> &edits, QIODevice &out)
{
    // The cross-reference table and the offset of its start, as the writer puts them at the end.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (xref < 0 || startxref < xref || (!edits.empty() && edits.back().at + edits.back().length > xref))
        return false;
    const auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit &e : edits) {
            if (e.at < offset)
                shift += e.with.size() - e.length;
        }
        return offset + shift;
    };
    QList<QByteArray> lines = pdf.mid(xref + 1, startxref - xref - 1).split('\n');
    int entries = 0;
    for (QByteArray &line : lines) {
        static const QRegularExpression entry(QStringLiteral("^(\\d{10}) (\\d{5}) n\\s*$"));
        const QRegularExpressionMatch m = entry.match(QString::fromLatin1(line));
        if (m.hasMatch()) {
            line = QByteArray::number(qlonglong(moved(m.captured(1).toLongLong()))).rightJustified(10, '0') + ' ' +
                   m.captured(2).toLatin1() + " n ";
            ++entries;
        }
    }
    if (entries == 0)
        return false;
    bool written = true;
    const auto put = [&](QByteArrayView bytes) { written = written && out.write(bytes.data(), bytes.size()) == bytes.size(); };
    qsizetype from = 0;
    for (const Edit &e : edits) {
        put(QByteArrayView(pdf).sliced(from, e.at - from));
        put(e.with);
        from = e.at + e.length;
    }
    put(QByteArrayView(pdf).sliced(from, xref + 1 - from));
    put(lines.join('\n'));
    put("startxref\n" + QByteArray::number(qlonglong(moved(xref + 1))) + "\n%%EOF\n");
    if (!written)
        throw AppError(QStringLiteral("无法写入文件：%1").arg(out.errorString()));
    return true;
}

} // namespace

QByteArray withIdeographText(const QByteArray &pdf)
{
    const std::vector<Edit> edits = ideographEdits(pdf);
    if (edits.empty())
        return pdf;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    return writeEdited(pdf, edits, out) ? out.data() : pdf;
}

void fixIdeographText(const QString &pdfFile)
{
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件“%1”：%2").arg(pdfFile, file.errorString()));
    // Mapped, not read: a printout of every employee's card may be large, and
    // only its small character maps change.
    uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (!mapped)
        return;
    const QByteArray pdf = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size());
    const std::vector<Edit> edits = ideographEdits(pdf);
    if (edits.empty())
        return;
    // Written beside the file and renamed over it when complete, like every
    // file the program writes: a full disk leaves the printout as it was.
    OutputFile mended(pdfFile, OutputFile::Target::DataFile);
    QFile out(mended.partialPath());
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法写入文件“%1”：%2").arg(pdfFile, out.errorString()));
    const bool done = writeEdited(pdf, edits, out) && out.flush();
    out.close();
    file.close();
    if (done) // else not the writer's layout: better the text as it was than a broken file
        mended.commit();
}

} // namespace qh
