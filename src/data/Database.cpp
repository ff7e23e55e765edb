#include "Database.h"

#include <QTimer>

#include "OutputFile.h"
#include "SqlDialect.h"
#include "ServerEngine.h"
#include "SqliteEngine.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace qh {

namespace {

std::function<void()> &reconnectedNotice()
{
    static std::function<void()> notice;
    return notice;
}

Database::BusyWait &busyWaitRule()
{
    static Database::BusyWait rule;
    return rule;
}

} // namespace

// ---------------------------------------------------------------- Database

Database::Database(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path))
{
    OutputFile::registerOpenDatabase(m_path);
}

Database::Database(std::unique_ptr<server::Connection> connection, QString uri, QString user, QString password)
    : m_db(nullptr), m_path(connection->displayName()), m_server(std::move(connection)), m_serverUri(std::move(uri)),
      m_serverUser(std::move(user)), m_serverPassword(std::move(password))
{
    m_server->setBusyRule([this](qint64 waitedMs) { return keepsWaiting(waitedMs); });
}

Database::~Database()
{
    abandonPendingReads();
    if (m_server) {
        m_server.reset();
        return;
    }
    engine::forgetProven(m_db);
    OutputFile::unregisterOpenDatabase(m_path);
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::openServer(const QString &uri, const QString &user, const QString &password)
{
    return std::unique_ptr<Database>(new Database(server::Connection::connect(uri, user, password), uri, user, password));
}

bool Database::serverAccepts(const QString &user, const QString &password) const
{
    if (!m_server)
        return false;
    try {
        server::Connection::connect(m_serverUri, user, password);
        return true;
    } catch (const server::RefusedLogin &) {
        return false;
    }
}

std::unique_ptr<Database> Database::openServerAs(const QString &user, const QString &password) const
{
    return openServer(m_serverUri, user, password);
}

qint64 Database::copyIntoServerTable(const QString &table, const QStringList &columns,
                                     const std::function<bool(QVariantList &)> &nextRow)
{
    requireServer();
    settlePendingReads();
    return m_server->copyIn(checkedTable(table), columns, nextRow);
}

void Database::requireServer() const
{
    if (!m_server)
        throw DbError(QStringLiteral("只有数据库服务器上的档案才能这样写入"));
}

QString Database::serverUser() const
{
    return m_server ? m_server->user() : QString();
}

void Database::requireFile(const char *operation) const
{
    if (m_server)
        throw DbError(QStringLiteral("档案在数据库服务器上，“%1”只对档案文件进行。").arg(QString::fromUtf8(operation)));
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
        throw engine::engineError(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    // Another program (a scheduled qinghe-cli job, a compaction) may hold the
    // file for a while; how long to wait is the program's rule.
    sqlite3_busy_handler(raw, &Database::waitOnBusy, db.get());
    const QByteArray keyBytes = key.toUtf8();
    if (sqlite3_key(raw, keyBytes.constData(), int(keyBytes.size())) != SQLITE_OK)
        throw engine::engineError(raw, sqlite3_extended_errcode(raw));
    // 4 KiB pages hold a whole personnel row; the engine's 1 KiB default spreads
    // each row over overflow pages that must all be decrypted.
    db->exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(kCipherPageSize));
    // A wrong key only shows at the first read of the file.
    db->scalar(QStringLiteral("select count(*) from sqlite_master"));
    db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    engine::markProven(raw);
    return db;
}

std::unique_ptr<Database> Database::open(const QString &path, const QString &key)
{
    if (!QFileInfo::exists(path))
        throw DbError(engine::explainedMessage(SQLITE_CANTOPEN, QStringLiteral("unable to open database file")),
                      SQLITE_CANTOPEN);
    return openWith(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
}

std::function<std::unique_ptr<Database>()> Database::readerOnAnotherThread(int busyTimeoutMs) const
{
    if (m_server)
        return [uri = m_serverUri, user = m_serverUser, password = m_serverPassword] {
            return openServer(uri, user, password);
        };
    return [path = m_path, key = m_key, busyTimeoutMs] {
        return openWith(path, key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, busyTimeoutMs);
    };
}

std::unique_ptr<Database> Database::openReadOnly(const QString &path, const QString &key)
{
    if (!QFileInfo::exists(path))
        throw DbError(engine::explainedMessage(SQLITE_CANTOPEN, QStringLiteral("unable to open database file")),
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
    static const QRegularExpression definition(QStringLiteral("^\\s*(create|alter|drop)\\s"), QRegularExpression::CaseInsensitiveOption);
    const bool defines = definition.match(sql).hasMatch();
    if (defines) {
        m_tableCache.clear();
        m_columnCache.clear();
    }
    Statement st(*this, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    if (defines && m_server)
        m_server->forgetPrepared();
}

namespace {
bool beginsTransaction(const QString &sql)
{
    return sql.trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive);
}
} // namespace

void Database::beginWrite()
{
    if (!m_server) {
        exec(sql::beginWrite());
        return;
    }
    // The server's write lock travels with the begin: one writer at a time,
    // as on a file, so new keys and the history's chain are taken in turn.
    reconnectServerIfLost();
    settlePendingReads();
    execQueued(QStringLiteral("BEGIN"));
    m_server->queueWriteLock();
    ++m_writeTransactions;
}

void Database::writeTransactionEnded()
{
    if (m_writeTransactions > 0)
        --m_writeTransactions;
}

bool Database::serverConnectionLost() const
{
    return m_server && m_server->lost();
}

void Database::reconnectServerIfLost()
{
    if (!m_server || !m_server->lost() || m_writeTransactions > 0)
        return;
    // The reads left open belonged to the lost connection; the lists read again when asked.
    abandonPendingReads();
    std::unique_ptr<server::Connection> fresh = server::Connection::connect(m_serverUri, m_serverUser, m_serverPassword);
    fresh->setBusyRule([this](qint64 waitedMs) { return keepsWaiting(waitedMs); });
    m_server = std::move(fresh);
    // Other programs' commits are heard on a connection of its own, lost too.
    m_othersCommits.reset();
    m_heardOthersTried = false;
    if (m_rowWatchers.empty())
        return;
    hearOthersCommits();
    // What colleagues committed meanwhile was not heard: every list reads
    // again, from the event loop (not inside the statement that reconnected).
    if (m_othersCommits) {
        QTimer::singleShot(0, m_othersCommits.get(), [this] {
            QList<RowChange> everything;
            for (const QString &table : tableNames())
                everything.append({table, QString(), QVariant(), RowChange::TableChanged});
            announce(everything);
            if (reconnectedNotice())
                reconnectedNotice()();
        });
    }
}

Database::CommitFate Database::commitFateAfterLostConnection()
{
    const QByteArray transaction = m_server ? m_server->writeTransactionId() : QByteArray();
    m_writeTransactions = 0;
    if (transaction.isEmpty())
        return CommitFate::Unknown;
    try {
        reconnectServerIfLost();
        // The old server process may still be finishing the commit: asked again for a moment.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const QString status = scalar(QStringLiteral("select pg_xact_status(?::xid8)"), {QString::fromLatin1(transaction)}).toString();
            if (status == QLatin1String("committed"))
                return CommitFate::Committed;
            if (status == QLatin1String("aborted"))
                return CommitFate::NotCommitted;
            ::usleep(100 * 1000);
        }
    } catch (const DbError &) {
        // The server cannot be reached yet: nobody can say.
    }
    return CommitFate::Unknown;
}

QString Database::serverPasswordVerifier(const QString &role, const QString &password)
{
    requireServer();
    return m_server->passwordVerifier(role, password);
}

QStringList Database::otherProgramsOnServer()
{
    requireServer();
    QStringList others;
    for (const server::Connection::Holder &holder : m_server->holdersOf(server::kInUseLock, true))
        others << holder.describe();
    return others;
}

void Database::useServerAlone()
{
    requireServer();
    // A program that has just closed its connection lets its lock go a moment
    // later, when its server process has ended: it is given that moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (m_server->tryAloneInArchive())
            return;
        ::usleep(50 * 1000);
    }
    const QStringList others = otherProgramsOnServer();
    throw DbError(QStringLiteral("还有其他程序在使用服务器上的档案：%1。请他们退出后再做。")
                      .arg(others.isEmpty() ? QStringLiteral("一个正在退出的程序") : others.join(QStringLiteral("、"))));
}

void Database::shareServer()
{
    if (m_server)
        m_server->leaveAloneInArchive();
}

QString Database::serverBusyHolder()
{
    return server::busyHolder();
}

void Database::execQueued(const QString &sql, const QVariantList &params)
{
    if (!m_server || (!inTransaction() && !beginsTransaction(sql))) {
        // Outside a transaction an answer not awaited would also be a commit not awaited.
        exec(sql, params);
        return;
    }
    settlePendingReads();
    Statement st(*this, sql);
    st.bindAll(params);
    st.queue();
}

void Database::execScript(const QString &sql)
{
    reopenIfNeeded();
    settlePendingReads();
    if (m_server) {
        m_server->execScript(sql::serverStatement(sql));
        m_columnCache.clear();
        m_tableCache.clear();
        return;
    }
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    char *error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(m_db);
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw DbError(engine::explainedMessage(code, message), code);
    }
    m_columnCache.clear(); // a script may change the schema
    m_tableCache.clear();
}

template<typename Read>
auto Database::readAgainIfConnectionLost(Read read)
{
    try {
        return read();
    } catch (const DbError &) {
        // A read outside any transaction that found the server connection
        // gone is read again on a new one; inside a transaction it may not be.
        if (!serverConnectionLost() || m_writeTransactions > 0)
            throw;
        return read();
    }
}

ResultSet Database::query(const QString &sql, const QVariantList &params)
{
    return readAgainIfConnectionLost([&] {
        reopenIfNeeded();
        Statement st(*this, sql);
        st.bindAll(params);
        ResultSet rows = ResultSet::shapeOf(st);
        while (st.step())
            rows.appendStatementRow(st);
        return rows;
    });
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    return readAgainIfConnectionLost([&] {
        reopenIfNeeded();
        Statement st(*this, sql);
        st.bindAll(params);
        return st.step() ? st.column(0) : QVariant();
    });
}

int Database::changes() const
{
    if (m_server)
        return m_server->changes();
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

QVariant Database::insertReturningKey(const QString &sql, const QVariantList &params, const QString &table,
                                      const QString &keyColumn)
{
    if (m_server)
        return scalar(sql + QStringLiteral(" returning ") + quoteIdentifier(checkedColumn(table, keyColumn)), params);
    exec(sql, params);
    // The engine names the new row by its row id, which the key column is or stands beside.
    return scalar(QStringLiteral("select %1 from %2 where rowid=?")
                      .arg(quoteIdentifier(checkedColumn(table, keyColumn)), quoteIdentifier(checkedTable(table))),
                  {lastInsertRowId()});
}

bool Database::inTransaction() const
{
    if (m_server)
        return m_server->inTransaction();
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool Database::isReadOnly() const
{
    // What a server refuses, it says when asked to write.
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

namespace {
std::function<void(const QString &)> &observerSlot()
{
    static std::function<void(const QString &)> observer;
    return observer;
}
} // namespace

void Database::setStatementObserver(std::function<void(const QString &sql)> observer)
{
    observerSlot() = std::move(observer);
}

const std::function<void(const QString &)> &Database::statementObserver()
{
    return observerSlot();
}

void Database::setArchiveReplacedHandler(std::function<void()> handler)
{
    engine::archiveReplacedHandler() = std::move(handler);
}

void Database::setReconnectedNotice(std::function<void()> notice)
{
    reconnectedNotice() = std::move(notice);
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
    if (m_server && !m_heardOthersTried)
        hearOthersCommits();
}

namespace {

const QString kRowsChannel = QStringLiteral("qinghe_rows");
// A notification carries at most 8000 bytes: a larger batch is told table by table.
constexpr qsizetype kNotificationBytes = 7000;

QByteArray rowChangesPayload(const QList<RowChange> &changes)
{
    QJsonArray rows;
    for (const RowChange &change : changes) {
        const bool number = change.key.typeId() == QMetaType::LongLong || change.key.typeId() == QMetaType::Int;
        rows.append(QJsonArray{int(change.kind), change.table, change.keyColumn,
                               number ? QJsonValue(double(change.key.toLongLong())) : QJsonValue(change.key.toString())});
    }
    QByteArray payload = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    if (payload.size() <= kNotificationBytes)
        return payload;
    QStringList tables;
    QJsonArray whole;
    for (const RowChange &change : changes) {
        if (!tables.contains(change.table, Qt::CaseInsensitive)) {
            tables << change.table;
            whole.append(QJsonArray{int(RowChange::TableChanged), change.table, QString(), QJsonValue()});
        }
    }
    return QJsonDocument(whole).toJson(QJsonDocument::Compact);
}

QList<RowChange> rowChangesOf(const QByteArray &payload)
{
    QList<RowChange> changes;
    for (const QJsonValue &row : QJsonDocument::fromJson(payload).array()) {
        const QJsonArray cells = row.toArray();
        if (cells.size() != 4)
            continue;
        RowChange change;
        change.kind = RowChange::Kind(cells[0].toInt());
        change.table = cells[1].toString();
        change.keyColumn = cells[2].toString();
        change.key = cells[3].isDouble() ? QVariant(qint64(cells[3].toDouble())) : QVariant(cells[3].toString());
        changes << change;
    }
    return changes;
}

} // namespace

void Database::hearOthersCommits()
{
    m_heardOthersTried = true;
    try {
        m_othersCommits = std::make_unique<server::Notifications>(
            server::Connection::connect(m_serverUri, m_serverUser, m_serverPassword, true), kRowsChannel,
            [this](int sender, const QByteArray &payload) {
                if (sender == m_server->backendPid())
                    return; // this program's own commit, told as it committed
                const QList<RowChange> changes = rowChangesOf(payload);
                if (!changes.isEmpty())
                    announce(changes);
            });
    } catch (const DbError &) {
        // The lists then follow this program's own writes only.
    }
}

void Database::transactionCommitting()
{
    // The transaction's id is known before its commit is sent (a transaction
    // of queued writes alone has not been answered yet).
    if (m_server && m_server->writeTransactionId().isEmpty())
        m_server->settleQueued();
    if (m_server && !m_pendingChanges.isEmpty())
        execQueued(QStringLiteral("select pg_notify(?, ?)"), {kRowsChannel, QString::fromUtf8(rowChangesPayload(m_pendingChanges))});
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
    const ResultSet rs = query(m_server ? sql::serverTableNames() : sql::tableNames());
    QStringList names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names << rs.text(r, QStringLiteral("name"));
    return names;
}

QString Database::spelledTable(const QString &table)
{
    // Kept once found: every write names its table, and on a server each look-up is a round trip.
    const QString key = table.toLower();
    if (const auto found = m_tableCache.constFind(key); found != m_tableCache.constEnd())
        return *found;
    const QVariant name = scalar(m_server ? sql::serverTableNamed() : sql::tableNamed(), {table});
    if (!name.isValid())
        return {};
    m_tableCache.insert(key, name.toString());
    return name.toString();
}

bool Database::hasTable(const QString &table)
{
    return !spelledTable(table).isEmpty();
}

QString Database::checkedTable(const QString &table)
{
    const QString name = spelledTable(table);
    if (name.isEmpty())
        throw DbError(QStringLiteral("no such table: %1").arg(table));
    return name;
}

QStringList Database::columnNames(const QString &table)
{
    const QString cacheKey = table.toLower();
    if (const auto cached = m_columnCache.constFind(cacheKey); cached != m_columnCache.constEnd())
        return *cached;
    const ResultSet rs = (m_server ? query(sql::serverColumnsOf(), {checkedTable(table)})
                                        : query(sql::columnsOf(quoteIdentifier(checkedTable(table)))));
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
    if (m_server)
        return 0; // a server archive starts with its history's head in its row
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

void Database::closeForReopen(const QStringList &keys)
{
    abandonPendingReads(); // their statements belong to the handle that closes
    engine::forgetProven(m_db);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_reopenKeys = keys;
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
    reconnectServerIfLost();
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
        m_tableCache.clear();
        m_reopenKeys.clear();
        return;
    }
    throw DbError(engine::explainedMessage(SQLITE_IOERR, QStringLiteral("the database could not be opened again")), SQLITE_IOERR);
}

QString Database::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace qh
