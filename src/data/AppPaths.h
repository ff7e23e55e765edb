#pragma once

#include <QString>

// Files that live beside the executable: the database, the key setting, the
// backup and photo folders, the background picture, templates and help.
namespace qh::paths {

// The executable's folder; tests point it at a temporary folder.
QString appDir();
void setAppDirForTesting(const QString &dir);

QString inAppDir(const QString &relative);
QString databaseFile();      // persondata.mdb
QString settingsFile();      // qinghe.ini, optional
QString picFolder();         // transient photo files
QString reportFolder();

} // namespace qh::paths
