#include "Maintenance.h"

#include "data/ChainAnchors.h"

#include "data/AppPaths.h"
#include "data/ArchiveLock.h"

#include "ExitBackup.h"
#include "ServerArchive.h"
#include "data/BaseSettings.h"
#include "data/DM_Data.h"
#include "data/Database.h"
#include "data/RowWrites.h"
#include "data/DatabaseKey.h"
#include "data/DbError.h"
#include "data/OutputFile.h"
#include "admin/OperatorRules.h"
#include "data/ChangeLog.h"
#include "data/SchemaUpgrade.h"
#include "data/FileCopy.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <future>
#include <optional>

namespace qh {

QString backupFolderShown(Database &db, const QString &appDir)
{
    QString folder = backupFolder(readBaseSettings(db).backPath, appDir);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString historyHeadList(Database &db, const QString &appDir)
{
    return anchorListIn(backupFolderShown(db, appDir));
}

namespace {

// Copies that a killed backup, restore or initialisation left half-written in
// the backup folder (a real archive's is tens of MB, with its journal).
void removeStaleCopies(const QString &folder)
{
    OutputFile::removeStaleParts(folder, {QStringLiteral("P*.mdb"), QStringLiteral("恢复前备份_*.mdb"),
                                          QStringLiteral("初始化前备份_*.mdb")});
}

} // namespace

QString backUpInto(Database &db, const QString &folder, const QDate &day, const PageProgress &progress)
{
    QString path = folder.trimmed();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QString target = QDir(path).filePath(dailyBackupFileName(day));
    removeStaleCopies(path);
    if (db.isServer())
        backUpServerArchive(db, target, databaseKey(paths::settingsFile()));
    else
        db.backupTo(target, progress);
    // Stored only once the copy exists: the exit copy then goes where this one went.
    writeBaseSettings(db, {{QStringLiteral("BackPath"), path}});
    // The history's head goes beside the backups, out of reach of a rewrite of the archive.
    appendAnchor(anchorListIn(path), chainHead(db, QStringLiteral("备份")));
    return target;
}

namespace {

// The checks that read little: the name rule, not the live archive itself, not
// a plaintext database, and that it opens under the key. `copy` is the open
// file, or null with the reason in `refusal`.
CheckedBackup openBackupFile(const QString &file, const QString &key, const QString &liveFile)
{
    CheckedBackup opened;
    const QString path = file.trimmed();
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&opened](const QString &why) {
        opened.copy.reset();
        opened.refusal = why;
        return std::move(opened);
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("选择要恢复的备份数据文件！"));
    if (!path.toUpper().contains(QLatin1Char('P')))
        return refuse(QStringLiteral("准备恢复的备份数据文件可能不合法，不能恢复！"));
    if (!liveFile.isEmpty() && QFileInfo(path).canonicalFilePath() == QFileInfo(liveFile).canonicalFilePath())
        return refuse(QStringLiteral("文件“%1”就是正在使用的数据库文件，不能用它自己恢复！").arg(shown));
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法读取文件“%1”，不能恢复！").arg(shown));
    if (probe.read(16).startsWith("SQLite format 3"))
        return refuse(QStringLiteral("文件“%1”是没有加密的数据库，不是本系统的备份文件，不能恢复！").arg(shown));
    probe.close();
    try {
        opened.copy = Database::openReadOnly(path, key);
    } catch (const AppError &) {
        // The key is proved on the first page: it does not open under this key at all.
        return refuse(QStringLiteral("文件“%1”不是本系统的备份文件，或是用另一个密钥加密的，不能恢复！").arg(shown));
    }
    return opened;
}

// The check that reads every page: the engine's integrity check and the
// archive's tables. The refusal, or nothing for a sound copy.
std::optional<QString> damageRefusal(Database &copy)
{
    const QString shown = QDir::toNativeSeparators(copy.path());
    const QString damaged = QStringLiteral("备份文件“%1”已经损坏，不能恢复！").arg(shown);
    try {
        const ResultSet check = copy.query(QStringLiteral("PRAGMA integrity_check"));
        if (check.rowCount() != 1 || check.value(0, 0).toString() != QLatin1String("ok"))
            return damaged;
        const QString missing = DM_Data::missingArchiveTable(copy);
        if (!missing.isEmpty())
            return QStringLiteral("文件“%1”不是本系统的备份文件（缺少数据表 %2），不能恢复！").arg(shown, missing);
    } catch (const AppError &) {
        // It opened under the key, so a page that cannot be read is damage, not another key.
        return damaged;
    }
    return std::nullopt;
}

} // namespace

namespace {

// The broken-chain message of a backup's change history; empty when it is whole
// (or the backup is from a version that kept none).
QString brokenHistoryOf(Database &backup)
{
    if (!changelog::hasTable(backup))
        return {};
    const changelog::ChainCheck chain = changelog::verifyChangeChain(backup);
    return chain.intact() ? QString() : changelog::brokenChainMessage(chain);
}

} // namespace

CheckedBackup checkBackupFile(const QString &file, const QString &key, const QString &liveFile)
{
    CheckedBackup checked = openBackupFile(file, key, liveFile);
    if (!checked.copy)
        return checked;
    if (const std::optional<QString> refusal = damageRefusal(*checked.copy)) {
        checked.copy.reset();
        checked.refusal = *refusal;
        return checked;
    }
    checked.brokenHistory = brokenHistoryOf(*checked.copy);
    return checked;
}

QString brokenHistoryQuestion(const QString &brokenHistory)
{
    return QStringLiteral("这个备份中的%1\n用它恢复后，变更记录将不能证明档案的改动经过。确实要用这个备份恢复数据吗？")
        .arg(brokenHistory);
}

std::optional<QString> restoreRefusal(const QString &file, const QString &key, const QString &liveFile)
{
    const CheckedBackup checked = checkBackupFile(file, key, liveFile);
    if (checked.copy)
        return std::nullopt;
    return checked.refusal;
}

namespace {

// "恢复前备份_yyyyMMdd_HHmmss.mdb" in `folder`, made if need be, its stale partial copies gone.
QString safetyCopyTarget(const QString &folder, const QString &purpose, const QDateTime &now)
{
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("无法创建备份文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
    removeStaleCopies(folder);
    return QDir(folder).filePath(QStringLiteral("%1前备份_%2.mdb").arg(purpose, now.toString(QStringLiteral("yyyyMMdd_HHmmss"))));
}

} // namespace

QString safetyCopy(Database &db, const QString &folder, const QString &purpose, const QDateTime &now)
{
    const QString target = safetyCopyTarget(folder, purpose, now);
    if (db.isServer())
        backUpServerArchive(db, target, databaseKey(paths::settingsFile()));
    else
        db.backupTo(target);
    return target;
}

namespace {

// The scratch copy a restore puts in the archive's place, beside the real
// archive file; it and its journal go whenever the restore ends.
class RestoreScratch {
public:
    explicit RestoreScratch(Database &live)
        : m_path(QFileInfo(live.path()).canonicalFilePath() + QStringLiteral(".restoring"))
    {
        remove(); // a killed restore's
    }
    ~RestoreScratch() { remove(); }
    RestoreScratch(const RestoreScratch &) = delete;
    RestoreScratch &operator=(const RestoreScratch &) = delete;
    const QString &path() const { return m_path; }

    // Adds what this version adds to an archive from an older one and the
    // restore's own history entry, then puts the scratch in the archive's
    // place in one step: the archive holds the old content or the new one
    // with its entry, never a mixture, whenever the program stops.
    void putInPlaceOf(Database &live, const QString &backupFile) const
    {
        {
            const std::unique_ptr<Database> prepared = live.openCopy(m_path);
            Transaction transaction(*prepared);
            upgradeSchema(*prepared);
            changelog::Entry entry;
            entry.command = QStringLiteral("数据恢复");
            entry.newValue = QStringLiteral("用备份“%1”恢复了全部数据").arg(QFileInfo(backupFile).fileName());
            changelog::appendEntry(*prepared, entry);
            transaction.commit();
        }
        live.replaceFileWith(m_path);
    }

private:
    void remove() const
    {
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
    }

    QString m_path;
};

AppError scratchFailure(const AppError &e)
{
    return AppError(QStringLiteral("无法在数据库文件所在的文件夹中准备恢复用的副本，数据没有恢复。\n%1").arg(e.message()));
}

// An OutputFile's partial file, made owner-only (copies of the archive are as private as the archive).
void createPrivately(const OutputFile &output)
{
    if (!output.createOwnerOnly())
        throw AppError(QStringLiteral("无法写入文件“%1”：%2")
                           .arg(QDir::toNativeSeparators(output.target()), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

void restoreArchive(Database &live, Database &checkedCopy, const PageProgress &progress)
{
    if (live.isServer()) {
        restoreServerArchive(live, checkedCopy, QFileInfo(checkedCopy.path()).fileName());
        return;
    }
    // Another program's lists and cached rows would silently show the old
    // archive, and its open file would keep the old content after the rename.
    const SoleArchiveUse sole(live.path());
    // The backup itself is never written to: the restore works on a copy.
    const RestoreScratch scratch(live);
    try {
        // The encrypted pages as they are: the backup is under the archive's key.
        checkedCopy.backupTo(scratch.path(), progress);
    } catch (const AppError &e) {
        throw scratchFailure(e);
    }
    scratch.putInPlaceOf(live, checkedCopy.path());
}

void restoreArchive(Database &live, const QString &file, const QString &key, const PageProgress &progress)
{
    const CheckedBackup checked = checkBackupFile(file, key, live.path());
    if (!checked.copy)
        throw AppError(checked.refusal);
    restoreArchive(live, *checked.copy, progress);
}

QString restoreWithSafetyCopy(Database &live, const QString &file, const QString &key, const QString &safetyFolder,
                              const QDateTime &now, bool acceptBrokenHistory)
{
    if (live.isServer()) {
        if (!mayRestoreServerArchive(live))
            throw AppError(serverRestoreMeaning());
        // A server archive: the backup checked whole, the archive copied aside, then replaced in one transaction.
        const CheckedBackup checked = checkBackupFile(file, key);
        if (!checked.copy)
            throw AppError(checked.refusal);
        if (!checked.brokenHistory.isEmpty() && !acceptBrokenHistory)
            throw AppError(QStringLiteral("这个备份中的%1数据没有恢复；确实要用它恢复时，请加上 --accept-broken-history 再运行。")
                               .arg(checked.brokenHistory));
        const QString safety = safetyCopyTarget(safetyFolder, QStringLiteral("恢复"), now);
        backUpServerArchive(live, safety, key);
        restoreServerArchive(live, *checked.copy, QFileInfo(file).fileName());
        return safety;
    }
    const SoleArchiveUse sole(live.path());
    const CheckedBackup opened = openBackupFile(file, key, live.path());
    if (!opened.copy)
        throw AppError(opened.refusal);
    OutputFile safety(safetyCopyTarget(safetyFolder, QStringLiteral("恢复"), now));
    createPrivately(safety);
    const RestoreScratch scratch(live);
    OutputFile scratchCopy(scratch.path(), OutputFile::Target::DataFile);
    try {
        createPrivately(scratchCopy);
    } catch (const AppError &e) {
        throw scratchFailure(e);
    }

    // Both copies wait on nothing but the disk and the check on nothing but
    // the processor, so the copies run while the engine checks the backup.
    // The read locks keep both files as they are until the copies are whole.
    qint64 safetyBytes = 0;
    std::optional<QString> refusal;
    {
        const Database::ReadLock liveUnchanged(live);
        const Database::ReadLock backupUnchanged(*opened.copy);
        auto copies = std::async(std::launch::async, [&] {
            safetyBytes = Database::copyFileBytes(live.path(), safety.partialPath());
            syncToDisk(safety.partialPath()); // its commit below syncs again, and says so when that fails
            try {
                Database::copyFileBytes(opened.copy->path(), scratchCopy.partialPath());
            } catch (const AppError &e) {
                throw scratchFailure(e);
            }
            syncToDisk(scratchCopy.partialPath());
        });
        // Whatever happens here, the copies end before the locks do: the
        // future waits for them as it goes out of scope.
        refusal = damageRefusal(*opened.copy);
        if (!refusal && !acceptBrokenHistory) {
            if (const QString broken = brokenHistoryOf(*opened.copy); !broken.isEmpty())
                refusal = QStringLiteral("这个备份中的%1数据没有恢复；确实要用它恢复时，请加上 --accept-broken-history 再运行。")
                              .arg(broken);
        }
        copies.get(); // the copy's failure, if any
    }
    if (refusal)
        throw AppError(*refusal); // the partial copies go with their OutputFiles
    live.checkByteCopy(safety.partialPath(), safetyBytes);
    safety.commit();
    scratchCopy.commit();
    scratch.putInPlaceOf(live, opened.copy->path());
    return safety.target();
}

void compactArchive(Database &db)
{
    if (db.isServer())
        return; // the server keeps its own storage in order (serverMaintenanceMeaning)
    db.exec(QStringLiteral("VACUUM;"));
}

QString serverCompactMeaning()
{
    return QStringLiteral("档案在数据库服务器上：服务器自己整理和修复它的存储，不需要在这里压缩。");
}

bool mayRestoreServerArchive(Database &db)
{
    return db.scalar(QStringLiteral("select count(*) from pg_tables where schemaname = current_schema() and tablename = 'baseinfo' "
                                    "and pg_has_role(current_user, tableowner, 'USAGE')"))
               .toInt() > 0;
}

QString serverRestoreMeaning()
{
    return QStringLiteral("服务器上的数据恢复会用备份替换全部数据和变更记录，只能由档案的所有者（数据库管理员）进行："
                          "qinghe-cli server restore 备份文件 --server 连接地址");
}

QString serverReconnectedMeaning()
{
    return QStringLiteral("与数据库服务器的连接中断过，现已重新连接，各列表已重新读取。");
}

QString serverKeyMeaning()
{
    return QStringLiteral("档案在数据库服务器上，没有数据库密钥：它由服务器的加密连接（TLS）和服务器自己的磁盘加密保护。"
                          "备份文件仍用本程序的数据库密钥加密。");
}

const QList<InitialisedTable> &initialisedTables()
{
    static const QList<InitialisedTable> tables = {
        {"address", "通讯录数据表初始化失败！"},         {"baseinfo", "人员基础数据表初始化失败！"},
        {"daily", "日常记事数据表初始化失败！"},         {"dfgl", "党费数据表初始化失败！"},
        {"fzda", "人员复职档案数据初始化失败！"},        {"gangwei", "人员岗位情况数据初始化失败！"},
        {"gongshang", "人员工伤情况数据初始化失败！"},   {"gongzi", "人员工资情况数据初始化失败！"},
        {"ldht", "人员劳动合同数据初始化失败！"},        {"lzda", "人员离职档案数据初始化失败！"},
        {"peixun", "人员培训记录数据初始化失败！"},      {"personchang", "人员调动数据初始化失败！"},
        {"qingjia", "请销假数据初始化失败！"},           {"zhengjian", "证件数据初始化失败！"},
        {"fujian", "档案附件数据初始化失败！"},
    };
    return tables;
}

void initialiseArchive(Database &db)
{
    // The archive is held alone meanwhile, a file as a server one.
    std::optional<SoleArchiveUse> sole;
    std::optional<AloneOnServer> alone;
    if (db.isServer())
        alone.emplace(db);
    else
        sole.emplace(db.path());
    Transaction transaction(db);
    for (const InitialisedTable &t : initialisedTables()) {
        try {
            deleteWhere(db, QLatin1String(t.table));
        } catch (const AppError &) {
            throw AppError(QString::fromUtf8(t.failure)); // the transaction takes back the tables emptied before
        }
    }
    // The history stays, and says that the archive was emptied.
    changelog::Entry entry;
    entry.command = QStringLiteral("数据初始化");
    QStringList emptied;
    for (const InitialisedTable &t : initialisedTables())
        emptied << changelog::tableCaption(QLatin1String(t.table));
    entry.newValue = QStringLiteral("清空了：") + emptied.join(QStringLiteral("、"));
    changelog::appendEntry(db, entry);
    transaction.commit();
}

std::optional<QString> newKeyRefusal(const QString &key, const QString &again, const QString &current)
{
    if (key.isEmpty())
        return QStringLiteral("请输入新的密钥！");
    if (key.size() < 8)
        return QStringLiteral("密钥至少需要8个字符！");
    if (key != again)
        return QStringLiteral("两次输入的密钥不一致！");
    if (key == current)
        return QStringLiteral("新密钥与现在使用的密钥相同！");
    return std::nullopt;
}

void changeArchiveKey(Database &db, const QString &settingsFile, const QString &newKey)
{
    // A program that opened the archive under the old key could read nothing after.
    const SoleArchiveUse sole(db.path());
    storePendingDatabaseKey(settingsFile, newKey);
    try {
        db.rekey(newKey);
    } catch (const AppError &) {
        // The settings name the key the file holds (the old one, as a rule);
        // while the file cannot be read the pending key stays, and the next
        // opening settles it.
        settledDatabaseKey(settingsFile, db.path());
        throw;
    }
    // The history entry before the settings: a program stopped before it
    // leaves the key pending, and the next opening writes the entry as it
    // settles the key. Should the settings' write fail, the same happens.
    changelog::Entry entry;
    entry.command = QString::fromUtf8(kKeyChangeCommand);
    entry.newValue = QStringLiteral("数据库密钥已更改");
    std::optional<QString> historyFailure;
    try {
        changelog::appendEntry(db, entry);
    } catch (const AppError &e) {
        historyFailure = e.message();
    }
    storeDatabaseKey(settingsFile, newKey);
    // The key did change; only its history entry is missing, and the operator is told so.
    if (historyFailure)
        throw AppError(QStringLiteral("数据库密钥已经更改，但没能写入变更记录：%1").arg(*historyFailure));
}

} // namespace qh
