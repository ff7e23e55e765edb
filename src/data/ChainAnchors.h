#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qh {

class Database;

// The change history's chain proves nothing against someone who holds the
// archive's key and hashes the chain again after a rewrite, unless its head is
// also known somewhere else. An anchor is the head at one moment (the last
// entry's id and hash), written outside the archive: into the anchor list
// beside the backups at every backup, check, start of the window program and
// reminders run. A backup file holds its own head too. A rewritten history is
// then found by the first anchor whose entry the chain no longer holds as it was.
struct ChainAnchor {
    qint64 id = 0;   // the entry's id (0: the history was empty)
    QString hash;    // its hash
    QString at;      // when the anchor was taken, yyyy-MM-dd HH:mm:ss
    QString source;  // 备份, 检查, 启动, 提醒 or the backup file it came from
};

// The head of the archive's history now.
ChainAnchor chainHead(Database &db, const QString &source);

// The anchor list of a backup folder.
QString anchorListIn(const QString &folder);
inline constexpr const char *kAnchorListName = "变更记录校验链头.txt";

// Appends the anchor to the list (made readable by its owner only); false when
// the list cannot be written (the caller goes on: an anchor is a witness, not a step of the work).
bool appendAnchor(const QString &listFile, const ChainAnchor &anchor);

// The anchors of the given sources: anchor lists (text) and backup files
// (their own head, opened under `key`). A source that cannot be read is named in `unreadable`.
QList<ChainAnchor> readAnchors(const QStringList &sources, const QString &key, QStringList &unreadable);

// The first anchor whose entry the archive's history no longer holds with the
// same hash, as a finding for the operator; nothing when every anchor holds.
std::optional<QString> firstLostAnchor(Database &db, const QList<ChainAnchor> &anchors);

// "变更记录校验链头：第 123 条，5f3a9c…（2027-01-03 15:00:00）", for the places an office keeps it.
QString anchorLine(const ChainAnchor &anchor);

} // namespace qh
