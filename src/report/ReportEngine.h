#pragma once

#include <functional>

#include "ReportTemplate.h"
#include "data/Database.h"

#include <optional>

#include <QList>
#include <QPointF>
#include <QPointer>

class QPainter;
class QPagedPaintDevice;

namespace qh {

class ListModel;

// Draws the frame sides of an object around its rectangle with the painter's pen.
void drawObjectFrame(QPainter &painter, const QRectF &rect, int frame);

// Lays a template out over the rows of a bound list and paints the pages on
// screen, to PDF or to a printer. The order of use is that of a printing
// command: test the file, clear, load, set memos, bind the list, preview.
class ReportEngine {
public:
    static bool templateExists(const QString &file);
    // "找不到报表文件“name”，重新安装软件可能会解决问题。"
    static QString missingTemplateMessage(const QString &file);

    void clear();
    // False with the reason in error() for an unreadable or damaged file.
    bool load(const QString &file);
    const QString &fileName() const { return m_file; }
    const QString &error() const { return m_error; }
    ReportTemplate &reportTemplate() { return m_template; }

    ReportObject *findObject(const QString &name) { return m_template.findObject(name); }
    // Sets the text of a named memo; false when the template has none of that name.
    bool setMemo(const QString &name, const QString &text);
    // The printout's own heading ("劳动合同一览表", "人事档案卡片"); the template's
    // name when it has none. A PDF carries it as its title.
    QString title() const;
    // Who the printout is from (the unit): a PDF's author.
    void setAuthor(const QString &author) { m_author = author; }
    // All rows of the list in their current order, as they stand now (a copy); nullptr for none.
    void bindList(const ListModel *list);
    // Reads a picture field the bound list leaves out (a list of many rows
    // does not hold their photos); asked only for the rows a page shows.
    using PictureSource = std::function<QByteArray(const ResultSet &rows, int row, const QString &field)>;
    void setPictureSource(PictureSource source) { m_pictureSource = std::move(source); }
    // Answers a "[Field]" the bound list does not have (an employee's documents
    // on the card), for the rows a page shows; nullopt leaves the field empty.
    using TextSource = std::function<std::optional<QString>(const ResultSet &rows, int row, const QString &field)>;
    void setTextSource(TextSource source) { m_textSource = std::move(source); }

    // The "[Field]" names (and picture fields) of the template that none of
    // `columns` supplies, each once in the order met; they print empty.
    QStringList unknownFields(const QStringList &columns) const;

    // Lays the pages out; returns their number.
    int prepare();
    int pageCount() const { return int(m_pages.size()); }
    QSizeF pageSizeMm() const { return m_template.page.sizeMm(); }
    // Paints one page with `dotsPerMm` device units per millimetre.
    void paintPage(QPainter &painter, int page, double dotsPerMm) const;
    // The texts a page shows (for finding text in the preview).
    QStringList pageTexts(int page) const;

    // Writes all pages to a PDF file (beside it first, renamed over it when
    // complete); AppError with the message to show when it cannot.
    // `progress` hears of each page before it is painted and may throw
    // WorkCancelled to stop (the partial file is then removed).
    using PageProgress = std::function<void(int page)>;
    void exportPdf(const QString &file, const PageProgress &progress = {});
    // Paints every page on a printer or PDF device already set up.
    void printTo(QPagedPaintDevice &device, const PageProgress &progress = {});

private:
    struct Placed {
        const ReportObject *object;
        QPointF origin; // band origin on the page, mm
        int row;        // the bound row the band shows, -1 for none
    };
    QString resolvedText(const ReportObject &object, int row, int page) const;

    ReportTemplate m_template;
    QString m_file;
    QString m_error;
    QString m_author;
    QByteArray pictureData(int row, const QString &field) const;

    std::optional<ResultSet> m_rows;
    PictureSource m_pictureSource;
    TextSource m_textSource;
    QList<QList<Placed>> m_pages;
};

} // namespace qh
