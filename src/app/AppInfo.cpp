/*
 * Derives the application-wide font from the current one, replacing its families with a list in
 * order of preference and its size with 10 points.
 */
#include "AppInfo.h"

#include <QApplication>
#include <QFont>

namespace qh {

void applyApplicationFont()
{
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    font.setPointSize(10);
    QApplication::setFont(font);
}

} // namespace qh
