#include "OutputFile.h"

#include "AppPaths.h"
#include "DbError.h"
#include "StagedFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace qh {

namespace {

// The partial files being written, as bytes a signal handler can use: no
// allocation, no lock; a slot is taken and let go with an atomic flag.
struct UnfinishedOutput {
    std::atomic<bool> used{false};
    char path[4096];
};
constexpr int kUnfinishedSlots = 32;
UnfinishedOutput g_unfinished[kUnfinishedSlots];

int holdUnfinished(const QByteArray &path)
{
    if (path.size() + sizeof("-journal") > sizeof(UnfinishedOutput::path))
        return -1;
    for (int i = 0; i < kUnfinishedSlots; ++i) {
        bool expected = false;
        if (g_unfinished[i].used.load() || !g_unfinished[i].used.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(g_unfinished[i].path, path.constData(), size_t(path.size()) + 1);
        return i;
    }
    return -1;
}

void releaseUnfinished(int slot)
{
    if (slot >= 0)
        g_unfinished[slot].used.store(false);
}

// The open databases' files; a reader on another thread opens and closes one too.
std::mutex &openDatabasesLock()
{
    static std::mutex lock;
    return lock;
}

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
    QStringList folders{QDir(paths::programDir()).canonicalPath(), QDir(paths::deliveredDir(paths::programDir())).canonicalPath(),
                        QDir(paths::appDir()).canonicalPath()};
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
    const QString file = canonical(path);
    const std::lock_guard<std::mutex> hold(openDatabasesLock());
    openDatabases() << file;
}

void OutputFile::unregisterOpenDatabase(const QString &path)
{
    const QString file = canonical(path);
    const std::lock_guard<std::mutex> hold(openDatabasesLock());
    openDatabases().removeOne(file);
}

namespace {
OutputFile::Fault g_fault = OutputFile::Fault::None;
}

void OutputFile::setFaultForTesting(Fault fault)
{
    g_fault = fault;
}

void OutputFile::checkTarget(const QString &target, Target kind)
{
    if (target.trimmed().isEmpty())
        throw AppError(QStringLiteral("没有指定要写入的文件。"));
    const QFileInfo info(target);
    if (info.isDir())
        throw AppError(QStringLiteral("“%1”是一个文件夹，请指定要写入的文件名。").arg(shown(target)));
    const QString file = canonical(target);
    QStringList databases;
    {
        const std::lock_guard<std::mutex> hold(openDatabasesLock());
        databases = openDatabases();
    }
    for (const QString &db : std::as_const(databases)) {
        if (file == db || file == db + QStringLiteral("-journal"))
            throw AppError(QStringLiteral("“%1”是正在使用的数据库文件，不能被覆盖，请另选文件名。").arg(shown(target)));
    }
    if (kind == Target::Chosen && isInstallationFile(target))
        throw AppError(QStringLiteral("“%1”是本软件的安装文件，不能被覆盖，请另选文件名。").arg(shown(target)));
}

OutputFile::OutputFile(const QString &target, Target kind) : m_target(target)
{
    checkTarget(target, kind);
    const QFileInfo info(target);
    // The partial name carries the process: two programs writing the same
    // target at once (two backups of the day) each write their own.
    QString stem = QStringLiteral(".") + info.fileName();
    // A name the file system cannot hold (255 bytes, with the process number
    // and "-journal" beside it) becomes a short one, the same for the same target.
    if (QFile::encodeName(stem).size() + 30 > 255)
        stem = QStringLiteral(".qinghe-%1").arg(QString::fromLatin1(
            QCryptographicHash::hash(info.fileName().toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
    static std::atomic<int> writes{0};
    m_partial = info.absoluteDir().filePath(QStringLiteral("%1.%2.%3.part").arg(stem).arg(::getpid()).arg(++writes));
    m_unfinishedSlot = holdUnfinished(QFile::encodeName(m_partial));
    removeDeadWritersParts(info.absoluteDir(), stem);
    if (g_fault == Fault::DiskFull)
        QFile::link(QStringLiteral("/dev/full"), m_partial); // every write to it fails for want of room
}

bool OutputFile::createOwnerOnly() const
{
    const int fd = ::open(QFile::encodeName(m_partial).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void OutputFile::writeWhole(const QString &target, const QByteArray &bytes, Target kind)
{
    OutputFile output(target, kind);
    QFile partial(output.partialPath());
    const bool written = partial.open(QIODevice::WriteOnly) && partial.write(bytes) == bytes.size() && partial.flush();
    const QString why = partial.errorString();
    partial.close();
    if (!written)
        throw AppError(QStringLiteral("无法写入文件“%1”：%2").arg(shown(target), why));
    output.commit();
}

void OutputFile::removeDeadWritersParts(const QDir &folder, const QString &stem)
{
    const QStringList parts = folder.entryList({stem + QStringLiteral(".part"), stem + QStringLiteral(".part-journal"),
                                                stem + QStringLiteral(".*.part"), stem + QStringLiteral(".*.part-journal")},
                                               QDir::Files | QDir::Hidden);
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\d+\\.part(-journal)?$"));
    for (const QString &part : parts) {
        const QString rest = part.mid(stem.size() + 1);
        qint64 writer = 0;
        if (const QRegularExpressionMatch match = numbered.match(rest); match.hasMatch())
            writer = match.captured(1).toLongLong();
        else if (rest != QLatin1String("part") && rest != QLatin1String("part-journal"))
            continue; // another target's (".a.b.7.1.part" beside ".a")
        // What a killed earlier write left; a running program's file stays.
        const bool alive = writer > 0 && (writer == ::getpid() || ::kill(pid_t(writer), 0) == 0 || errno == EPERM);
        if (!alive)
            QFile::remove(folder.filePath(part));
    }
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        removePartial();
    releaseUnfinished(m_unfinishedSlot);
}

void OutputFile::removeUnfinishedNow()
{
    for (UnfinishedOutput &output : g_unfinished) {
        if (!output.used.load())
            continue;
        ::unlink(output.path);
        char journal[sizeof(output.path)];
        const size_t length = std::strlen(output.path);
        std::memcpy(journal, output.path, length);
        std::memcpy(journal + length, "-journal", sizeof("-journal"));
        ::unlink(journal);
    }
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
        for (const char *ending : {".part", ".part-journal", ".*.part", ".*.part-journal"})
            filters << QStringLiteral(".") + pattern + QLatin1String(ending);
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
    const bool synced = fd >= 0 && ::fsync(fd) == 0 && g_fault != Fault::SyncFails;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(shown(m_target)));
    // rename() replaces the target in one step: readers see the old file or the new one, never half of it.
    if (g_fault == Fault::RenameFails ||
        std::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_target).constData()) != 0)
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(shown(m_target)));
    m_committed = true;
    releaseUnfinished(std::exchange(m_unfinishedSlot, -1));
}

} // namespace qh
