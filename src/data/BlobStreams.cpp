// A BLOB cell streamed a chunk at a time (the scanned documents).
#include "Database.h"

#include "SqliteEngine.h"
#include "Transaction.h"

#include <QIODevice>

#include <cerrno>

namespace qh {

namespace {

// An open BLOB cell, closed on every way out.
class BlobHandle {
public:
    BlobHandle(sqlite3 *db, const QString &table, const QString &column, qint64 rowId, bool forWriting)
    {
        const QByteArray t = table.toUtf8();
        const QByteArray c = column.toUtf8();
        const int rc = sqlite3_blob_open(db, "main", t.constData(), c.constData(), rowId, forWriting ? 1 : 0, &m_blob);
        if (rc != SQLITE_OK) {
            // The error is built before the handle is closed, since a later call on the connection
            // can replace its message. The handle must be closed here because a destructor does
            // not run for an object whose constructor throws.
            const DbError error = engine::engineError(db, rc);
            sqlite3_blob_close(m_blob); // the engine may hand back a handle even on failure
            m_blob = nullptr;
            throw error;
        }
    }
    // SQLite accepts a null handle here and does nothing.
    ~BlobHandle() { sqlite3_blob_close(m_blob); }
    // A copy would close the same handle twice.
    BlobHandle(const BlobHandle &) = delete;
    BlobHandle &operator=(const BlobHandle &) = delete;
    sqlite3_blob *get() const { return m_blob; }

private:
    sqlite3_blob *m_blob = nullptr;
};

} // namespace

// "Documents" gives "documents_part". The lower case matters because createServerSchema writes the
// name unquoted, which PostgreSQL folds, while the statements below quote it.
QString Database::blobPartTable(const QString &table)
{
    return table.toLower() + QStringLiteral("_part");
}

void Database::writeServerBlob(const QString &table, qint64 rowId, QIODevice &source, qint64 size,
                               const std::function<void(qint64)> &progress)
{
    // A row of its own for every chunk: the cell is never rewritten whole.
    const QString parts = quoteIdentifier(blobPartTable(checkedTable(table)));
    // The old chunks go and the new ones come in one transaction, so a failed read does not commit
    // a half-replaced document.
    Transaction step(*this);
    exec(QStringLiteral("delete from %1 where id=?").arg(parts), {rowId});
    Statement insert(*this, QStringLiteral("insert into %1 (id, part, bytes) values (?,?,?)").arg(parts));
    QByteArray chunk;
    qint64 done = 0;
    // Chunks are numbered from 0. With full reads, a source of two chunks and 10 bytes gives parts
    // 0, 1 and a part 2 of 10 bytes; a size of 0 leaves no part at all.
    for (int part = 0; done < size; ++part) {
        chunk = source.read(qMin<qint64>(kBlobChunkBytes, size - done));
        // An empty read means the source failed or ended before `size` bytes; a merely short read
        // is kept as a shorter part, as `done` counts what really came.
        if (chunk.isEmpty())
            throw DbError(source.errorString().isEmpty() ? QStringLiteral("读取文件时出错（文件比预期的短）。")
                                                         : QStringLiteral("读取文件时出错（%1）。").arg(source.errorString()));
        insert.reset();
        insert.bindAll({rowId, part, chunk});
        insert.step();
        done += chunk.size();
        if (progress)
            progress(done);
    }
    step.commit();
}

qint64 Database::readServerBlob(const QString &table, qint64 rowId, QIODevice &sink)
{
    // The order is essential: without it the database may return the chunks in any sequence.
    Statement parts(*this, QStringLiteral("select bytes from %1 where id=? order by part")
                               .arg(quoteIdentifier(blobPartTable(checkedTable(table)))));
    parts.bindAll({rowId});
    qint64 done = 0;
    while (parts.step()) {
        const QByteArrayView bytes = parts.textBytes(0);
        if (sink.write(bytes.data(), bytes.size()) != bytes.size())
            throw DbError(QStringLiteral("写入文件时出错（%1）。").arg(sink.errorString()));
        done += bytes.size();
    }
    // Zero is the result for an empty document and equally for an id that has no parts.
    return done;
}

void Database::writeBlob(const QString &table, const QString &column, qint64 rowId, QIODevice &source, qint64 size,
                         const std::function<void(qint64)> &progress)
{
    // The column plays no role on a server, where the part table holds one streamed cell per row.
    if (m_server) {
        writeServerBlob(table, rowId, source, size, progress);
        return;
    }
    reopenIfNeeded();
    const QString checkedName = checkedTable(table);
    BlobHandle blob(m_db, checkedName, checkedColumn(checkedName, column), rowId, true);
    // Streaming can neither lengthen nor shorten a cell, so the caller must have reserved exactly
    // `size` bytes; a mismatch is refused before the first byte is written.
    if (sqlite3_blob_bytes(blob.get()) != size)
        throw DbError(QStringLiteral("附件的大小与预留的空间不符。"));
    // The buffer is no larger than the cell needs: 10 bytes for a cell of 10. An empty cell gets
    // one byte, and the loop does not run.
    QByteArray chunk(int(qMin<qint64>(kBlobChunkBytes, qMax<qint64>(size, 1))), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 want = qMin<qint64>(chunk.size(), size - done);
        const qint64 read = source.read(chunk.data(), want);
        // Stricter than the server path: a read shorter than asked for is an error here, as is a
        // failed one.
        if (read != want)
            throw DbError(engine::explainedMessage(SQLITE_IOERR, source.errorString().isEmpty() ? QStringLiteral("文件比预期的短")
                                                                                        : source.errorString()),
                          SQLITE_IOERR);
        // The narrowing to int loses nothing, since `size` equals the cell's length, which SQLite
        // gives as an int.
        const int rc = sqlite3_blob_write(blob.get(), chunk.constData(), int(read), int(done));
        if (rc != SQLITE_OK)
            throw engine::engineError(m_db, rc);
        done += read;
        if (progress)
            progress(done);
    }
}

qint64 Database::readBlob(const QString &table, const QString &column, qint64 rowId, QIODevice &sink)
{
    if (m_server)
        return readServerBlob(table, rowId, sink);
    reopenIfNeeded();
    const QString checkedName = checkedTable(table);
    BlobHandle blob(m_db, checkedName, checkedColumn(checkedName, column), rowId, false);
    const qint64 size = sqlite3_blob_bytes(blob.get());
    QByteArray chunk(int(qMin<qint64>(kBlobChunkBytes, qMax<qint64>(size, 1))), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const int want = int(qMin<qint64>(chunk.size(), size - done));
        // SQLite also fails here when the row was changed after the handle was opened.
        const int rc = sqlite3_blob_read(blob.get(), chunk.data(), want, int(done));
        if (rc != SQLITE_OK)
            throw engine::engineError(m_db, rc);
        // Cleared so that a disk-full code left by an earlier call is not taken for the cause of
        // this failure.
        errno = 0;
        if (sink.write(chunk.constData(), want) != want) {
            const int code = errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR;
            throw DbError(engine::explainedMessage(code, sink.errorString()), code);
        }
        done += want;
    }
    return done;
}

} // namespace qh
