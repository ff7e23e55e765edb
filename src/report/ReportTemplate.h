#pragma once

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

namespace qh {

// A report template as stored in report/*.rmf (our XML): the page, and bands of
// objects placed in millimetres relative to their band.
enum class BandKind { ReportTitle, PageHeader, ColumnHeader, MasterData, PageFooter, ReportSummary };
enum class ObjectKind { Memo, Line, Rectangle, Picture };

// Frame sides of an object.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    QRectF rect;            // mm; a line runs from the top-left to the bottom-right corner
    QString text;           // memo text; "[Field]", "[PAGE#]", "[TOTALPAGES]", "[DATE]" are substituted
    QString field;          // picture: the field holding JPEG data
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int frame = FrameNone;
    double frameWidth = 0.2; // mm
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    double height = 8;       // mm
    QList<ReportObject> objects;
};

struct ReportPage {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 15, 15, 15}; // mm
    QSizeF sizeMm() const;
};


class ReportTemplate {
public:
    ReportPage page;
    QList<ReportBand> bands;

    // False with a message for a missing, unreadable or damaged file; the template is then empty.
    bool load(const QString &file, QString *error);
    bool save(const QString &file, QString *error) const;
    bool fromXml(const QByteArray &xml, QString *error);
    QByteArray toXml() const;

    void clear();
    ReportObject *findObject(const QString &name);
    const ReportBand *band(BandKind kind) const;
};

QString bandKindName(BandKind kind);

} // namespace qh
