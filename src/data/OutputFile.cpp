#include "OutputFile.h"

#include "AppPaths.h"
#include "DbError.h"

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

// Files delivered beside the executable; writing over one breaks the installation.
bool isInstallationFile(const QString &target)
{
    const QString appDir = QDir(paths::appDir()).canonicalPath();
    if (appDir.isEmpty())
        return false;
    const QString file = canonical(target);
    static const char *const delivered[] = {"qinghe", "qinghe-cli", "persondata.mdb", "qinghe.ini", "regioncode.dat",
                                            "background.jpg", "人事资料导入模板.xls"};
    for (const char *name : delivered) {
        if (file == QDir(appDir).filePath(QString::fromUtf8(name)))
            return true;
    }
    for (const char *folder : {"report", "help"}) {
        if (file.startsWith(QDir(appDir).filePath(QString::fromLatin1(folder)) + QLatin1Char('/')))
            return true;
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
    m_partial = info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".part"));
    QFile::remove(m_partial);
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        QFile::remove(m_partial);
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
