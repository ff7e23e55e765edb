// The connection's operations on the archive file as a whole: copies,
// restores, the replacement of the file and the change of its key.
#include "Database.h"

#include "FileCopy.h"
#include "OutputFile.h"
#include "SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace qh {

namespace {

// Pages of the archive's size that `bytes` fill, the last one perhaps in part.
qint64 pagesOf(qint64 bytes)
{
    return (bytes + Database::kCipherPageSize - 1) / Database::kCipherPageSize;
}

} // namespace

namespace {

// Copies every page of `from` into `to` with the online backup API; the
// engine's result code (SQLITE_DONE when complete).
int copyPages(sqlite3 *to, sqlite3 *from, const Database &waiter, const std::function<void(int, int)> &progress)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_extended_errcode(to);
    int rc;
    QElapsedTimer busySince;
    do {
        rc = sqlite3_backup_step(backup, 256);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int all = sqlite3_backup_pagecount(backup);
            try {
                progress(all - sqlite3_backup_remaining(backup), all);
            } catch (...) {
                sqlite3_backup_finish(backup); // an unfinished copy leaves the destination as it was
                throw;
            }
        }
        // Another program holds the file: wait as a statement would, then give up.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (!busySince.isValid())
                busySince.start();
            if (!waiter.keepsWaiting(busySince.elapsed()))
                break;
            sqlite3_sleep(50);
        } else {
            busySince.invalidate();
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE && finished != SQLITE_OK ? finished : rc;
}

} // namespace

void Database::backupTo(const QString &target, const std::function<void(int, int)> &progress)
{
    requireFile("数据备份");
    reopenIfNeeded();
    settlePendingReads();
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    OutputFile output(target);
    // A copy is as private as the archive (the default key is no secret).
    if (!output.createOwnerOnly())
        throw DbError(QStringLiteral("无法在文件夹“%1”中写入“%2”：%3。请确认这个文件夹存在，并且当前用户可以在其中写入文件。")
                          .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()), QFileInfo(target).fileName(),
                               engine::whyNotWritten(errno)),
                      SQLITE_CANTOPEN);
    if (inTransaction()) {
        // This connection's own open write is not in the file yet: the engine copies the pages it sees.
        auto copy = create(output.partialPath(), m_key); // keyed before the first page is written
        const int rc = copyPages(copy->m_db, m_db, *this, progress);
        if (rc != SQLITE_DONE)
            throw DbError(engine::explainedMessage(rc, QString::fromUtf8(sqlite3_errstr(rc))), rc);
    } else {
        // No program writes the archive meanwhile, and the encrypted pages are
        // copied as they are (same key, nothing decrypted).
        qint64 bytes = 0;
        {
            const ReadLock lock(*this);
            bytes = copyFileBytes(m_path, output.partialPath(), progress);
        }
        checkByteCopy(output.partialPath(), bytes);
    }
    output.commit();
}

Database::ReadLock::ReadLock(Database &db) : m_db(db)
{
    m_db.requireFile("数据备份");
    // A read transaction holds the file's shared lock from its first read to its end.
    m_db.exec(QStringLiteral("BEGIN"));
    try {
        m_db.scalar(QStringLiteral("select count(*) from sqlite_master"));
    } catch (...) {
        m_db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

Database::ReadLock::~ReadLock()
{
    if (m_db.m_db && !sqlite3_get_autocommit(m_db.m_db))
        sqlite3_exec(m_db.m_db, "COMMIT", nullptr, nullptr, nullptr);
}

qint64 Database::copyFileBytes(const QString &file, const QString &partial, const std::function<void(int, int)> &progress)
{
    QFile source(file);
    // `partial` is an OutputFile's temporary file beside its target, made
    // empty and owner-only: the target itself is replaced only by its rename
    // once the copy is whole, so a full disk or a kill leaves an earlier copy
    // intact. ExistingOnly: never a file this call would create.
    QFile copy(partial);
    if (!source.open(QIODevice::ReadOnly))
        throw DbError(engine::explainedMessage(SQLITE_CANTOPEN, source.errorString()), SQLITE_CANTOPEN);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        throw DbError(engine::explainedMessage(SQLITE_CANTOPEN, copy.errorString()), SQLITE_CANTOPEN);
    const qint64 size = source.size();
    const int pages = int(pagesOf(size));
    const int error = copyFileContent(source.handle(), copy.handle(), size, [&](qint64 done) {
        if (progress)
            progress(int(pagesOf(done)), pages);
    });
    if (error != 0) {
        const int code = error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR;
        throw DbError(engine::explainedMessage(code, QString::fromLocal8Bit(std::strerror(error))), code);
    }
    return size;
}

void Database::checkByteCopy(const QString &copy, qint64 bytes) const
{
    requireFile("数据备份");
    // A copy cut short or written over by something else fails here: its first
    // page must decrypt under this file's key, and the engine must count as
    // many pages as were copied.
    const std::unique_ptr<Database> check = openWith(copy, m_key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, 0);
    if (check->scalar(QStringLiteral("PRAGMA page_count")).toLongLong() != pagesOf(bytes))
        throw DbError(engine::explainedMessage(SQLITE_CORRUPT, QStringLiteral("page count")), SQLITE_CORRUPT);
}

void Database::restoreFrom(Database &source, const std::function<void(int, int)> &progress)
{
    requireFile("数据恢复");
    reopenIfNeeded();
    settlePendingReads();
    if (!m_db || !source.m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    const int rc = copyPages(m_db, source.m_db, *this, progress);
    m_columnCache.clear();
    m_tableCache.clear();
    if (rc != SQLITE_DONE)
        throw DbError(engine::explainedMessage(rc, QString::fromUtf8(sqlite3_errstr(rc))), rc);
}

void Database::replaceFileWith(const QString &complete)
{
    requireFile("数据恢复");
    reopenIfNeeded();
    settlePendingReads();
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    if (inTransaction())
        throw DbError(QStringLiteral("数据库正在写入，不能替换数据库文件"));
    // The real file, not a link to it: the link stays and points at the new content.
    const QString real = QFileInfo(m_path).canonicalFilePath();
    const auto fileError = [](const QString &what) {
        const int error = errno;
        const int code = error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR;
        return DbError(engine::explainedMessage(code, what + QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(error))),
                       code);
    };
    QFile::setPermissions(complete, QFile::permissions(real)); // whoever could read the archive still can
    // On the disk before it takes the archive's name: a power cut must find the old file or the whole new one.
    if (!syncToDisk(complete))
        throw fileError(QDir::toNativeSeparators(complete));

    // The file's exclusive lock: a write another connection has begun ends
    // first, and no other connection reads or writes the old file from here on.
    exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // Under that lock no journal beside the archive is hot; one left there
    // belongs to the old content, and the engine would "roll back" the new
    // content with it.
    QFile::remove(real + QStringLiteral("-journal"));
    std::optional<DbError> renameFailure;
    if (std::rename(QFile::encodeName(complete).constData(), QFile::encodeName(real).constData()) == 0)
        syncToDisk(QFileInfo(real).absolutePath()); // the new name itself on the disk
    else
        renameFailure = fileError(QDir::toNativeSeparators(real));
    // This handle (and its lock) belongs to the old file; the connection opens
    // the file under the archive's name again, the new one after a rename.
    closeForReopen({m_key});
    reopenIfNeeded();
    if (renameFailure)
        throw *renameFailure;
}

void Database::rekey(const QString &newKey)
{
    requireFile("数据库密钥设置");
    reopenIfNeeded();
    settlePendingReads();
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    const QString oldKey = m_key;
    const QByteArray bytes = newKey.toUtf8();
    const int rc = sqlite3_rekey(m_db, bytes.constData(), int(bytes.size()));
    // The engine answers "done" also when a file error stopped the re-keying
    // midway; it then rolls the file back, yet this connection would go on
    // writing pages under the new key. What the file holds is read from the
    // file, and the connection opens again under the key it holds.
    if (rc == SQLITE_OK && fileOpensWith(newKey)) {
        m_key = newKey;
        return;
    }
    // This handle may still hold the file locked after the failed commit:
    // it goes first, so that the file can be opened again (a journal left
    // behind is rolled back by the next opening).
    closeForReopen({oldKey, newKey});
    try {
        reopenIfNeeded();
    } catch (const DbError &) {
        // tried again before the next statement
    }
    throw DbError(QStringLiteral("更改数据库密钥时读写数据库文件出错，密钥没有更改（%1）。")
                      .arg(QString::fromUtf8(sqlite3_errstr(rc == SQLITE_OK ? SQLITE_IOERR : rc))),
                  rc == SQLITE_OK ? SQLITE_IOERR : rc);
}

} // namespace qh
