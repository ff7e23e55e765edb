#pragma once

#include "DbError.h"
#include "RowChange.h"
#include "Statement.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
struct sqlite3;

namespace qh::server {
class Connection;
class Notifications;
}

namespace qh {

class Database;

// What a statement says when the archive it was opened on was re-keyed or
// replaced by another program since.
inline constexpr const char *kArchiveReplacedMessage =
    "档案已被其他程序更改（数据库密钥被更改或数据被恢复），这里显示的内容已经过时，请重新登录。";

// The one connection to the encrypted database file, used from the window
// thread only (opened without the engine's per-call locking). Every value reaches SQL as a
// bound parameter; identifiers (tables, columns) come from fixed lists in the code
// and are checked against the schema where they are used to build statements.
class Database {
public:
    // Opens an existing file with the key and proves the key with a first read.
    static std::unique_ptr<Database> open(const QString &path, const QString &key);
    // Creates a new, empty encrypted file (used only to build the delivered database).
    static std::unique_ptr<Database> create(const QString &path, const QString &key);
    // Opens an existing file for reading only (the command line's read-only jobs).
    static std::unique_ptr<Database> openReadOnly(const QString &path, const QString &key);
    // Connects to an archive on a PostgreSQL server (a libpq connection string
    // or URI; the server checks the password). The file operations below
    // (copies, restore, key, blob streams) are the file's alone.
    static std::unique_ptr<Database> openServer(const QString &uri, const QString &user = {},
                                                const QString &password = {});
    bool isServer() const { return m_server != nullptr; }
    // Whether the server lets `user` in with `password` (a login, a check of
    // the password before it is changed); DbError when the server cannot be asked.
    bool serverAccepts(const QString &user, const QString &password) const;
    // The same server archive as `user` with `password`.
    std::unique_ptr<Database> openServerAs(const QString &user, const QString &password) const;
    // The login role this connection works as ("" on a file).
    QString serverUser() const;
    // What a role's password statement carries instead of the password: the
    // server's SCRAM verifier of it, made here (only its letters, digits and
    // "+/=$:" go into the statement; the password never reaches the server).
    QString serverPasswordVerifier(const QString &role, const QString &password);
    // The other programs connected to this server archive ("操作员“…”（机器，… 起）").
    QStringList otherProgramsOnServer();
    // A whole-archive command (restore, initialisation, upgrade) holds the
    // server archive alone while it runs: DbError naming who else is connected;
    // meanwhile nobody else connects. shareServer() ends it.
    void useServerAlone();
    void shareServer();
    // Who holds the server archive's write lock while this program waits for it.
    static QString serverBusyHolder();
    // Many rows into a table of a server archive as one stream (a whole
    // archive moved there): `nextRow` gives one row's values in `columns`'
    // order, false after the last. The lists are not told; returns the rows.
    qint64 copyIntoServerTable(const QString &table, const QStringList &columns,
                               const std::function<bool(QVariantList &)> &nextRow);
    // Opens another file (a copy of this archive) under this connection's key, for writing.
    std::unique_ptr<Database> openCopy(const QString &path) const { return open(path, m_key); }
    // A way to open this archive again for reading, on another thread: the
    // connection it opens waits at most `busyTimeoutMs` for another program
    // and never asks the program's waiting rule (which may show a window).
    std::function<std::unique_ptr<Database>()> readerOnAnotherThread(int busyTimeoutMs) const;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }

    // One statement per call: text after the first statement is refused, never silently skipped.
    void exec(const QString &sql, const QVariantList &params = {});
    // Begins a transaction that holds the archive's write lock from its start
    // (Transaction begins with this): a second writer waits at the start, under
    // the program's busy rule, rather than failing midway.
    void beginWrite();
    // The end of a transaction begun by beginWrite (committed or not): only
    // between transactions does a server archive whose connection was lost
    // connect again, so no half of a transaction runs on a new connection.
    void writeTransactionEnded();
    // A server's commit whose answer was lost with the connection: connected
    // again, the server says what became of it.
    enum class CommitFate { Committed, NotCommitted, Unknown };
    CommitFate commitFateAfterLostConnection();
    bool serverConnectionLost() const;
    // A statement inside a transaction whose answer need not be awaited (a
    // write whose rows nobody counts, a savepoint): on a server it travels
    // with the next statement that waits, in the same round trip, and its
    // failure is thrown there (the transaction's commit at the latest). On the
    // file it runs at once, as exec.
    void execQueued(const QString &sql, const QVariantList &params = {});
    // Several statements without parameters (the schema scripts of the database builder).
    void execScript(const QString &sql);
    ResultSet query(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    int changes() const;
    qint64 lastInsertRowId() const;
    // Runs an insert into `table` and returns the value of `keyColumn` the
    // table gave the new row.
    QVariant insertReturningKey(const QString &sql, const QVariantList &params, const QString &table,
                                const QString &keyColumn);
    bool inTransaction() const;
    // True when the file could only be opened for reading (write-protected file or folder).
    bool isReadOnly() const;
    // How this connection waits for another program's lock: at most this long,
    // whatever the program's waiting rule says (tests keep their waits short).
    void setBusyTimeout(int milliseconds);
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // The program's rule for waiting on an archive that another program holds
    // (a backup, a compaction, a scheduled job), asked every few milliseconds
    // of a wait with the time waited so far (0 when a wait begins): true waits
    // on, false gives up and the statement fails as busy. It may show and
    // process a window; it must not throw. Every connection without its own
    // timeout follows it; without a rule a wait ends after kDefaultBusyTimeoutMs.
    using BusyWait = std::function<bool(qint64 waitedMs)>;
    static void setBusyWait(BusyWait rule);
    // Whether a wait of `waitedMs` goes on under this connection's rule.
    bool keepsWaiting(qint64 waitedMs) const;

    // Told (from the event loop, once the statement that found out has ended)
    // when a lost connection to the server was made again: the window program
    // says so. Must not throw.
    static void setReconnectedNotice(std::function<void()> notice);

    // Hears the text of every statement prepared on any connection (the tests
    // collect what the program says to check it on another engine). Not for
    // the program itself: it must not throw.
    static void setStatementObserver(std::function<void(const QString &sql)> observer);
    static const std::function<void(const QString &)> &statementObserver();

    // Called (besides the statement failing with kArchiveReplacedMessage) when
    // an open archive no longer reads under the key it was opened with: another
    // program changed its key or restored over it. It must not throw.
    static void setArchiveReplacedHandler(std::function<void()> handler);

    // Rows written through RowWrites announce themselves here. Inside a
    // transaction the notes wait for its commit; a rollback (of the whole
    // transaction or of a savepoint) drops the notes written under it, so
    // watchers only ever hear of rows the file holds.
    void noteRowChange(const RowChange &change);
    // `watcher` hears every committed batch of row changes until `owner` is
    // gone; one watcher per owner (a later one replaces it). It must not throw.
    // On a server archive it hears other programs' commits too, once the
    // event loop runs (one notification per committed transaction).
    using RowChangeWatcher = std::function<void(const QList<RowChange> &)>;
    void watchRowChanges(QObject *owner, RowChangeWatcher watcher);
    // Called by Transaction: a savepoint opened when `mark` notes were pending
    // rolled back (or the whole transaction, mark 0), or the transaction committed.
    qsizetype pendingRowChanges() const { return qsizetype(m_pendingChanges.size()); }
    void transactionRolledBack(qsizetype mark);
    // Before the commit: on a server the rows written are told to the other programs with it.
    void transactionCommitting();
    void transactionCommitted();

    // Reads left open (see PendingRead) register while they last. Before any
    // write, copy or key change the connection settles them all.
    void addPendingRead(PendingRead *read);
    void removePendingRead(PendingRead *read);
    void settlePendingReads();

    bool hasTable(const QString &table);
    QStringList tableNames();
    // The table's columns as the schema spells them (read once per table and kept).
    QStringList columnNames(const QString &table);
    // Throws unless the table exists; returns its name as the schema spells it.
    QString checkedTable(const QString &table);
    // Throws unless the column belongs to the table; returns the schema's spelling.
    QString checkedColumn(const QString &table, const QString &column);

    // The highest key the engine ever gave a row of the table (it never gives
    // one twice, even after the last rows went); 0 when it gave none.
    qint64 engineSequence(const QString &table);

    // Key of a new row by the rule of the archive: the last row's key plus one, 1 when empty.
    qint64 nextId(const QString &table, const QString &idColumn = QStringLiteral("id"));


    // Writes a consistent copy of the open database to `target`, encrypted with
    // this file's key: the file's encrypted pages as they are, under a read
    // lock (or, while this connection has a write open, the pages it sees
    // through the online backup API). The copy is written beside the target,
    // checked to open under the key with every page, and renamed over the
    // target only when complete, so an earlier copy survives a failure.
    // `progress` gets (pages copied, pages in all).
    void backupTo(const QString &target, const std::function<void(int, int)> &progress = {});

    // Holds a read transaction, and so the file's shared lock, for its
    // lifetime: no program writes the file meanwhile, so its bytes may be
    // copied as they are. Not while this connection has a write open.
    class ReadLock {
    public:
        explicit ReadLock(Database &db);
        ~ReadLock();
        ReadLock(const ReadLock &) = delete;
        ReadLock &operator=(const ReadLock &) = delete;

    private:
        Database &m_db;
    };
    // Copies the bytes of `file` (a database under a ReadLock) into `partial`,
    // an existing empty file; returns the bytes copied. Touches no connection,
    // so it may run beside the engine's work on another thread. Closing the
    // file at the end drops this program's locks on it (the kernel's rule), so
    // the ReadLock only guards the copy itself.
    static qint64 copyFileBytes(const QString &file, const QString &partial,
                                const std::function<void(int, int)> &progress = {});
    // DbError unless `copy` opens under this file's key and holds `bytes` of pages.
    void checkByteCopy(const QString &copy, qint64 bytes) const;

    // Replaces the whole content of this open database with that of `source`
    // (a file under this file's key) through the online backup API, in one
    // write transaction of the engine, on this same connection: a failure or
    // a killed process leaves the previous content. Every page is decrypted
    // and encrypted again; replaceFileWith is the fast way for a whole file.
    void restoreFrom(Database &source, const std::function<void(int, int)> &progress = {});

    // Puts `complete` (a whole archive under this file's key, closed, in the
    // archive's folder) in place of this database's file: synced to the disk,
    // renamed over the file in one step and opened by this connection. A
    // failure before the rename, or a killed process, leaves the file as it
    // was. The caller makes sure no other program has the file open.
    void replaceFileWith(const QString &complete);

    // Encrypts the whole file with another key, in one engine transaction;
    // copies made afterwards carry the new key. DbError when the file does
    // not hold the new key afterwards; the connection then reads the file
    // under the key it holds.
    void rekey(const QString &newKey);

    static QString quoteIdentifier(const QString &name);

    // Streams a BLOB cell of an existing row from or to a device a chunk at a
    // time, so a file of many megabytes never sits in memory whole. The cell
    // must already hold `size` bytes (written as zeroblob(size)); the caller's
    // transaction makes the whole write one change. `progress` gets the bytes
    // done so far and may throw to stop (the caller's transaction then rolls back).
    static constexpr qint64 kBlobChunkBytes = 256 * 1024;
    void writeBlob(const QString &table, const QString &column, qint64 rowId, QIODevice &source, qint64 size,
                   const std::function<void(qint64)> &progress = {});
    // Writes the whole cell into `sink`; returns the number of bytes written.
    qint64 readBlob(const QString &table, const QString &column, qint64 rowId, QIODevice &sink);
    // On a server a streamed cell lives in rows of a table of its own, one
    // chunk each (`id` the row's key, `part`, `bytes`); the row's own cell stays empty.
    static QString blobPartTable(const QString &table);

    // Page size of every file this archive writes (and so expects when opening).
    static constexpr int kCipherPageSize = 4096;

private:
    friend class Statement;
    Database(std::unique_ptr<server::Connection> connection, QString uri, QString user, QString password);
    // DbError for a file operation asked of a server archive.
    void requireFile(const char *operation) const;
    void requireServer() const;
    // The table's name as the schema spells it, empty when there is none.
    QString spelledTable(const QString &table);
    void writeServerBlob(const QString &table, qint64 rowId, QIODevice &source, qint64 size,
                         const std::function<void(qint64)> &progress);
    qint64 readServerBlob(const QString &table, qint64 rowId, QIODevice &sink);
    // The engine's handle, opened again first after a key change that did not complete.
    sqlite3 *handle()
    {
        reopenIfNeeded();
        return m_db;
    }
    Database(sqlite3 *db, QString path);
    static int waitOnBusy(void *self, int calls);
    bool fileOpensWith(const QString &key) const;
    void announce(const QList<RowChange> &changes);
    // Opens the file again under the first of m_reopenKeys that reads it,
    // after a key change that did not complete; DbError when none does yet.
    void reopenIfNeeded();
    // Closes the handle; the next statement opens the file again under the first of `keys` that reads it.
    void closeForReopen(const QStringList &keys);
    void abandonPendingReads();
    static std::unique_ptr<Database> openWith(const QString &path, const QString &key, int flags, int busyTimeoutMs = -1);

    sqlite3 *m_db;
    QString m_path;
    QString m_key; // kept for copies; never shown
    QHash<QString, QStringList> m_columnCache; // by lower-case table name
    QHash<QString, QString> m_tableCache;      // lower-case name → the schema's spelling
    QStringList m_reopenKeys; // not empty: open again before the next statement
    int m_busyTimeoutMs = -1; // -1: the program's waiting rule
    QElapsedTimer m_busySince;
    QList<RowChange> m_pendingChanges;
    std::vector<std::pair<QPointer<QObject>, RowChangeWatcher>> m_rowWatchers;
    std::vector<PendingRead *> m_pendingReads;
    std::unique_ptr<server::Connection> m_server; // set: an archive on a server, m_db is null
    QString m_serverUri;                           // kept for readers on other threads; never shown
    QString m_serverUser;
    QString m_serverPassword;
    // Other programs' commits to the server archive, heard for the lists (see watchRowChanges).
    std::unique_ptr<server::Notifications> m_othersCommits;
    bool m_heardOthersTried = false;
    void hearOthersCommits();
    int m_writeTransactions = 0; // begun by beginWrite and not ended
    template<typename Read>
    auto readAgainIfConnectionLost(Read read);
    // A lost server connection is made again (between transactions).
    void reconnectServerIfLost();
};

} // namespace qh
