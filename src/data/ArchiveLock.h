#pragma once

#include <QString>

namespace qh {

// Every program that has the archive open (the window program, each
// qinghe-cli job) holds a shared lock on a file beside it, "<archive>.lock".
// The operations that change what the others have read or the key they
// opened it with (key change, restore, initialisation) hold it alone for
// their length and are refused while another program has the archive open.
// The locks are the kernel's open-file-description locks: they end with the
// process however it ends, and changing shared to sole is one step.

// Holds the shared lock for its lifetime (nested holds in one program share
// one lock). An archive whose folder takes no lock file is held by nothing:
// nothing can change such an archive either.
class ArchiveInUse {
public:
    explicit ArchiveInUse(const QString &archive);
    ~ArchiveInUse();
    ArchiveInUse(const ArchiveInUse &) = delete;
    ArchiveInUse &operator=(const ArchiveInUse &) = delete;

private:
    QString m_lockFile;
};

// Holds the lock alone for its lifetime, back to shared (or none) after;
// throws AppError with kArchiveOpenElsewhere when another program has the
// archive open.
class SoleArchiveUse {
public:
    explicit SoleArchiveUse(const QString &archive);
    ~SoleArchiveUse();
    SoleArchiveUse(const SoleArchiveUse &) = delete;
    SoleArchiveUse &operator=(const SoleArchiveUse &) = delete;

private:
    QString m_lockFile;
};

QString archiveLockFile(const QString &archive);

inline constexpr const char *kArchiveOpenElsewhere =
    "档案正被其他程序打开（另一个青禾人事档案管理系统窗口或 qinghe-cli 作业），无法进行此操作。请先关闭它们再试。";

} // namespace qh
