/*
 * Holds a report's layout in memory and moves it to and from XML: page settings, then bands in
 * file order, with their objects placed in millimetres from the band's corner. load() hands a
 * file's bytes to fromXml(), and save() writes what toXml() returns. The name tables serve both
 * directions, so reading and writing agree on the words. Reading is all or nothing: an unknown
 * element, a bad number or an XML error empties the template and gives a message. Pointers from
 * findObject() and band() last only until the bands change.
 */
#include "ReportTemplate.h"
#include "PrintFonts.h"

#include <QFile>
#include "data/DbError.h"
#include "data/OutputFile.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qh {

namespace {

const std::pair<BandKind, const char *> kBandNames[] = {
    {BandKind::ReportTitle, "reportTitle"}, {BandKind::PageHeader, "pageHeader"},
    {BandKind::ColumnHeader, "columnHeader"}, {BandKind::MasterData, "masterData"},
    {BandKind::PageFooter, "pageFooter"},   {BandKind::ReportSummary, "reportSummary"}};

const std::pair<ObjectKind, const char *> kObjectNames[] = {
    {ObjectKind::Memo, "memo"}, {ObjectKind::Line, "line"}, {ObjectKind::Rectangle, "rect"},
    {ObjectKind::Picture, "picture"}};

const std::pair<Qt::Alignment, const char *> kAlignments[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"}};

// On false, `kind` keeps its old value and fromXml() reports the unknown name.
bool toBand(QStringView name, BandKind &kind)
{
    for (const auto &[k, n] : kBandNames) {
        if (name == QLatin1String(n)) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool toObject(QStringView name, ObjectKind &kind)
{
    for (const auto &[k, n] : kObjectNames) {
        if (name == QLatin1String(n)) {
            kind = k;
            return true;
        }
    }
    return false;
}

QString frameText(int frame)
{
    if (frame == FrameNone)
        return QStringLiteral("none");
    if (frame == FrameAll)
        return QStringLiteral("all");
    // Left and top give "lt"; frameValue() accepts the letters in whatever order.
    QString sides;
    if (frame & FrameLeft) sides += QLatin1Char('l');
    if (frame & FrameTop) sides += QLatin1Char('t');
    if (frame & FrameRight) sides += QLatin1Char('r');
    if (frame & FrameBottom) sides += QLatin1Char('b');
    return sides;
}

int frameValue(const QString &text)
{
    // "all" has to be caught first, as its "l" would otherwise mean the left side alone. "none"
    // contains none of the four letters and so ends as no frame.
    if (text == QLatin1String("all"))
        return FrameAll;
    int frame = FrameNone;
    if (text.contains(QLatin1Char('l'))) frame |= FrameLeft;
    if (text.contains(QLatin1Char('t'))) frame |= FrameTop;
    if (text.contains(QLatin1Char('r'))) frame |= FrameRight;
    if (text.contains(QLatin1Char('b'))) frame |= FrameBottom;
    return frame;
}

double number(const QXmlStreamAttributes &a, const char *name, double fallback, bool &ok)
{
    // A missing attribute is allowed and gives the fallback. One that does not parse or lies
    // beyond 10000 either way clears `ok`, which is not set back here, so fromXml() can make
    // several calls and check once.
    if (!a.hasAttribute(QLatin1String(name)))
        return fallback;
    bool valid = false;
    const double v = a.value(QLatin1String(name)).toDouble(&valid);
    if (!valid || v < -10000 || v > 10000)
        ok = false;
    return valid ? v : fallback;
}

} // namespace

QSizeF ReportPage::sizeMm() const
{
    // The bare name `size` would already mean the local variable here. Qt gives A4 upright, so
    // landscape turns 210 x 297 into 297 x 210.
    const QSizeF size = QPageSize(this->size).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QString bandKindName(BandKind kind)
{
    for (const auto &[k, n] : kBandNames) {
        if (k == kind)
            return QString::fromLatin1(n);
    }
    return {};
}

void ReportTemplate::clear()
{
    page = ReportPage{};
    bands.clear();
}

ReportObject *ReportTemplate::findObject(const QString &name)
{
    // Bands are searched in file order and the first match wins. The pointer lets the caller
    // change the object in place, as setMemo() does.
    for (ReportBand &b : bands) {
        for (ReportObject &o : b.objects) {
            if (o.name == name)
                return &o;
        }
    }
    return nullptr;
}

const ReportBand *ReportTemplate::band(BandKind kind) const
{
    // The layout asks for its bands through here, so a second band of the same kind is kept and
    // saved but not laid out.
    for (const ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

bool ReportTemplate::load(const QString &file, QString *error)
{
    // Cleared before opening, so a file that cannot be read leaves an empty template, not the
    // previous one.
    clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开报表文件“%1”：%2").arg(file, f.errorString());
        return false;
    }
    return fromXml(f.readAll(), error);
}

bool ReportTemplate::fromXml(const QByteArray &xml, QString *error)
{
    // Maps the font names before the fonts created below are drawn with.
    installChineseFontSubstitutes();
    clear();
    QXmlStreamReader reader(xml);
    bool ok = true;
    bool sawReport = false;
    ReportBand *currentBand = nullptr;
    // Returns false so that the parser can leave with "return fail(...)"; `error` may be null.
    auto fail = [&](const QString &why) {
        clear();
        if (error)
            *error = QStringLiteral("报表文件已损坏：%1").arg(why);
        return false;
    };
    while (!reader.atEnd()) {
        reader.readNext();
        // Once a band has closed, an object outside a band is refused below instead of joining the
        // band before it.
        if (reader.isEndElement() && reader.name() == QLatin1String("band"))
            currentBand = nullptr;
        if (!reader.isStartElement())
            continue;
        const QStringView element = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (element == QLatin1String("report")) {
            sawReport = true;
        } else if (element == QLatin1String("page")) {
            // A size other than A3 or B5 is read as A4 without an error, and an orientation other
            // than "landscape" as portrait.
            page.size = a.value(QLatin1String("size")) == QLatin1String("A3") ? QPageSize::A3
                      : a.value(QLatin1String("size")) == QLatin1String("B5") ? QPageSize::B5
                                                                             : QPageSize::A4;
            page.orientation = a.value(QLatin1String("orientation")) == QLatin1String("landscape")
                ? QPageLayout::Landscape
                : QPageLayout::Portrait;
            page.margins = QMarginsF(number(a, "left", 15, ok), number(a, "top", 15, ok), number(a, "right", 15, ok),
                                     number(a, "bottom", 15, ok));
        } else if (element == QLatin1String("band")) {
            ReportBand band;
            if (!toBand(a.value(QLatin1String("kind")), band.kind))
                return fail(QStringLiteral("未知的栏目“%1”").arg(a.value(QLatin1String("kind"))));
            band.height = number(a, "height", 8, ok);
            bands.append(band);
            // Taken after append(), which may move the list's elements; good until the next band
            // is appended.
            currentBand = &bands.last();
        } else {
            // What is not report, page or band has to be an object, so a misspelt tag is an error
            // and is not skipped.
            ObjectKind kind;
            if (!toObject(element, kind))
                return fail(QStringLiteral("未知的元素“%1”").arg(element));
            if (!currentBand)
                return fail(QStringLiteral("元素“%1”不在栏目中").arg(element));
            ReportObject o;
            o.kind = kind;
            o.name = a.value(QLatin1String("name")).toString();
            o.rect = QRectF(number(a, "x", 0, ok), number(a, "y", 0, ok), number(a, "w", 10, ok), number(a, "h", 5, ok));
            o.field = a.value(QLatin1String("field")).toString();
            o.font = QFont(a.hasAttribute(QLatin1String("font")) ? a.value(QLatin1String("font")).toString()
                                                                 : QStringLiteral("宋体"));
            o.font.setPointSizeF(number(a, "size", 9, ok));
            o.font.setBold(a.value(QLatin1String("bold")) == QLatin1String("1"));
            Qt::Alignment horizontal = Qt::AlignLeft;
            // An unknown or missing alignment stays left. Vertical centring is fixed and not part
            // of the file.
            for (const auto &[value, name] : kAlignments) {
                if (a.value(QLatin1String("align")) == QLatin1String(name))
                    horizontal = value;
            }
            o.alignment = horizontal | Qt::AlignVCenter;
            o.wordWrap = a.value(QLatin1String("wrap")) == QLatin1String("1");
            o.frame = frameValue(a.value(QLatin1String("frame")).toString());
            o.frameWidth = number(a, "frameWidth", 0.2, ok);
            // Reads on to the memo's end tag. A nested element counts as an XML error, which ends
            // the loop and is reported after it.
            if (kind == ObjectKind::Memo)
                o.text = reader.readElementText();
            currentBand->objects.append(o);
        }
        // Checked once per start element, which covers all its numbers and lets the message give a
        // line.
        if (!ok)
            return fail(QStringLiteral("数值不正确（第%1行）").arg(reader.lineNumber()));
    }
    // atEnd() is also true after an XML error, so a broken file leaves the loop like a good one
    // and is told apart here.
    if (reader.hasError())
        return fail(reader.errorString());
    // Well-formed XML can still get here without being a template, for instance a lone page
    // element.
    if (!sawReport)
        return fail(QStringLiteral("不是报表模板"));
    return true;
}

// Writes the form fromXml() reads. Empty names and fields, a missing frame and the 0.2 mm frame
// width are left out, since reading falls back to the same values.
QByteArray ReportTemplate::toXml() const
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("size"), page.size == QPageSize::A3 ? QStringLiteral("A3")
                                             : page.size == QPageSize::B5 ? QStringLiteral("B5")
                                                                          : QStringLiteral("A4"));
    w.writeAttribute(QStringLiteral("orientation"),
                     page.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // QString::number() keeps six significant digits, so 12.345678 is saved as 12.3457.
    w.writeAttribute(QStringLiteral("left"), QString::number(page.margins.left()));
    w.writeAttribute(QStringLiteral("top"), QString::number(page.margins.top()));
    w.writeAttribute(QStringLiteral("right"), QString::number(page.margins.right()));
    w.writeAttribute(QStringLiteral("bottom"), QString::number(page.margins.bottom()));
    w.writeEndElement();
    for (const ReportBand &b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(b.kind));
        w.writeAttribute(QStringLiteral("height"), QString::number(b.height));
        for (const ReportObject &o : b.objects) {
            // A kind stands in the table once, so one element is opened, matching the single
            // writeEndElement() after the object.
            for (const auto &[k, n] : kObjectNames) {
                if (k == o.kind)
                    w.writeStartElement(QString::fromLatin1(n));
            }
            if (!o.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("x"), QString::number(o.rect.x()));
            w.writeAttribute(QStringLiteral("y"), QString::number(o.rect.y()));
            w.writeAttribute(QStringLiteral("w"), QString::number(o.rect.width()));
            w.writeAttribute(QStringLiteral("h"), QString::number(o.rect.height()));
            if (!o.field.isEmpty())
                w.writeAttribute(QStringLiteral("field"), o.field);
            // Font, alignment and wrapping are saved for memos only; other objects come back with
            // the defaults.
            if (o.kind == ObjectKind::Memo) {
                w.writeAttribute(QStringLiteral("font"), o.font.family());
                w.writeAttribute(QStringLiteral("size"), QString::number(o.font.pointSizeF()));
                if (o.font.bold())
                    w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
                for (const auto &[value, name] : kAlignments) {
                    // Tested by bit because the alignment also carries the vertical flag, which is
                    // not in the table.
                    if (o.alignment & value)
                        w.writeAttribute(QStringLiteral("align"), QString::fromLatin1(name));
                }
                if (o.wordWrap)
                    w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
            }
            if (o.frame != FrameNone)
                w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
            // This 0.2 has to equal the fallback in fromXml(), or a width left out here would come
            // back changed.
            if (o.frameWidth != 0.2)
                w.writeAttribute(QStringLiteral("frameWidth"), QString::number(o.frameWidth));
            // The text comes last, as the XML writer takes attributes only before an element's
            // content.
            if (o.kind == ObjectKind::Memo)
                w.writeCharacters(o.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

bool ReportTemplate::save(const QString &file, QString *error) const
{
    // Turns the file layer's exception into the same false-and-message result that load() gives.
    try {
        // The designer changes the program's own templates too.
        OutputFile::writeWhole(file, toXml(), OutputFile::Target::DataFile);
    } catch (const AppError &e) {
        if (error)
            *error = QStringLiteral("无法保存报表文件。") + e.message();
        return false;
    }
    return true;
}

} // namespace qh
