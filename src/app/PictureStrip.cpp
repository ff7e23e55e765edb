/*
 * Paints a fixed 380 by 72 banner once, when the label is constructed, and opens the web site when
 * it is clicked. The picture is drawn in code, so no image file has to be installed.
 */
#include "PictureStrip.h"

#include "AppInfo.h"

#include "ui/Dialogs.h"
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace qh {

namespace {

QPixmap bannerPixmap()
{
    QPixmap pixmap(380, 72);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, pixmap.width(), pixmap.height());
    sky.setColorAt(0, QColor(0x2f, 0x6d, 0xa8));
    sky.setColorAt(1, QColor(0x7f, 0xb6, 0xe0));
    p.fillRect(pixmap.rect(), sky);
    // A sprig of young grain, the emblem of the product.
    p.setPen(QPen(QColor(0xd8, 0xf0, 0xc8), 3));
    p.drawLine(QPointF(34, 60), QPointF(34, 16));
    p.setBrush(QColor(0xb8, 0xe0, 0x98));
    p.setPen(Qt::NoPen);
    // Three pairs of grains, 12 pixels apart: the left ones start at y = 22, 34 and 46, the right
    // ones 5 lower. They end at x = 33 and begin at x = 35, on either side of the stem at 34.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 22 + i * 12;
        p.drawEllipse(QRectF(20, y, 13, 7));
        p.drawEllipse(QRectF(35, y + 5, 13, 7));
    }
    QFont title = p.font();
    title.setPointSize(15);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(62, 10, 310, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("青禾人事档案管理系统"));
    QFont sub = p.font();
    sub.setPointSize(9);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(64, 42, 310, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("V4.0 正式版"));
    return pixmap;
}

} // namespace

PictureStrip::PictureStrip(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PictureStrip"));
    setPixmap(bannerPixmap());
    setToolTip(QStringLiteral("点击图片访问我们的网站"));
    setCursor(Qt::PointingHandCursor);
}

// Acts on release and only inside the label, so a user can press, drag away and let go without
// opening the site.
void PictureStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openUrl(QUrl(makerWebsite()));
    QLabel::mouseReleaseEvent(event);
}

} // namespace qh
