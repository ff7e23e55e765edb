#pragma once

#include <QString>

namespace qh {

// The key of the database file. It is a setting: `key` in the section
// [database] of qinghe.ini beside the executable; without that file or entry the
// delivered file's key applies. The key is never shown or logged.
QString defaultDatabaseKey();
QString databaseKey(const QString &settingsFile);

// A key of the archive's own replaces the default in steps that survive an
// interruption: the new key is first stored as pending, then the file is
// re-keyed, its history entry written, and the key stored with the pending
// entry dropped. The key that opens the file after any interruption is the
// settled key; a re-keyed file whose change ended before its history entry
// gets that entry when the key is settled.
QString settledDatabaseKey(const QString &settingsFile, const QString &databaseFile);
// The history's command of a key change.
inline constexpr const char *kKeyChangeCommand = "更改数据库密钥";
// Writes the settings file (readable by its owner only); AppError when it cannot.
void storePendingDatabaseKey(const QString &settingsFile, const QString &key);
void storeDatabaseKey(const QString &settingsFile, const QString &key);
void dropPendingDatabaseKey(const QString &settingsFile);

} // namespace qh
