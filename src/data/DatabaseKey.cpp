#include "DatabaseKey.h"

#include <QFileInfo>
#include <QSettings>

namespace qh {

QString defaultDatabaseKey()
{
    return QStringLiteral("kqvm_402");
}

QString databaseKey(const QString &settingsFile)
{
    if (!QFileInfo::exists(settingsFile))
        return defaultDatabaseKey();
    QSettings settings(settingsFile, QSettings::IniFormat);
    const QString key = settings.value(QStringLiteral("database/key")).toString();
    return key.isEmpty() ? defaultDatabaseKey() : key;
}

} // namespace qh
