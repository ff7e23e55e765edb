#pragma once

#include <QString>
#include <functional>

namespace qh {

// Copies the first `size` bytes of the open file `sourceFd` to the start of
// the open file `targetFd`. The kernel moves the bytes itself where the file
// systems allow it (nothing passes through this program), else they go
// through a buffer. `progress` gets the bytes copied so far after each step.
// Returns 0, or the errno of the call that failed (EIO when the source ends
// before `size`).
int copyFileContent(int sourceFd, int targetFd, qint64 size, const std::function<void(qint64)> &progress = {});

// fsync of a file or folder by name; false (errno set) when it fails.
bool syncToDisk(const QString &path);

} // namespace qh
