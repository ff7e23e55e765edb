#pragma once

#include <QString>

class QDir;

namespace qh {

// A file the system writes where the operator (or a script) asked: a workbook,
// a PDF, a backup copy, a template. It is written under a temporary name beside
// the target and renamed over the target only when complete, so a full disk, a
// failure or a killed program leaves an earlier file as it was.
class OutputFile {
public:
    // What the target may be: a file the operator chose (never a file of the
    // installation), or one of the program's own data files (a report
    // template the designer changes, the settings, a photo).
    enum class Target { Chosen, DataFile };

    // Refuses (AppError) a target that is a folder, the open database file or
    // (for a chosen target) a file of the installation beside the executable.
    explicit OutputFile(const QString &target, Target kind = Target::Chosen);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const QString &target() const { return m_target; }
    // Where the writer puts the data.
    const QString &partialPath() const { return m_partial; }
    // Makes the partial file, readable by its owner only, before anything is
    // written to it (copies of the archive, the settings that hold its key);
    // false (errno set) when it cannot.
    bool createOwnerOnly() const;
    // Renames the finished file over the target; throws AppError when it cannot.
    void commit();

    // The same checks without writing anything.
    static void checkTarget(const QString &target, Target kind = Target::Chosen);

    // Writes `bytes` as the whole new content of `target` the same way;
    // AppError (with the earlier file left as it was) when it cannot.
    static void writeWhole(const QString &target, const QByteArray &bytes, Target kind = Target::Chosen);

    // Test builds make every later output fail at one of its steps, as a full
    // disk or a failing drive would.
    enum class Fault { None, DiskFull, SyncFails, RenameFails };
    static void setFaultForTesting(Fault fault);

    // Removes the partial files (and their journals) that killed writes of
    // targets matching `targetPatterns` ("恢复前备份_*.mdb") left in `folder`,
    // untouched for `idleMinutes`.
    static void removeStaleParts(const QString &folder, const QStringList &targetPatterns, int idleMinutes = 10);

    // Removes every partial file (and journal) of this process's writes still
    // under way: for a signal handler (async-signal-safe), before the process ends.
    static void removeUnfinishedNow();

    // Database files open in this program: never a target.
    static void registerOpenDatabase(const QString &path);
    static void unregisterOpenDatabase(const QString &path);

private:
    void removePartial() const;
    // The partial files of this target that programs no longer running left.
    static void removeDeadWritersParts(const QDir &folder, const QString &stem);

    QString m_target;
    QString m_partial;
    bool m_committed = false;
    int m_unfinishedSlot = -1; // where removeUnfinishedNow finds the partial file
};

} // namespace qh
