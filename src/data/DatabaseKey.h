#pragma once

#include <QString>

namespace qh {

// The key of the database file. It is a setting: `key` in the section
// [database] of qinghe.ini beside the executable; without that file or entry the
// delivered file's key applies. The key is never shown or logged.
QString defaultDatabaseKey();
QString databaseKey(const QString &settingsFile);

} // namespace qh
