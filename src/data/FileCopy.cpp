#include "FileCopy.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace qh {

namespace {

// About 64 steps a copy, so that a progress bar moves evenly; within these
// bounds the calls cost nothing beside the bytes.
constexpr qint64 kSmallestStep = qint64(64) << 10;
constexpr qint64 kLargestStep = qint64(8) << 20;

// Errors of copy_file_range that only say the kernel cannot copy these two
// files itself (other file systems, an old kernel, a special file).
bool kernelCannotCopy(int error)
{
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

int writeAll(int fd, const char *data, qint64 length, off_t offset)
{
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(length), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        length -= written;
        offset += written;
    }
    return 0;
}

} // namespace

int copyFileContent(int sourceFd, int targetFd, qint64 size, const std::function<void(qint64)> &progress)
{
    qint64 done = 0;
    bool inKernel = true;
    std::vector<char> buffer;
    const qint64 stepBytes = std::clamp(size / 64, kSmallestStep, kLargestStep);
    while (done < size) {
        const qint64 step = std::min(stepBytes, size - done);
        qint64 moved = 0;
        if (inKernel) {
            loff_t from = done;
            loff_t to = done;
            const ssize_t n = ::copy_file_range(sourceFd, &from, targetFd, &to, size_t(step), 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!kernelCannotCopy(errno))
                    return errno;
                inKernel = false;
                continue;
            }
            moved = n;
        } else {
            if (buffer.empty())
                buffer.resize(size_t(1) << 20);
            const ssize_t n = ::pread(sourceFd, buffer.data(), size_t(std::min<qint64>(step, qint64(buffer.size()))), done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (n > 0) {
                if (const int error = writeAll(targetFd, buffer.data(), n, done))
                    return error;
            }
            moved = n;
        }
        if (moved == 0)
            return EIO; // the source is shorter than it said
        done += moved;
        if (progress)
            progress(done);
    }
    return 0;
}

bool syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace qh
