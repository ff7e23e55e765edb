/*
 * Shows one picture in a dialog, drawing it from the stored image at each paint so that it follows
 * the window's size, and closes on a mouse press.
 */
#include "LargePicture.h"

#include "Dialogs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace qh {

TfrmLargePhoto::TfrmLargePhoto(const QImage &picture, QWidget *parent, const QString &caption)
    : QDialog(parent), m_picture(picture)
{
    setObjectName(QStringLiteral("frmLargePhoto"));
    setWindowTitle(caption);
    setProperty(kResizableWindow, true);
    // Full size where the screen allows; a small photo still gets a usable window.
    QSize wanted = picture.size().expandedTo(QSize(480, 600));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 0.9);
    resize(wanted);
}

void TfrmLargePhoto::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Enlarges as well as shrinks: a 400 x 300 picture in an 800 x 800 window becomes 800 x 600,
    // drawn from (0, 100).
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_picture);
}

void TfrmLargePhoto::mousePressEvent(QMouseEvent *)
{
    accept();
}

} // namespace qh
