/*
 * Picks icons from the Tango theme and draws a badge for names it lacks. initialiseIconTheme has
 * to run before themedIcon, because the lookup uses the search paths and theme name it sets.
 */
#include "AppIcons.h"

#include <QPainter>
#include <QPixmap>

namespace qh {

void initialiseIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Tango"));
}

QIcon fallbackIcon(const QString &caption)
{
    QString letter = caption;
    // The mnemonic mark is removed first, so &Open gives O rather than &. An empty caption gives a
    // badge without a letter.
    letter.remove(QLatin1Char('&'));
    letter = letter.left(1);
    QIcon icon;
    // The drawing scales with the size: at 16 pixels the corner radius is 3.2 and the font 9
    // pixels, cut down from 9.6.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x3a, 0x78, 0xb5));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
        QFont font = p.font();
        font.setPixelSize(int(size * 0.6));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pixmap.rect(), Qt::AlignCenter, letter);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon themedIcon(const QString &name, const QString &caption)
{
    const QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? fallbackIcon(caption) : icon;
}

} // namespace qh
