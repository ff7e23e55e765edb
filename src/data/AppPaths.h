#pragma once

#include <QString>

// Where the program's files live. The delivered folder holds what comes with
// the program (help, region codes, the import template, the empty archive):
// the program folder itself, or for a package the folder its marker names. The data folder holds
// what the operators change: the database, the key setting, the backup and
// photo folders, the report templates and the background picture. A copy
// run from a build or unpacked folder keeps both in one place; an installed
// copy (the package puts a marker file beside the executable) keeps its data
// in the user's own data folder, filled from the delivered files at the first start.
namespace qh::paths {

// The data folder; tests point it (and the program folder) at a temporary folder.
QString appDir();
void setAppDirForTesting(const QString &dir);
// The folder of the executable.
QString programDir();
// The folder of the delivered files of the program in `program`, and a file in
// that of the running program.
QString deliveredDir(const QString &program);
QString inDeliveredDir(const QString &relative);

// The marker file that the package installs beside the executable. Its first
// line, when there is one, names the delivered folder (absolute, or relative
// to the program folder), which a package keeps apart from its programs.
inline constexpr const char *kInstalledMarker = "qinghe.installed";
bool isInstalledCopy(const QString &program);

// Chooses the data folder for a program in `program`: QINGHE_DATA_DIR when
// set, "qinghe" in the user's data folder (~/.local/share/qinghe) for an
// installed copy, otherwise the program folder (writable or not). A folder other
// than the program folder gets the delivered database, report templates and
// background picture copied in when it lacks them. Empty, with `error` set,
// when the folder cannot be made.
QString prepareDataFolder(const QString &program, QString *error);
void setDataFolder(const QString &dir);

QString inAppDir(const QString &relative);
QString databaseFile();      // persondata.mdb
QString settingsFile();      // qinghe.ini, optional
QString picFolder();         // transient photo files
QString reportFolder();

} // namespace qh::paths
