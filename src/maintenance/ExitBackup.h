#pragma once

#include <QDate>
#include <QString>

namespace qh {

class Database;

// "P" + yyyyMMdd + ".mdb": one copy per day, a later copy replacing an earlier one.
QString dailyBackupFileName(const QDate &day);

// Copies the open database into the backup folder (BackPath, "123" for the
// folder beside the executable) as the day's file; creates the folder when
// missing. Returns the file written; throws AppError on failure.
QString backupDatabaseForDay(Database &db, const QString &backPath, const QString &appDir, const QDate &day);

} // namespace qh
