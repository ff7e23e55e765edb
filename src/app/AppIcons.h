#pragma once

#include <QIcon>
#include <QString>

namespace qh {

// Icons come from the installed freedesktop theme (Tango). Where the theme lacks
// a name, a drawn badge with the caption's first character stands in, so no
// button is ever blank.
void initialiseIconTheme();
QIcon themedIcon(const QString &name, const QString &caption);
// The badge alone (also used by tests to tell a fallback from a theme icon).
QIcon fallbackIcon(const QString &caption);

} // namespace qh
