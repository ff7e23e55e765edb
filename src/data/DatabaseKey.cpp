/*
 * Reads and writes the database key in an INI settings file, with a second, pending entry for a
 * key change whose outcome is not yet known. Store the pending key before re-keying the file and
 * the final key after it; if the work stops in between, settledDatabaseKey tries both keys on the
 * database file and brings the settings into line. Every change goes through writeEntries, which
 * replaces the settings file as a whole.
 */
#include "DatabaseKey.h"
#include "OutputFile.h"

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

} // namespace

QString settledDatabaseKey(const QString &settingsFile, const QString &databaseFile)
{
    const QString key = databaseKey(settingsFile);
    if (!QFileInfo::exists(settingsFile))
        return key;
    const QString pending = QSettings(settingsFile, QSettings::IniFormat).value(kPendingEntry).toString();
    // Without a pending key the database is not opened at all. With key A and pending B, a file
    // that opens with A drops B.
    if (pending.isEmpty() || opensWith(databaseFile, key)) {
        if (!pending.isEmpty())
            dropPendingDatabaseKey(settingsFile); // the re-keying never happened
        return key;
    }
    if (opensWith(databaseFile, pending)) {
        storeDatabaseKey(settingsFile, pending); // the file was re-keyed; the settings catch up
        return pending;
    }
    // Neither key opened the file: both entries stay, so a later call can decide.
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
