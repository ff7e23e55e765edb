/*
 * Removes copies that ended programs left behind and returns the paths that were really deleted. A
 * file that cannot be deleted is passed over without an error.
 */
#include "LeftoverCopies.h"

#include "data/ArchiveLock.h"
#include "data/DbError.h"
#include "data/ProcessGuard.h"
#include "documents/DocumentRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qh {

namespace {

bool removeFile(const QString &path, QStringList &removed)
{
    if (!QFile::remove(path))
        return false;
    removed << path;
    return true;
}

} // namespace

QStringList removeLeftoverCopies(const QString &archive)
{
    QStringList removed;
    const QFileInfo archiveInfo(archive);
    const QDir folder = archiveInfo.absoluteDir();
    // Partial copies: the program that writes one puts its process id in the name.
    static const QRegularExpression partial(QStringLiteral("^.+\\.(\\d+)\\.\\d+\\.part$"));
    const QString stem = archiveInfo.fileName() + QLatin1Char('.');
    for (const QString &name : folder.entryList({stem + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)) {
        // For an archive a.mdb, the name a.mdb.4711.2.part yields process id 4711. The file stays
        // if that process may still be running.
        const QRegularExpressionMatch match = partial.match(name);
        if (match.hasMatch() && !processMayRun(match.captured(1).toLongLong()))
            removeFile(folder.filePath(name), removed);
    }
    const QString scratch = archiveInfo.absoluteFilePath() + QStringLiteral(".restoring");
    // Either file alone is enough, since a journal can outlast its scratch copy.
    if (QFileInfo::exists(scratch) || QFileInfo::exists(scratch + QStringLiteral("-journal"))) {
        try {
            // If sole use is refused, the exception skips both removals and the files wait for a
            // later call.
            const SoleArchiveUse alone(archive); // a restore running elsewhere keeps its scratch
            removeFile(scratch, removed);
            removeFile(scratch + QStringLiteral("-journal"), removed);
        } catch (const AppError &) {
        }
    }
    removed << documents::removeLeftoverViewingCopies();
    return removed;
}

} // namespace qh
