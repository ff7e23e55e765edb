/*
 * Lays a template out over a copy of a list's rows and paints the result. prepare() draws nothing:
 * it records in m_pages which object stands where and for which row, and paintPage() and
 * pageTexts() read that record, resolving bracketed texts only then. The record holds pointers
 * into m_template and row numbers of m_rows, so prepare() has to run again after either is
 * replaced. printTo() lays out by itself only when there are no pages yet, and exportPdf() goes
 * through printTo().
 */
#include "ReportEngine.h"
#include "PrintFonts.h"

#include "data/ListModel.h"
#include "data/DbError.h"
#include "data/OutputFile.h"
#include "data/Values.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include "PdfTextLayer.h"
#include <QRegularExpression>

namespace qh {

void drawObjectFrame(QPainter &painter, const QRectF &r, int frame)
{
    // The sides are bits of one number, each tested on its own: 5 draws left and right, 15 the
    // whole box, 0 nothing.
    if (frame & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

bool ReportEngine::templateExists(const QString &file)
{
    // A folder of that name does not count, and whether the file can be read shows only in load().
    return QFileInfo(file).isFile();
}

QString ReportEngine::missingTemplateMessage(const QString &file)
{
    return QStringLiteral("找不到报表文件“") + QFileInfo(file).fileName() +
           QStringLiteral("”，重新安装软件可能会解决问题。");
}

void ReportEngine::clear()
{
    // The author is not reset here: it stays until setAuthor() is called again.
    m_template.clear();
    m_file.clear();
    m_error.clear();
    m_rows.reset();
    m_pictureSource = nullptr;
    m_textSource = nullptr;
    m_pages.clear();
}

bool ReportEngine::load(const QString &file)
{
    // The placed entries point at objects of the template about to be replaced, so they go first.
    // After a failed load there are no pages, but fileName() still names the file tried.
    m_pages.clear();
    m_file = file;
    return m_template.load(file, &m_error);
}

QString ReportEngine::title() const
{
    // A heading is a fixed text in large bold type near the top: in the title
    // band of a list, in the one band of a card. Named memos are the caller's
    // to fill (the unit's name above the heading).
    for (BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData}) {
        const ReportBand *band = m_template.band(kind);
        if (!band)
            continue;
        // The first match in stored order wins, not the topmost or largest. A text with "[" is
        // passed over because it may hold a field. A font sized in pixels has a point size of -1
        // and never qualifies.
        for (const ReportObject &object : band->objects) {
            const QString text = object.text.trimmed();
            if (object.kind == ObjectKind::Memo && object.name.isEmpty() && !text.isEmpty() &&
                !text.contains(QLatin1Char('[')) && object.font.bold() && object.font.pointSizeF() >= 14)
                return text;
        }
    }
    // Only the last suffix is cut: "a.b.rmf" gives "a.b".
    return QFileInfo(m_file).completeBaseName();
}

namespace {

// The document's metadata as XMP: its title, its author (the unit) and the
// program that made it. PDF readers show the author from here.
QByteArray documentMetadata(const QString &title, const QString &author)
{
    // All four values go into a single arg() call, which fills the places in one pass, so a title
    // that itself contains "%2" stays as written. Title and author are escaped, since a bare "&"
    // or "<" would break the XML.
    const QString xmp = QStringLiteral(
        "<?xpacket begin='%4' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:format>application/pdf</dc:format>\n"
        "<xmp:CreatorTool>%3</xmp:CreatorTool>\n"
        "<pdf:Producer>%3</pdf:Producer>\n"
        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>")
                            .arg(title.toHtmlEscaped(), author.toHtmlEscaped(), QStringLiteral("青禾人事档案管理系统"),
                                 QString(QChar(0xFEFF))); // the packet's byte order mark
    return xmp.toUtf8();
}

} // namespace

bool ReportEngine::setMemo(const QString &name, const QString &text)
{
    ReportObject *object = m_template.findObject(name);
    // An object of another kind with that name counts as not found. The text goes into the
    // template itself, so pages already laid out show it too, and any "[...]" in it is resolved
    // like the template's own.
    if (!object || object->kind != ObjectKind::Memo)
        return false;
    object->text = text;
    return true;
}

void ReportEngine::bindList(const ListModel *list)
{
    if (list)
        m_rows = list->rows(); // a copy: the printout keeps its rows whatever the list does next
    else
        m_rows.reset();
}

QByteArray ReportEngine::pictureData(int row, const QString &field) const
{
    // The caller must have checked that rows are bound. A column of the list wins even when its
    // value is empty; the source is asked only when the column is absent.
    if (m_rows->hasColumn(field))
        return m_rows->value(row, field).toByteArray();
    return m_pictureSource ? m_pictureSource(*m_rows, row, field) : QByteArray();
}

int ReportEngine::prepare()
{
    m_pages.clear();
    const QSizeF size = m_template.page.sizeMm();
    const QMarginsF margins = m_template.page.margins;
    const ReportBand *title = m_template.band(BandKind::ReportTitle);
    const ReportBand *header = m_template.band(BandKind::PageHeader);
    const ReportBand *columns = m_template.band(BandKind::ColumnHeader);
    const ReportBand *master = m_template.band(BandKind::MasterData);
    const ReportBand *footer = m_template.band(BandKind::PageFooter);
    const ReportBand *summary = m_template.band(BandKind::ReportSummary);
    // The lowest point a body band may reach. Upright A4 with 15 mm margins and an 8 mm footer
    // gives 297 - 15 - 8 = 274.
    const double bottom = size.height() - margins.bottom() - (footer ? footer->height : 0);
    // Without a list or a master band the count is 0, and one page with title, headers, summary
    // and footer still comes out.
    const int rows = m_rows && master ? m_rows->rowCount() : 0;

    double y = 0;
    int bodyStart = 0; // how much of the page the repeated headers take
    auto place = [&](const ReportBand *band, int row) {
        for (const ReportObject &o : band->objects)
            m_pages.last().append({&o, QPointF(margins.left(), y), row});
        y += band->height;
    };
    auto finishPage = [&]() {
        if (footer) {
            // The footer stands at a fixed height however full the page is; y is put back so that
            // it does not count as body.
            const double keep = y;
            y = bottom;
            place(footer, -1);
            y = keep;
        }
    };
    auto startPage = [&]() {
        m_pages.append(QList<Placed>());
        y = margins.top();
        // The title appears on the first page only and reads its fields from the first row. The
        // headers get row -1, so list fields in them print empty.
        if (m_pages.size() == 1 && title)
            place(title, rows > 0 ? 0 : -1);
        if (header)
            place(header, -1);
        if (columns)
            place(columns, -1);
        // Kept in whole thousandths of a millimetre, so that "has anything been placed below the
        // headers" is a comparison of integers.
        bodyStart = int(y * 1000);
    };

    startPage();
    // With the bottom at 274, headers ending at 31 and rows 8 high, 30 rows end at 271; the next
    // would end at 279, so it opens a new page.
    for (int r = 0; r < rows; ++r) {
        // A band taller than a page still gets a page of its own rather than an endless loop.
        if (y + master->height > bottom && int(y * 1000) > bodyStart) {
            finishPage();
            startPage();
        }
        place(master, r);
    }
    if (summary) {
        if (y + summary->height > bottom && int(y * 1000) > bodyStart) {
            finishPage();
            startPage();
        }
        // The summary reads its fields from the last row.
        place(summary, rows > 0 ? rows - 1 : -1);
    }
    finishPage();
    return pageCount();
}

namespace {

const QString kMoneyFormat = QStringLiteral("#0.00");

// "[...]" in a memo's text.
const QRegularExpression &bracketed()
{
    // The inner class excludes both brackets, so "[a[b]c]" matches only "[b]" and "[]" matches
    // nothing.
    static const QRegularExpression field(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    return field;
}

bool isBuiltInName(const QString &name)
{
    // Case counts: "[Date]" is an ordinary field name. The names must agree with those
    // resolvedText() handles.
    return name == QLatin1String("PAGE#") || name == QLatin1String("TOTALPAGES") || name == QLatin1String("DATE");
}

// A bracketed name that can only mean a field ([Mobile], [GZ#0.00]); other
// bracketed text ("[注]") is part of the template's wording.
bool looksLikeField(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(#0\\.00)?$"));
    return identifier.match(name).hasMatch();
}

} // namespace

QStringList ReportEngine::unknownFields(const QStringList &columns) const
{
    const auto known = [&columns](const QString &name) {
        // "GZ#0.00" is looked up as "GZ".
        const QString bare = name.endsWith(kMoneyFormat) ? name.chopped(kMoneyFormat.size()) : name;
        return columns.contains(bare, Qt::CaseInsensitive);
    };
    QStringList unknown;
    for (const ReportBand &band : m_template.bands) {
        for (const ReportObject &o : band.objects) {
            QStringList names;
            if (o.kind == ObjectKind::Picture && !o.field.isEmpty())
                names << o.field;
            for (auto it = bracketed().globalMatch(o.text); it.hasNext();) {
                const QString name = it.next().captured(1);
                if (!isBuiltInName(name) && looksLikeField(name))
                    names << name;
            }
            // Repeats are dropped by exact spelling, so "[GZ]" and "[GZ#0.00]" can both be listed.
            for (const QString &name : std::as_const(names)) {
                if (!known(name) && !unknown.contains(name))
                    unknown << name;
            }
        }
    }
    return unknown;
}

QString ReportEngine::resolvedText(const ReportObject &object, int row, int page) const
{
    const QRegularExpression &field = bracketed();
    QString text = object.text;
    QString out;
    qsizetype last = 0;
    auto it = field.globalMatch(text);
    // Copies the wording between matches and puts a value in place of each match: "共[TOTALPAGES]页"
    // on three pages becomes "共3页". Inserted values are not searched again, so brackets in the
    // data print as they are.
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        // The order of tests matters. Built-in names win over columns of the same name, and
        // columns are asked before looksLikeField(), so a column with a Chinese name is still
        // filled in.
        if (name == QLatin1String("PAGE#"))
            out += QString::number(page + 1);
        else if (name == QLatin1String("TOTALPAGES"))
            out += QString::number(pageCount());
        else if (name == QLatin1String("DATE"))
            out += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        else if (m_rows && m_rows->hasColumn(name))
            out += row >= 0 ? m_rows->text(row, name) : QString();
        else if (name.endsWith(kMoneyFormat) && m_rows && m_rows->hasColumn(name.chopped(kMoneyFormat.size())))
            // An amount printed as money: two decimals, exact to the cent.
            out += row >= 0 ? values::moneyText(values::storedCents(m_rows->value(row, name.chopped(kMoneyFormat.size()))))
                            : QString();
        else if (!looksLikeField(name))
            out += m.captured(0); // not a field: printed as written
        else if (m_textSource && m_rows && row >= 0)
            out += m_textSource(*m_rows, row, name).value_or(QString());
        // otherwise a field the list does not have prints empty
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

void ReportEngine::paintPage(QPainter &painter, int page, double dotsPerMm) const
{
    if (page < 0 || page >= pageCount())
        return;
    painter.save();
    for (const Placed &p : m_pages[page]) {
        const ReportObject &o = *p.object;
        // At 300 dpi a millimetre is about 11.81 dots, so an object 10 mm into a band that starts
        // at 15 mm begins at about 295 dots.
        const QRectF r((p.origin.x() + o.rect.x()) * dotsPerMm, (p.origin.y() + o.rect.y()) * dotsPerMm,
                       o.rect.width() * dotsPerMm, o.rect.height() * dotsPerMm);
        QPen pen(Qt::black);
        // Never thinner than one device unit: 0.2 mm is about 0.76 of a dot at 96 dpi and is
        // raised to 1.
        pen.setWidthF(qMax(1.0, o.frameWidth * dotsPerMm));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Lines and rectangles leave with "continue" and skip the frame below; pictures and memos
        // leave with "break" and get it.
        switch (o.kind) {
        case ObjectKind::Line:
            painter.drawLine(r.topLeft(), r.bottomRight());
            continue;
        case ObjectKind::Rectangle:
            painter.drawRect(r);
            continue;
        case ObjectKind::Picture:
            if (m_rows && p.row >= 0) {
                QImage image;
                // Data that cannot be decoded, or none at all, leaves the area blank, but the
                // frame is still drawn.
                if (image.loadFromData(pictureData(p.row, o.field))) {
                    // A 300 by 400 image in a 60 by 60 area becomes 45 by 60, with 7.5 free on
                    // either side.
                    const QSizeF fitted = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    painter.drawImage(QRectF(r.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted), image);
                }
            }
            break;
        case ObjectKind::Memo:
            painter.setFont(printFont(o.font));
            painter.drawText(r.adjusted(0.8 * dotsPerMm, 0, -0.8 * dotsPerMm, 0),
                             int(o.alignment) | (o.wordWrap ? Qt::TextWordWrap : 0), resolvedText(o, p.row, page));
            break;
        }
        drawObjectFrame(painter, r, o.frame);
    }
    painter.restore();
}

QStringList ReportEngine::pageTexts(int page) const
{
    QStringList texts;
    if (page < 0 || page >= pageCount())
        return texts;
    // Uses the same resolvedText() as painting, so a search sees what is printed. Empty memos give
    // empty entries.
    for (const Placed &p : m_pages[page]) {
        if (p.object->kind == ObjectKind::Memo)
            texts << resolvedText(*p.object, p.row, page);
    }
    return texts;
}

void ReportEngine::printTo(QPagedPaintDevice &device, const PageProgress &progress)
{
    if (m_pages.isEmpty())
        prepare();
    QPainter painter(&device);
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < pageCount(); ++page) {
        if (progress)
            progress(page);
        // The device starts with its first page open; a call before page 0 would leave a blank
        // sheet in front.
        if (page > 0)
            device.newPage();
        paintPage(painter, page, dotsPerMm);
    }
}

void ReportEngine::exportPdf(const QString &file, const PageProgress &progress)
{
    OutputFile output(file);
    // The partial file beside the target: renamed over it by commit() only when complete.
    QFile partial(output.partialPath());
    if (!partial.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(file)));
    {
        QPdfWriter pdf(&partial);
        pdf.setResolution(300);
        // The device margins are zero because prepare() already places everything inside the
        // template's margins; otherwise they would count twice.
        pdf.setPageLayout(QPageLayout(QPageSize(m_template.page.size), m_template.page.orientation,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        pdf.setTitle(title());
        pdf.setCreator(QStringLiteral("青禾人事档案管理系统"));
        // This packet replaces the one the writer makes itself, so it has to carry the title again
        // beside the author.
        if (!m_author.isEmpty())
            pdf.setDocumentXmpMetadata(documentMetadata(title(), m_author));
        printTo(pdf, progress);
    }
    // A full disk shows only here: the writer itself never reports a failed write.
    const bool written = partial.flush() && partial.error() == QFileDevice::NoError && partial.size() > 0;
    partial.close();
    if (!written)
        throw AppError(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(file), partial.errorString()));
    // Its text reads as the ideographs printed, whichever Chinese font drew them.
    fixIdeographText(output.partialPath());
    // Comes last, so that a failure in any step above leaves an earlier PDF of that name as it
    // was.
    output.commit();
}

} // namespace qh
