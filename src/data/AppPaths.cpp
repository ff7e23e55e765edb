/*
 * Works out where the program's files are from two process-wide strings, a test override and the
 * chosen data folder, both empty until set. prepareDataFolder picks the data folder and fills it,
 * but only returns the path; nothing here passes it to setDataFolder, so the caller has to do that
 * before the path helpers at the end can resolve against it. Until then they fall back to the
 * executable's folder. Delivered files are found separately, through the marker file.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qh::paths {

namespace {
QString &testingDir()
{
    static QString dir;
    return dir;
}
QString &dataDir()
{
    static QString dir;
    return dir;
}

// Copies a delivered file into the data folder unless a copy is there already;
// the copy belongs to the user and may be written.
bool copyMissing(const QString &from, const QString &to, QString *error)
{
    // A missing source also counts as success, so a delivery without this file doesn't stop the
    // start, and `error` stays untouched.
    if (QFileInfo::exists(to) || !QFileInfo::exists(from))
        return true;
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("无法把“%1”复制到“%2”。").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
        return false;
    }
    // QFile::copy carries the source's permissions over, so a read-only delivered file would
    // otherwise give a copy the user cannot write.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

bool isInstalledCopy(const QString &program)
{
    return QFileInfo::exists(QDir(program).filePath(QString::fromLatin1(kInstalledMarker)));
}

QString programDir()
{
    if (!testingDir().isEmpty())
        return testingDir();
    return QCoreApplication::applicationDirPath();
}

QString appDir()
{
    // The test folder wins over a data folder already set, so a test never reaches the user's
    // archive through these paths.
    if (!testingDir().isEmpty())
        return testingDir();
    if (!dataDir().isEmpty())
        return dataDir();
    return programDir();
}

void setAppDirForTesting(const QString &dir)
{
    testingDir() = dir;
}

void setDataFolder(const QString &dir)
{
    dataDir() = dir;
}

QString deliveredDir(const QString &program)
{
    QFile marker(QDir(program).filePath(QString::fromLatin1(kInstalledMarker)));
    if (!marker.open(QIODevice::ReadOnly))
        return program;
    // Trimming drops the line end. With program /opt/q/bin, a first line of "../share/q" gives
    // /opt/q/share/q; an absolute line is kept, and an empty one means the program folder.
    const QString named = QString::fromUtf8(marker.readLine()).trimmed();
    return named.isEmpty() ? program : QDir::cleanPath(QDir(program).absoluteFilePath(named));
}

QString inDeliveredDir(const QString &relative)
{
    return QDir(deliveredDir(programDir())).filePath(relative);
}

QString prepareDataFolder(const QString &program, QString *error)
{
    QString folder = qEnvironmentVariable("QINGHE_DATA_DIR");
    if (folder.isEmpty()) {
        // Whether the folder happens to be writable decides nothing: a copy
        // whose archive cannot be written says so rather than silently working
        // on another archive.
        if (!isInstalledCopy(program))
            return program;
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("qinghe"));
    }
    // A relative QINGHE_DATA_DIR is resolved against the current directory here, so a later change
    // of directory cannot move the archive.
    folder = QDir(folder).absolutePath();
    if (QDir(folder) == QDir(program))
        return folder;
    const QDir data(folder);
    // The empty name makes the data folder itself; mkpath also succeeds for folders that exist, so
    // this can run at each start.
    for (const char *sub : {"", "backup", "pic", "report"}) {
        if (!QDir().mkpath(data.filePath(QString::fromLatin1(sub)))) {
            *error = QStringLiteral("无法建立数据文件夹“%1”。").arg(QDir::toNativeSeparators(data.filePath(QString::fromLatin1(sub))));
            return QString();
        }
    }
    const QDir delivered(deliveredDir(program));
    for (const char *file : {"persondata.mdb", "background.jpg"}) {
        if (!copyMissing(delivered.filePath(QString::fromLatin1(file)), data.filePath(QString::fromLatin1(file)), error))
            return QString();
    }
    const QDir reports(delivered.filePath(QStringLiteral("report")));
    for (const QString &name : reports.entryList(QDir::Files)) {
        if (!copyMissing(reports.filePath(name), data.filePath(QStringLiteral("report/") + name), error))
            return QString();
    }
    return folder;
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
