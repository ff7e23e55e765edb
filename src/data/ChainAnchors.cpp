/*
 * Takes the head of the change history, keeps it in a text list outside the archive and later
 * compares such records with the history. appendAnchor writes one line of four tab-separated
 * fields, and readAnchors must split it the same way, so the format changes in both or in neither.
 * readAnchors also takes heads out of backup files, and firstLostAnchor looks the collected
 * entries up by id. An id of 0 stands for an empty history throughout.
 */
#include "ChainAnchors.h"

#include "Database.h"
#include "DbError.h"
#include "Statement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace qh {

ChainAnchor chainHead(Database &db, const QString &source)
{
    ChainAnchor anchor;
    anchor.source = source;
    anchor.at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An archive without the table gives the same anchor as one with an empty history: id 0 and no
    // hash.
    if (!db.hasTable(QStringLiteral("changelog")))
        return anchor;
    const ResultSet last = db.query(QStringLiteral("select id, hash from changelog order by id desc limit 1"));
    if (!last.isEmpty()) {
        anchor.id = last.integer(0, QStringLiteral("id"));
        anchor.hash = last.text(0, QStringLiteral("hash"));
    }
    return anchor;
}

QString anchorListIn(const QString &folder)
{
    return QDir(folder).filePath(QString::fromUtf8(kAnchorListName));
}

bool appendAnchor(const QString &listFile, const ChainAnchor &anchor)
{
    // One line a write, appended whole: a line of another program's anchor never mixes into it.
    const QByteArray line = QStringLiteral("%1\t%2\t%3\t%4\n").arg(anchor.id).arg(anchor.hash, anchor.at, anchor.source).toUtf8();
    // O_APPEND places each write at the file's current end; the mode applies when this call
    // creates the file.
    const int fd = ::open(QFile::encodeName(listFile).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // True means the whole line was written and flushed to the disk; a short write counts as a
    // failure.
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size() && ::fsync(fd) == 0;
    ::close(fd);
    return written;
}

QList<ChainAnchor> readAnchors(const QStringList &sources, const QString &key, QStringList &unreadable)
{
    QList<ChainAnchor> anchors;
    for (const QString &source : sources) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            unreadable << source;
            continue;
        }
        if (source.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) {
            // A backup file: its own head is an anchor of the moment it was taken.
            file.close();
            try {
                // An AppError while opening or reading the backup lists it as unreadable, and the
                // remaining sources are still read.
                const std::unique_ptr<Database> backup = Database::openReadOnly(source, key);
                ChainAnchor anchor = chainHead(*backup, QFileInfo(source).fileName());
                // chainHead stamps the present time; the file's own time replaces it, or an old
                // backup would sort as the newest anchor.
                anchor.at = QFileInfo(source).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                anchors << anchor;
            } catch (const AppError &) {
                unreadable << source;
            }
            continue;
        }
        while (!file.atEnd()) {
            const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
            bool ok = false;
            // An empty history's line has nothing between its first two tabs but still splits into
            // four fields.
            const qint64 id = fields.value(0).toLongLong(&ok);
            if (!ok || fields.size() < 4)
                continue; // a line cut by a crash, or no anchor
            anchors << ChainAnchor{id, fields.at(1), fields.at(2), fields.at(3)};
        }
    }
    return anchors;
}

std::optional<QString> firstLostAnchor(Database &db, const QList<ChainAnchor> &anchors)
{
    QList<ChainAnchor> inOrder = anchors;
    // The fixed-width time text sorts as time does: "2027-01-03 09:00:00" comes before "2027-01-03
    // 15:00:00". Equal times keep the order of the sources.
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const ChainAnchor &a, const ChainAnchor &b) { return a.at < b.at; });
    Statement entry(db, QStringLiteral("select hash from changelog where id=?"));
    // Years of daily runs write the same head many times: each is looked up once.
    QSet<QString> checked;
    for (const ChainAnchor &anchor : std::as_const(inOrder)) {
        if (anchor.id == 0)
            continue; // an empty history then: nothing to lose
        // The hash belongs to the key: two anchors with the same id but different hashes must both
        // be looked up, since the entry can match only one.
        const QString seen = QString::number(anchor.id) + QLatin1Char(':') + anchor.hash;
        if (checked.contains(seen))
            continue;
        checked.insert(seen);
        entry.reset();
        entry.bindAll({anchor.id});
        const bool found = entry.step();
        // A missing entry and one with another hash both count as lost; `found` picks the wording
        // of the message.
        if (found && entry.column(0).toString() == anchor.hash)
            continue;
        return QStringLiteral("变更记录被改写过：%1（%2）记下的第 %3 条变更记录%4。")
            .arg(anchor.at, anchor.source)
            .arg(anchor.id)
            .arg(found ? QStringLiteral("已不是当时的内容") : QStringLiteral("已不在档案中"));
    }
    // Also the result when there are no anchors, or just ones of an empty history.
    return std::nullopt;
}

QString anchorLine(const ChainAnchor &anchor)
{
    if (anchor.id == 0)
        return QStringLiteral("变更记录校验链头：还没有变更记录（%1）").arg(anchor.at);
    return QStringLiteral("变更记录校验链头：第 %1 条，%2（%3）").arg(anchor.id).arg(anchor.hash, anchor.at);
}

} // namespace qh
