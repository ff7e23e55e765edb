#pragma once

#include "data/ArchiveLock.h"

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

namespace qh::test {

// What another program holds on an archive's lock file: a lock of its own
// open file description, as the kernel keeps one per program.
class OtherProgram {
public:
    OtherProgram(const QString &archive, short type)
    {
        m_fd = ::open(QFile::encodeName(archiveLockFile(archive)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        m_held = m_fd >= 0 && fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
    ~OtherProgram() { ::close(m_fd); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace qh::test
