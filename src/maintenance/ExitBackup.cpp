/*
 * Writes the given day's copy of the archive into the backup folder, then appends the history's
 * head to the list there, so a failed copy adds no head.
 */
#include "ExitBackup.h"

#include "data/ChainAnchors.h"

#include "ServerArchive.h"
#include "data/DatabaseKey.h"

#include "data/BaseSettings.h"
#include "data/Database.h"

#include <QDir>

namespace qh {

QString dailyBackupFileName(const QDate &day)
{
    return QStringLiteral("P") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".mdb");
}

QString backupDatabaseForDay(Database &db, const QString &backPath, const QString &appDir, const QDate &day)
{
    const QString folder = backupFolder(backPath, appDir);
    // An existing folder counts as success here, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("无法创建备份文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
    const QString target = QDir(folder).filePath(dailyBackupFileName(day));
    // The server branch needs the database key, read from the settings in appDir.
    if (db.isServer())
        backUpServerArchive(db, target, databaseKey(QDir(appDir).filePath(QStringLiteral("qinghe.ini"))));
    else
        db.backupTo(target);
    // The history's head beside the backups (see ChainAnchors.h).
    appendAnchor(anchorListIn(folder), chainHead(db, QStringLiteral("备份")));
    return target;
}

} // namespace qh
