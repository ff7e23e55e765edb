#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qh {

class Database;

using PageProgress = std::function<void(int copied, int all)>;

// ---------------------------------------------------------------- backup

// The folder a backup goes to as the window shows it (BackPath, the folder
// beside the executable for "123"), with "/" at the end.
QString backupFolderShown(Database &db, const QString &appDir);
// The list of the history's heads beside the archive's backups (see data/ChainAnchors.h).
QString historyHeadList(Database &db, const QString &appDir);
// The day's copy "P" + yyyyMMdd + ".mdb" in `folder`, written beside the
// target and renamed over an earlier copy of the day only when complete; then
// BackPath becomes `folder`. Returns the file written.
QString backUpInto(Database &db, const QString &folder, const QDate &day, const PageProgress &progress = {});

// ---------------------------------------------------------------- restore

// A backup file opened once and checked whole before anything is touched:
// the name rule ("P" somewhere in the path), that it is not the live archive
// itself, that it opens under the archive's key (a plaintext database or one
// with another key does not), passes the engine's integrity check and holds
// the archive's tables. `copy` is the open file to restore from, or null with
// the reason in `refusal`.
struct CheckedBackup {
    std::unique_ptr<Database> copy;
    QString refusal;
    // The backup restores, but its change history was altered outside the
    // program (its chain is broken): what to tell before going on; empty when whole.
    QString brokenHistory;
};
// The question before a backup with a broken history is restored.
QString brokenHistoryQuestion(const QString &brokenHistory);
CheckedBackup checkBackupFile(const QString &file, const QString &key, const QString &liveFile = {});
// The refusal alone; nothing when the file can be restored.
std::optional<QString> restoreRefusal(const QString &file, const QString &key, const QString &liveFile = {});
// A copy of the live database kept before a restore or an initialisation
// overwrites it: "恢复前备份_yyyyMMdd_HHmmss.mdb" (or "初始化前备份_…") in the
// backup folder. Returns the file written.
QString safetyCopy(Database &db, const QString &folder, const QString &purpose,
                   const QDateTime &now = QDateTime::currentDateTime());
// Replaces the live content with the checked copy in one engine transaction.
void restoreArchive(Database &live, Database &checkedCopy, const PageProgress &progress = {});
// Checks the file (AppError with the refusal) and restores from it.
void restoreArchive(Database &live, const QString &file, const QString &key, const PageProgress &progress = {});
// The whole restore at once, as the command line runs it: checks the file
// (AppError with the refusal), keeps a safety copy of the archive in
// `safetyFolder` and restores; returns the safety copy's file. Both copies are
// made while the engine checks the backup; a refused backup leaves neither.
// A backup whose change history is broken is refused (AppError saying so)
// unless `acceptBrokenHistory`.
QString restoreWithSafetyCopy(Database &live, const QString &file, const QString &key, const QString &safetyFolder,
                              const QDateTime &now = QDateTime::currentDateTime(), bool acceptBrokenHistory = false);

// ---------------------------------------------------------------- compaction, initialisation

void compactArchive(Database &db);
// What 数据压缩和修复 and 数据库密钥设置 mean for an archive on a server, in place of acting on a file.
QString serverCompactMeaning();
QString serverKeyMeaning();
// A restore onto a server replaces the change history too: the archive's owner does it, not an operator.
bool mayRestoreServerArchive(Database &db);
QString serverRestoreMeaning();
// What the main window's status bar says once a lost connection to the server is made again.
QString serverReconnectedMeaning();

// The fourteen tables of personnel data emptied in one transaction, in the
// order of their messages; a failure rolls all back and throws AppError with
// the failing table's message.
struct InitialisedTable {
    const char *table;
    const char *failure;
};
const QList<InitialisedTable> &initialisedTables();
void initialiseArchive(Database &db);

// ---------------------------------------------------------------- own key

// Why a new key cannot be taken: "请输入新的密钥！", too short (fewer than 8
// characters), the two entries differ, or it is the key in use. Nothing when it can.
std::optional<QString> newKeyRefusal(const QString &key, const QString &again, const QString &current);
// Gives the archive its own key: stored as pending, the file re-keyed, then
// stored as the key (see settledDatabaseKey). AppError with nothing changed
// when the settings cannot be written or the engine refuses.
void changeArchiveKey(Database &db, const QString &settingsFile, const QString &newKey);

} // namespace qh
