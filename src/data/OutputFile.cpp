#include "OutputFile.h"

#include "AppPaths.h"
#include "DbError.h"
#include "StagedFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qh {

namespace {

QStringList &openDatabases()
{
    static QStringList files;
    return files;
}

// The same file however it is spelled (relative, through links, ...).
QString canonical(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// Files the build stages beside the executable (and, for an installed copy,
// their copies in the data folder): writing over one breaks the installation.
bool isInstallationFile(const QString &target)
{
    const QString file = canonical(target);
    QStringList folders{QDir(paths::programDir()).canonicalPath(), QDir(paths::appDir()).canonicalPath()};
    folders.removeAll(QString());
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        for (const QString &name : stagedFileNames()) {
            if (file == dir.filePath(name))
                return true;
        }
        for (const QString &staged : stagedFolderNames()) {
            if (file.startsWith(dir.filePath(staged) + QLatin1Char('/')))
                return true;
        }
    }
    return false;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

void OutputFile::registerOpenDatabase(const QString &path)
{
    openDatabases() << canonical(path);
}

void OutputFile::unregisterOpenDatabase(const QString &path)
{
    openDatabases().removeOne(canonical(path));
}

void OutputFile::checkTarget(const QString &target)
{
    if (target.trimmed().isEmpty())
        throw AppError(QStringLiteral("没有指定要写入的文件。"));
    const QFileInfo info(target);
    if (info.isDir())
        throw AppError(QStringLiteral("“%1”是一个文件夹，请指定要写入的文件名。").arg(shown(target)));
    const QString file = canonical(target);
    for (const QString &db : std::as_const(openDatabases())) {
        if (file == db || file == db + QStringLiteral("-journal"))
            throw AppError(QStringLiteral("“%1”是正在使用的数据库文件，不能被覆盖，请另选文件名。").arg(shown(target)));
    }
    if (isInstallationFile(target))
        throw AppError(QStringLiteral("“%1”是本软件的安装文件，不能被覆盖，请另选文件名。").arg(shown(target)));
}

OutputFile::OutputFile(const QString &target) : m_target(target)
{
    checkTarget(target);
    const QFileInfo info(target);
    QString name = QStringLiteral(".") + info.fileName() + QStringLiteral(".part");
    // A name the file system cannot hold (255 bytes, and "-journal" beside it)
    // becomes a short one, the same for the same target.
    if (QFile::encodeName(name).size() + 8 > 255)
        name = QStringLiteral(".qinghe-%1.part")
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(info.fileName().toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
    m_partial = info.absoluteDir().filePath(name);
    removePartial(); // what a killed earlier write of the same target left
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        removePartial();
}

void OutputFile::removePartial() const
{
    QFile::remove(m_partial);
    QFile::remove(m_partial + QStringLiteral("-journal")); // a database copy's journal
}

void OutputFile::removeStaleParts(const QString &folder, const QStringList &targetPatterns, int idleMinutes)
{
    QStringList filters;
    for (const QString &pattern : targetPatterns)
        filters << QStringLiteral(".") + pattern + QStringLiteral(".part") << QStringLiteral(".") + pattern + QStringLiteral(".part-journal");
    const QDateTime idleSince = QDateTime::currentDateTime().addSecs(-60LL * idleMinutes);
    const QFileInfoList parts = QDir(folder).entryInfoList(filters, QDir::Files | QDir::Hidden);
    for (const QFileInfo &part : parts) {
        // A write still going on touches its file; one left by a killed program does not.
        if (part.lastModified() < idleSince)
            QFile::remove(part.absoluteFilePath());
    }
}

void OutputFile::commit()
{
    if (!QFileInfo::exists(m_partial))
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(shown(m_target)));
    // On the disk before it replaces anything: a power cut must not leave an empty file in its place.
    const int fd = ::open(QFile::encodeName(m_partial).constData(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(shown(m_target)));
    // rename() replaces the target in one step: readers see the old file or the new one, never half of it.
    if (std::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_target).constData()) != 0)
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(shown(m_target)));
    m_committed = true;
}

} // namespace qh
