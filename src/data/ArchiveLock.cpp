#include "ArchiveLock.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qh {

namespace {

// One open lock file per archive and program; the holds count how many
// parts of the program need it.
struct HeldLock {
    int fd = -1;
    int shared = 0;
    int sole = 0;
};

QHash<QString, HeldLock> &heldLocks()
{
    static QHash<QString, HeldLock> locks;
    return locks;
}

bool setLock(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file
    int rc;
    do {
        rc = fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

int openLockFile(const QString &lockFile)
{
    const QByteArray name = QFile::encodeName(lockFile);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // a read lock needs no write access
    return fd;
}

// Takes the lock that the holds left call for; the descriptor closes with the last hold.
void settle(const QString &lockFile)
{
    HeldLock &held = heldLocks()[lockFile];
    if (held.sole > 0)
        return;
    if (held.shared > 0) {
        if (held.fd >= 0)
            setLock(held.fd, F_RDLCK);
        return;
    }
    if (held.fd >= 0)
        ::close(held.fd);
    heldLocks().remove(lockFile);
}

} // namespace

QString archiveLockFile(const QString &archive)
{
    const QFileInfo file(archive);
    // The same archive reached by another path (a link) shares its lock.
    const QString canonical = file.canonicalFilePath();
    return (canonical.isEmpty() ? file.absoluteFilePath() : canonical) + QStringLiteral(".lock");
}

ArchiveInUse::ArchiveInUse(const QString &archive) : m_lockFile(archiveLockFile(archive))
{
    HeldLock &held = heldLocks()[m_lockFile];
    ++held.shared;
    if (held.fd < 0) {
        held.fd = openLockFile(m_lockFile);
        if (held.fd >= 0 && !setLock(held.fd, F_RDLCK)) {
            // Another program holds it alone for a moment (a key change or a
            // restore); the archive itself tells the rest when it is read.
            ::close(held.fd);
            held.fd = -1;
        }
    }
}

ArchiveInUse::~ArchiveInUse()
{
    HeldLock &held = heldLocks()[m_lockFile];
    --held.shared;
    settle(m_lockFile);
}

SoleArchiveUse::SoleArchiveUse(const QString &archive) : m_lockFile(archiveLockFile(archive))
{
    HeldLock &held = heldLocks()[m_lockFile];
    if (held.fd < 0)
        held.fd = openLockFile(m_lockFile);
    if (held.fd < 0) {
        settle(m_lockFile);
        throw AppError(QStringLiteral("无法建立档案的锁文件“%1”，此操作没有进行。").arg(QDir::toNativeSeparators(m_lockFile)));
    }
    if (held.sole == 0 && !setLock(held.fd, F_WRLCK)) {
        settle(m_lockFile);
        throw AppError(QString::fromUtf8(kArchiveOpenElsewhere));
    }
    ++held.sole;
}

SoleArchiveUse::~SoleArchiveUse()
{
    HeldLock &held = heldLocks()[m_lockFile];
    --held.sole;
    settle(m_lockFile);
}

} // namespace qh
