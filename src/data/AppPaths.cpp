#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace qh::paths {

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString appDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

void setAppDirForTesting(const QString &dir)
{
    overrideDir() = dir;
}

QString inAppDir(const QString &relative)
{
    return QDir(appDir()).filePath(relative);
}

QString databaseFile() { return inAppDir(QStringLiteral("persondata.mdb")); }
QString settingsFile() { return inAppDir(QStringLiteral("qinghe.ini")); }
QString picFolder() { return inAppDir(QStringLiteral("pic")); }
QString reportFolder() { return inAppDir(QStringLiteral("report")); }

} // namespace qh::paths
