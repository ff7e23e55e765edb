#include "Database.h"

#include "FileCopy.h"
#include "OutputFile.h"
#include "SqlCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace qh {

namespace {

// The engine's own text, preceded by what it means for the operator where the
// English text alone would leave an office user guessing.
QString explainedMessage(int code, const QString &engineText)
{
    const char *meaning = nullptr;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        meaning = "数据库正被其他程序使用，请稍后再试。";
        break;
    case SQLITE_CORRUPT:
        meaning = "数据库文件已损坏，请用备份恢复数据。";
        break;
    case SQLITE_NOTADB:
        meaning = "数据库文件已损坏，或者不是本系统的数据库文件，或者数据库密钥不对。";
        break;
    case SQLITE_READONLY:
        meaning = "数据库文件是只读的，修改无法保存。";
        break;
    case SQLITE_FULL:
        meaning = "磁盘空间已满，修改无法保存。";
        break;
    case SQLITE_IOERR:
        meaning = "读写数据库文件时出错。";
        break;
    case SQLITE_CANTOPEN:
        meaning = "无法打开数据库文件。";
        break;
    default:
        return engineText;
    }
    return QString::fromUtf8(meaning) + QStringLiteral("（") + engineText + QStringLiteral("）");
}

// Pages of the archive's size that `bytes` fill, the last one perhaps in part.
qint64 pagesOf(qint64 bytes)
{
    return (bytes + Database::kCipherPageSize - 1) / Database::kCipherPageSize;
}

Database::BusyWait &busyWaitRule()
{
    static Database::BusyWait rule;
    return rule;
}

// Connections whose key was proven by a first read; for them "not a
// database" means another program re-keyed or replaced the file since.
// Guarded: a reader on another thread opens and closes connections too.
struct ProvenConnections {
    std::mutex lock;
    QSet<sqlite3 *> connections;

    void insert(sqlite3 *db)
    {
        const std::lock_guard<std::mutex> hold(lock);
        connections.insert(db);
    }
    void remove(sqlite3 *db)
    {
        const std::lock_guard<std::mutex> hold(lock);
        connections.remove(db);
    }
    bool contains(sqlite3 *db)
    {
        const std::lock_guard<std::mutex> hold(lock);
        return connections.contains(db);
    }
};

ProvenConnections &provenConnections()
{
    static ProvenConnections connections;
    return connections;
}

// Why a file could not be made, in the operator's words (the system's own text for the rare rest).
QString whyNotWritten(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有在这个文件夹中写入的权限");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EROFS:
        return QStringLiteral("这个文件夹所在的磁盘是只读的");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

std::function<void()> &archiveReplacedHandler()
{
    static std::function<void()> handler;
    return handler;
}

DbError engineError(sqlite3 *db, int code)
{
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if ((code & 0xff) == SQLITE_NOTADB && db && provenConnections().contains(db)) {
        // The handler speaks to the operator: only the window thread calls it.
        const bool windowThread = !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
        if (archiveReplacedHandler() && windowThread)
            archiveReplacedHandler()();
        return DbError(QString::fromUtf8(kArchiveReplacedMessage) + QStringLiteral("（") + text + QStringLiteral("）"), code);
    }
    return DbError(explainedMessage(code, text), code);
}

} // namespace

// ---------------------------------------------------------------- ResultSet

ResultSet ResultSet::shapeOf(const Statement &statement)
{
    QStringList columns;
    QStringList types;
    for (int c = 0; c < statement.columnCount(); ++c) {
        columns << statement.columnName(c);
        types << statement.declaredType(c);
    }
    return ResultSet(columns, {}, types);
}

RowArena &ResultSet::arena()
{
    if (!m_arena)
        m_arena = std::make_shared<RowArena>();
    return *m_arena;
}

void ResultSet::appendStatementRow(const Statement &statement)
{
    m_rows.push_back(arena().encodeStatementRow(statement.handle(), statement.columnCount()));
}

qint64 ResultSet::bytesUsed() const
{
    return qint64(m_rows.size()) * qint64(sizeof(PackedRow)) + (m_arena ? m_arena->bytesUsed() : 0);
}

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ResultSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return RowBuffer::cellValue(m_rows[size_t(row)], columnCount(), column);
}

QVariant ResultSet::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

QString ResultSet::text(int row, const QString &column) const
{
    const QVariant v = value(row, column);
    return v.isValid() ? v.toString() : QString();
}

qint64 ResultSet::integer(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (row < 0 || row >= rowCount() || c < 0)
        return 0;
    return RowBuffer::cellInteger(m_rows[size_t(row)], columnCount(), c);
}

double ResultSet::real(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (row < 0 || row >= rowCount() || c < 0)
        return 0.0;
    return RowBuffer::cellReal(m_rows[size_t(row)], columnCount(), c);
}

bool ResultSet::yes(int row, const QString &column) const
{
    return integer(row, column) == 1;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Database &db, const QString &sql) : Statement(db.handle(), sql) {}

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        fail();
    if (!m_stmt)
        throw DbError(QStringLiteral("没有要执行的语句"));
    // Whatever follows the statement must be empty or comments; a second
    // statement would otherwise be skipped without a word.
    sqlite3_stmt *next = nullptr;
    const char *end = utf8.constData() + utf8.size();
    if (tail && tail < end) {
        const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &next, nullptr);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DbError(QStringLiteral("一次只能执行一条语句：") + QString::fromUtf8(tail).trimmed());
        }
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::fail() const
{
    throw engineError(m_db, sqlite3_extended_errcode(m_db));
}

void Statement::bindAll(const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params.at(i));
}

void Statement::bind(int index, const QVariant &value)
{
    int rc;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            bindText(index, value.toString().toUtf8());
            return;
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

void Statement::bindText(int index, QByteArrayView utf8)
{
    // An empty text is '' and never NULL: the engine binds NULL for a null pointer.
    const char *text = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text64(m_stmt, index, text, sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail();
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::declaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column)).toUpper();
}

QVariant Statement::column(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                          sqlite3_column_bytes(m_stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------- Database

Database::Database(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path))
{
    OutputFile::registerOpenDatabase(m_path);
}

Database::~Database()
{
    abandonPendingReads();
    provenConnections().remove(m_db);
    OutputFile::unregisterOpenDatabase(m_path);
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::openWith(const QString &path, const QString &key, int flags, int busyTimeoutMs)
{
    sqlite3 *raw = nullptr;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &raw, flags, nullptr);
    std::unique_ptr<Database> db(new Database(raw, path));
    db->m_key = key;
    db->m_busyTimeoutMs = busyTimeoutMs;
    if (rc != SQLITE_OK)
        throw engineError(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    // Another program (a scheduled qinghe-cli job, a compaction) may hold the
    // file for a while; how long to wait is the program's rule.
    sqlite3_busy_handler(raw, &Database::waitOnBusy, db.get());
    const QByteArray keyBytes = key.toUtf8();
    if (sqlite3_key(raw, keyBytes.constData(), int(keyBytes.size())) != SQLITE_OK)
        throw engineError(raw, sqlite3_extended_errcode(raw));
    // 4 KiB pages hold a whole personnel row; the engine's 1 KiB default spreads
    // each row over overflow pages that must all be decrypted.
    db->exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(kCipherPageSize));
    // A wrong key only shows at the first read of the file.
    db->scalar(QStringLiteral("select count(*) from sqlite_master"));
    db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    provenConnections().insert(raw);
    return db;
}

std::unique_ptr<Database> Database::open(const QString &path, const QString &key)
{
    if (!QFileInfo::exists(path))
        throw DbError(explainedMessage(SQLITE_CANTOPEN, QStringLiteral("unable to open database file")),
                      SQLITE_CANTOPEN);
    return openWith(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
}

std::function<std::unique_ptr<Database>()> Database::readerOnAnotherThread(int busyTimeoutMs) const
{
    return [path = m_path, key = m_key, busyTimeoutMs] {
        return openWith(path, key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, busyTimeoutMs);
    };
}

std::unique_ptr<Database> Database::openReadOnly(const QString &path, const QString &key)
{
    if (!QFileInfo::exists(path))
        throw DbError(explainedMessage(SQLITE_CANTOPEN, QStringLiteral("unable to open database file")),
                      SQLITE_CANTOPEN);
    return openWith(path, key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

std::unique_ptr<Database> Database::create(const QString &path, const QString &key)
{
    return openWith(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

void Database::exec(const QString &sql, const QVariantList &params)
{
    reopenIfNeeded();
    settlePendingReads(); // writes, transactions and settings go through here
    Statement st(m_db, sql);
    st.bindAll(params);
    while (st.step()) {
    }
}

void Database::execScript(const QString &sql)
{
    reopenIfNeeded();
    settlePendingReads();
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    char *error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(m_db);
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw DbError(explainedMessage(code, message), code);
    }
    m_columnCache.clear(); // a script may change the schema
}

ResultSet Database::query(const QString &sql, const QVariantList &params)
{
    reopenIfNeeded();
    Statement st(m_db, sql);
    st.bindAll(params);
    ResultSet rows = ResultSet::shapeOf(st);
    while (st.step())
        rows.appendStatementRow(st);
    return rows;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    reopenIfNeeded();
    Statement st(m_db, sql);
    st.bindAll(params);
    if (!st.step())
        return {};
    return st.column(0);
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool Database::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

void Database::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
}

int Database::waitOnBusy(void *self, int calls)
{
    auto *connection = static_cast<Database *>(self);
    if (calls == 0)
        connection->m_busySince.start();
    if (!connection->keepsWaiting(connection->m_busySince.elapsed()))
        return 0;
    sqlite3_sleep(20);
    return 1;
}

void Database::setArchiveReplacedHandler(std::function<void()> handler)
{
    archiveReplacedHandler() = std::move(handler);
}

void Database::setBusyWait(BusyWait rule)
{
    busyWaitRule() = std::move(rule);
}

bool Database::keepsWaiting(qint64 waitedMs) const
{
    if (m_busyTimeoutMs >= 0)
        return waitedMs < m_busyTimeoutMs;
    const BusyWait &rule = busyWaitRule();
    if (!rule)
        return waitedMs < kDefaultBusyTimeoutMs;
    try {
        return rule(waitedMs);
    } catch (...) {
        return false; // nothing may unwind through the engine
    }
}

void Database::noteRowChange(const RowChange &change)
{
    if (inTransaction()) {
        m_pendingChanges.append(change);
        return;
    }
    announce({change}); // a statement outside a transaction is committed as it ends
}

void Database::watchRowChanges(QObject *owner, RowChangeWatcher watcher)
{
    std::erase_if(m_rowWatchers, [owner](const auto &entry) { return !entry.first || entry.first == owner; });
    m_rowWatchers.emplace_back(owner, std::move(watcher));
}

void Database::transactionRolledBack(qsizetype mark)
{
    if (!inTransaction())
        m_pendingChanges.clear(); // the whole transaction, or the engine gave it up
    else if (mark < m_pendingChanges.size())
        m_pendingChanges.resize(mark);
}

void Database::transactionCommitted()
{
    const QList<RowChange> committed = std::exchange(m_pendingChanges, {});
    if (!committed.isEmpty())
        announce(committed);
}

void Database::addPendingRead(PendingRead *read)
{
    if (std::find(m_pendingReads.begin(), m_pendingReads.end(), read) == m_pendingReads.end())
        m_pendingReads.push_back(read);
}

void Database::removePendingRead(PendingRead *read)
{
    std::erase(m_pendingReads, read);
}

void Database::settlePendingReads()
{
    // Each reader removes itself as it finishes; a copy of the list survives that.
    const std::vector<PendingRead *> reads = m_pendingReads;
    for (PendingRead *read : reads) {
        if (std::find(m_pendingReads.begin(), m_pendingReads.end(), read) != m_pendingReads.end())
            read->settle();
    }
}

void Database::abandonPendingReads()
{
    const std::vector<PendingRead *> reads = std::exchange(m_pendingReads, {});
    for (PendingRead *read : reads)
        read->abandon();
}

void Database::announce(const QList<RowChange> &changes)
{
    // A copy: a watcher may open lists, which changes the watchers.
    for (const auto &[owner, watcher] : std::vector(m_rowWatchers)) {
        if (owner)
            watcher(changes);
    }
}

QStringList Database::tableNames()
{
    const ResultSet rs = query(QStringLiteral(
        "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"));
    QStringList names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names << rs.text(r, QStringLiteral("name"));
    return names;
}

bool Database::hasTable(const QString &table)
{
    return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"),
                  {table}).toInt() > 0;
}

QString Database::checkedTable(const QString &table)
{
    const QVariant name = scalar(
        QStringLiteral("select name from sqlite_master where type='table' and name=? collate nocase"), {table});
    if (!name.isValid())
        throw DbError(QStringLiteral("no such table: %1").arg(table));
    return name.toString();
}

QStringList Database::columnNames(const QString &table)
{
    const QString cacheKey = table.toLower();
    if (const auto cached = m_columnCache.constFind(cacheKey); cached != m_columnCache.constEnd())
        return *cached;
    const ResultSet rs = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(checkedTable(table))));
    QStringList names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names << rs.text(r, QStringLiteral("name"));
    m_columnCache.insert(cacheKey, names);
    return names;
}

QString Database::checkedColumn(const QString &table, const QString &column)
{
    for (const QString &name : columnNames(table)) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return name;
    }
    throw DbError(QStringLiteral("table %1 has no column named %2").arg(table, column));
}

qint64 Database::engineSequence(const QString &table)
{
    if (!hasTable(QStringLiteral("sqlite_sequence")))
        return 0;
    return scalar(QStringLiteral("select seq from sqlite_sequence where name=?"), {checkedTable(table)}).toLongLong();
}

qint64 Database::nextId(const QString &table, const QString &idColumn)
{
    // The key column is the row id, so the last stored row holds the largest key.
    const QString sql = QStringLiteral("select max(%1) from %2")
                            .arg(quoteIdentifier(checkedColumn(table, idColumn)),
                                 quoteIdentifier(checkedTable(table)));
    const QVariant last = scalar(sql);
    return last.isNull() ? 1 : last.toLongLong() + 1;
}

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
    reopenIfNeeded();
    settlePendingReads();
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    OutputFile output(target);
    // A copy is as private as the archive (the default key is no secret).
    if (!output.createOwnerOnly())
        throw DbError(QStringLiteral("无法在文件夹“%1”中写入“%2”：%3。请确认这个文件夹存在，并且当前用户可以在其中写入文件。")
                          .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()), QFileInfo(target).fileName(),
                               whyNotWritten(errno)),
                      SQLITE_CANTOPEN);
    if (inTransaction()) {
        // This connection's own open write is not in the file yet: the engine copies the pages it sees.
        auto copy = create(output.partialPath(), m_key); // keyed before the first page is written
        const int rc = copyPages(copy->m_db, m_db, *this, progress);
        if (rc != SQLITE_DONE)
            throw DbError(explainedMessage(rc, QString::fromUtf8(sqlite3_errstr(rc))), rc);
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
        throw DbError(explainedMessage(SQLITE_CANTOPEN, source.errorString()), SQLITE_CANTOPEN);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        throw DbError(explainedMessage(SQLITE_CANTOPEN, copy.errorString()), SQLITE_CANTOPEN);
    const qint64 size = source.size();
    const int pages = int(pagesOf(size));
    const int error = copyFileContent(source.handle(), copy.handle(), size, [&](qint64 done) {
        if (progress)
            progress(int(pagesOf(done)), pages);
    });
    if (error != 0) {
        const int code = error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR;
        throw DbError(explainedMessage(code, QString::fromLocal8Bit(std::strerror(error))), code);
    }
    return size;
}

void Database::checkByteCopy(const QString &copy, qint64 bytes) const
{
    // A copy cut short or written over by something else fails here: its first
    // page must decrypt under this file's key, and the engine must count as
    // many pages as were copied.
    const std::unique_ptr<Database> check = openWith(copy, m_key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, 0);
    if (check->scalar(QStringLiteral("PRAGMA page_count")).toLongLong() != pagesOf(bytes))
        throw DbError(explainedMessage(SQLITE_CORRUPT, QStringLiteral("page count")), SQLITE_CORRUPT);
}

void Database::restoreFrom(Database &source, const std::function<void(int, int)> &progress)
{
    reopenIfNeeded();
    settlePendingReads();
    if (!m_db || !source.m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    const int rc = copyPages(m_db, source.m_db, *this, progress);
    m_columnCache.clear();
    if (rc != SQLITE_DONE)
        throw DbError(explainedMessage(rc, QString::fromUtf8(sqlite3_errstr(rc))), rc);
}

void Database::replaceFileWith(const QString &complete)
{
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
        return DbError(explainedMessage(code, what + QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(error))),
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

void Database::closeForReopen(const QStringList &keys)
{
    abandonPendingReads(); // their statements belong to the handle that closes
    provenConnections().remove(m_db);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_reopenKeys = keys;
}

void Database::rekey(const QString &newKey)
{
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

bool Database::fileOpensWith(const QString &key) const
{
    try {
        // Busy here means this connection still holds the file after a failed
        // commit: no use waiting for it.
        const std::unique_ptr<Database> probe = openWith(m_path, key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, 0);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

void Database::reopenIfNeeded()
{
    if (m_reopenKeys.isEmpty())
        return;
    for (const QString &key : std::as_const(m_reopenKeys)) {
        std::unique_ptr<Database> fresh;
        try {
            fresh = openWith(m_path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        } catch (const DbError &) {
            continue;
        }
        // This object keeps the new handle (the windows hold on to it); the
        // old one closes with `fresh`.
        abandonPendingReads(); // their statements belong to the handle that closes
        std::swap(m_db, fresh->m_db);
        sqlite3_busy_handler(m_db, &Database::waitOnBusy, this);
        if (fresh->m_db)
            sqlite3_busy_handler(fresh->m_db, nullptr, nullptr);
        m_key = key;
        m_columnCache.clear();
        m_reopenKeys.clear();
        return;
    }
    throw DbError(explainedMessage(SQLITE_IOERR, QStringLiteral("the database could not be opened again")), SQLITE_IOERR);
}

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
            const DbError error = engineError(db, rc);
            sqlite3_blob_close(m_blob); // the engine may hand back a handle even on failure
            m_blob = nullptr;
            throw error;
        }
    }
    ~BlobHandle() { sqlite3_blob_close(m_blob); }
    BlobHandle(const BlobHandle &) = delete;
    BlobHandle &operator=(const BlobHandle &) = delete;
    sqlite3_blob *get() const { return m_blob; }

private:
    sqlite3_blob *m_blob = nullptr;
};

} // namespace

void Database::writeBlob(const QString &table, const QString &column, qint64 rowId, QIODevice &source, qint64 size,
                         const std::function<void(qint64)> &progress)
{
    reopenIfNeeded();
    const QString checkedName = checkedTable(table);
    BlobHandle blob(m_db, checkedName, checkedColumn(checkedName, column), rowId, true);
    if (sqlite3_blob_bytes(blob.get()) != size)
        throw DbError(QStringLiteral("附件的大小与预留的空间不符。"));
    QByteArray chunk(int(qMin<qint64>(kBlobChunkBytes, qMax<qint64>(size, 1))), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 want = qMin<qint64>(chunk.size(), size - done);
        const qint64 read = source.read(chunk.data(), want);
        if (read != want)
            throw DbError(explainedMessage(SQLITE_IOERR, source.errorString().isEmpty() ? QStringLiteral("文件比预期的短")
                                                                                        : source.errorString()),
                          SQLITE_IOERR);
        const int rc = sqlite3_blob_write(blob.get(), chunk.constData(), int(read), int(done));
        if (rc != SQLITE_OK)
            throw engineError(m_db, rc);
        done += read;
        if (progress)
            progress(done);
    }
}

qint64 Database::readBlob(const QString &table, const QString &column, qint64 rowId, QIODevice &sink)
{
    reopenIfNeeded();
    const QString checkedName = checkedTable(table);
    BlobHandle blob(m_db, checkedName, checkedColumn(checkedName, column), rowId, false);
    const qint64 size = sqlite3_blob_bytes(blob.get());
    QByteArray chunk(int(qMin<qint64>(kBlobChunkBytes, qMax<qint64>(size, 1))), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const int want = int(qMin<qint64>(chunk.size(), size - done));
        const int rc = sqlite3_blob_read(blob.get(), chunk.data(), want, int(done));
        if (rc != SQLITE_OK)
            throw engineError(m_db, rc);
        errno = 0;
        if (sink.write(chunk.constData(), want) != want) {
            const int code = errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR;
            throw DbError(explainedMessage(code, sink.errorString()), code);
        }
        done += want;
    }
    return done;
}

QString Database::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace qh
