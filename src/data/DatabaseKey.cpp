#include "DatabaseKey.h"

#include "SchemaUpgrade.h"
#include "OutputFile.h"

#include "ChangeLog.h"
#include "Database.h"
#include "DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <functional>

namespace qh {

QString defaultDatabaseKey()
{
    return QStringLiteral("kqvm_402");
}

QString databaseKey(const QString &settingsFile)
{
    if (!QFileInfo::exists(settingsFile))
        return defaultDatabaseKey();
    QSettings settings(settingsFile, QSettings::IniFormat);
    const QString key = settings.value(QStringLiteral("database/key")).toString();
    return key.isEmpty() ? defaultDatabaseKey() : key;
}

namespace {

// Must stay the same entry that databaseKey reads.
const QString kKeyEntry = QStringLiteral("database/key");
const QString kPendingEntry = QStringLiteral("database/pendingKey");

void writeEntries(const QString &settingsFile, const std::function<void(QSettings &)> &change)
{
    // Written beside the file and renamed over it when complete, like every
    // file the program writes; the key is never readable by others, not even
    // for a moment: the new file is made owner-only before anything is written.
    OutputFile output(settingsFile, OutputFile::Target::DataFile);
    QFile earlier(settingsFile);
    // The old content is carried over so unrelated settings survive; a file that does not exist
    // yet counts as empty.
    const QByteArray before = earlier.open(QIODevice::ReadOnly) ? earlier.readAll() : QByteArray();
    QFile partial(output.partialPath());
    const bool copied = output.createOwnerOnly() && partial.open(QIODevice::WriteOnly) &&
        partial.write(before) == before.size() && partial.flush();
    partial.close();
    if (!copied)
        throw AppError(QStringLiteral("无法写入设置文件“%1”").arg(settingsFile));
    {
        // The block ends the QSettings object before the commit, so nothing still writes to the
        // partial file when it is renamed.
        QSettings settings(output.partialPath(), QSettings::IniFormat);
        change(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw AppError(QStringLiteral("无法写入设置文件“%1”").arg(settingsFile));
    }
    output.commit();
}

// Any AppError counts as no, so false does not prove that the key is wrong.
bool opensWith(const QString &databaseFile, const QString &key)
{
    try {
        Database::openReadOnly(databaseFile, key);
        return true;
    } catch (const AppError &) {
        return false;
    }
}

// The history entry of a key change that was cut off after the re-keying,
// unless it was written before the cut (a key change holds the archive alone,
// so nothing else comes between them). False when it cannot be written.
bool recordInterruptedKeyChange(const QString &databaseFile, const QString &key)
{
    try {
        const std::unique_ptr<Database> db = Database::open(databaseFile, key);
        upgradeSchema(*db); // an archive of an earlier version keeps its history's head in a row of its own first
        if (!changelog::hasTable(*db))
            return true;
        const QVariant newest =
            db->scalar(QStringLiteral("select command from changelog order by id desc limit 1"));
        if (newest.toString() == QString::fromUtf8(kKeyChangeCommand))
            return true;
        changelog::Entry entry;
        entry.command = QString::fromUtf8(kKeyChangeCommand);
        entry.newValue = QStringLiteral("数据库密钥已更改（更改时程序中断，此记录在下次打开档案时补记）");
        changelog::appendEntry(*db, entry);
        return true;
    } catch (const AppError &) {
        return false;
    }
}

} // namespace

QString settledDatabaseKey(const QString &settingsFile, const QString &databaseFile)
{
    const QString key = databaseKey(settingsFile);
    if (!QFileInfo::exists(settingsFile))
        return key;
    const QString pending = QSettings(settingsFile, QSettings::IniFormat).value(kPendingEntry).toString();
    if (pending.isEmpty() || opensWith(databaseFile, key)) {
        if (!pending.isEmpty())
            dropPendingDatabaseKey(settingsFile); // the re-keying never happened
        return key;
    }
    if (opensWith(databaseFile, pending)) {
        // The file was re-keyed; its history entry and the settings catch up.
        // While the entry cannot be written (a read-only archive), the key
        // stays pending so that a later opening writes it.
        if (recordInterruptedKeyChange(databaseFile, pending))
            storeDatabaseKey(settingsFile, pending);
        return pending;
    }
    return key;
}

void storePendingDatabaseKey(const QString &settingsFile, const QString &key)
{
    writeEntries(settingsFile, [&key](QSettings &s) { s.setValue(kPendingEntry, key); });
}

void storeDatabaseKey(const QString &settingsFile, const QString &key)
{
    // Both entries change in one replacement, so the new key is never stored with its pending
    // entry left behind.
    writeEntries(settingsFile, [&key](QSettings &s) {
        s.setValue(kKeyEntry, key);
        s.remove(kPendingEntry);
    });
}

void dropPendingDatabaseKey(const QString &settingsFile)
{
    writeEntries(settingsFile, [](QSettings &s) { s.remove(kPendingEntry); });
}

} // namespace qh
