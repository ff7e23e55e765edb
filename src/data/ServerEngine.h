#pragma once

// The connection to an archive on a PostgreSQL server, through libpq: what
// Database and Statement do on a server archive. Only src/data includes this.

#include "DbError.h"
#include "RowBuffer.h"
#include "ServerLocks.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qh::server {

class Statement;

// A value bound to a statement's $n, as libpq takes it.
struct BoundValue {
    QByteArray value;
    bool null = true;
    bool bytes = false;
};

// The server refused the user and password (not: could not be reached).
class RefusedLogin : public DbError {
public:
    using DbError::DbError;
};

// The operator's words for what the server or libpq said, with its own text after them.
DbError serverError(pg_conn *connection, pg_result *result);

// Who holds the archive's write lock while this program waits for it ("" when
// it does not wait), for the window that shows the wait.
QString busyHolder();
void setBusyHolder(const QString &holder);

// How long the server itself waits for the write lock before this program's
// busy rule takes over the wait.
inline constexpr int kServerLockWaitMs = 150;
// How a program names itself to the server: this, then its machine's name.
inline constexpr const char kApplicationPrefix[] = "qinghe@";

class Connection {
public:
    // Connects with a libpq connection string or URI, as `user` with
    // `password` when given (they take the place of the URI's own); DbError
    // in Chinese when it cannot.
    // A program's connection holds the archive-in-use lock shared; a helper
    // connection of the program (`helper`) does not. DbError when a
    // whole-archive command holds the archive alone.
    static std::unique_ptr<Connection> connect(const QString &uri, const QString &user = {},
                                               const QString &password = {}, bool helper = false);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    pg_conn *handle() const { return m_conn; }
    // The server process of this connection (a notification names its sender's).
    int backendPid() const;
    // The connection to the server is gone (a restart, the network, a killed process).
    bool lost() const;
    // The id of the write transaction now open, known once the first statement
    // after its begin was answered ("" before); see Database::commitFate.
    const QByteArray &writeTransactionId() const { return m_writeXact; }
    // Rows the last completed statement wrote.
    int changes() const { return m_changes; }
    bool inTransaction() const;
    // Statements without parameters, one after the other (the schema's scripts).
    void execScript(const QString &script);
    // Where the archive is, for messages: the server and database, never a password.
    QString displayName() const;
    QString user() const;

    // Rows into `table` through COPY (a stream, not a statement a row):
    // `nextRow` fills the values of one row in `columns`' order and returns
    // false after the last. Returns the rows sent.
    qint64 copyIn(const QString &table, const QStringList &columns, const std::function<bool(QVariantList &)> &nextRow);

    // The SCRAM verifier of `password` for `role`, as libpq makes it for this server.
    QString passwordVerifier(const QString &role, const QString &password);

    // A program connected to the same archive, as the server lists it.
    struct Holder {
        QString role;    // the login role (the operator's name)
        QString machine; // as its program named itself
        QString since;   // connected since, "yyyy-MM-dd HH:mm"
        qint64 writingFor = -1; // seconds since its write began (-1: it is not writing)
        QString describe() const;
    };
    // The connections holding the advisory `lock` (without this one, when asked).
    QList<Holder> holdersOf(qint64 lock, bool exceptThisConnection);
    // The archive-in-use lock alone (false: another program is connected),
    // and back to shared.
    bool tryAloneInArchive();
    void leaveAloneInArchive();
    // The write lock, queued with the transaction's begin: its answer is
    // awaited under the busy rule (which may give up and cancel the wait).
    void queueWriteLock();
    void setBusyRule(std::function<bool(qint64 waitedMs)> rule) { m_busyRule = std::move(rule); }

    // A statement is about to be sent: the one still streaming its rows keeps
    // the rest for itself first (libpq drops them otherwise, without a word).
    void beforeSending(Statement *next);
    void finished(Statement *statement, int changes);

    // Statements sent without waiting for their answers (Statement::queue)
    // travel in a pipeline: the next statement that waits goes with them, in
    // the same round trip, and the first failure among them is thrown there.
    bool hasQueued() const { return m_pipeline; }
    void enterPipeline();
    // An answer to read before the next waiting statement's: a queued
    // statement's (`sql` with `values`, sent again should the write lock
    // have to be waited for), or the preparation of the one `preparedKey` names.
    void expectAnswer(const QByteArray &sql, const std::vector<BoundValue> &values);
    void expectPreparation(const QByteArray &preparedKey);
    // The statement just sent follows queued ones: their answers are read (a
    // failure among them is thrown, the statement then did not run). True when
    // the statement must be sent again: the write lock was waited for and what
    // was queued before it was sent again.
    [[nodiscard]] bool sentAfterQueued(bool singleRows);
    // Reads the answers of everything queued now (before a script, a copy,
    // a description), throwing the first failure.
    void settleQueued();

    // A statement the connection runs again and again is prepared on the
    // server once (no parsing and planning each time): the name to run it
    // by, empty to send it as it stands. `types`: the parameters' (0: text).
    QByteArray preparedFor(const QByteArray &sql, const std::vector<unsigned int> &types);
    // The tables changed shape: what was prepared is let go.
    void forgetPrepared();

    // A statement in the server's words (sql::serverStatement) and its highest
    // $n, worked out once per text.
    struct Translated {
        QByteArray sql;
        int marks = 0;
    };
    const Translated &translated(const QString &statement);

private:
    explicit Connection(pg_conn *conn) : m_conn(conn) {}
    std::optional<DbError> readQueuedAnswers();
    void endPipeline();
    // Runs a statement with its values bound, waiting for it; true when its
    // one cell is true. DbError when it fails.
    bool runNow(const char *sql, std::initializer_list<QByteArray> values = {});
    // The write lock was not free within the server's short wait: the
    // transaction begins again, waits for the lock under the busy rule, and
    // what was queued after the lock is queued again.
    void waitForWriteLockAndResend();

    pg_conn *m_conn;
    Statement *m_streaming = nullptr;
    int m_changes = 0;
    bool m_pipeline = false;    // queued statements are on their way
    QByteArray m_application;   // the name the program gave itself on connecting
    struct Answer {
        enum Kind { Statement, Preparation, LockSetting, WriteLock, TransactionId } kind = Statement;
        QByteArray preparedKey;          // a preparation's statement and parameter kinds
        QByteArray sql;                  // a statement's text and values, to be sent again
        std::vector<BoundValue> values;
    };
    std::deque<Answer> m_answers; // of them, those whose answers are still unread
    QHash<QByteArray, QByteArray> m_prepared; // statement and parameter kinds -> prepared name
    QHash<QByteArray, int> m_sightings;       // statements seen, not (yet) prepared
    qint64 m_preparedSerial = 0;
    QHash<QString, Translated> m_translations;
    std::function<bool(qint64)> m_busyRule;
    bool m_writeLockBusy = false;   // the queued write lock was not free: see waitForWriteLockAndResend
    QByteArray m_writeXact;         // see writeTransactionId
    std::vector<Answer> m_resend;   // what was queued after it
    bool m_syncPending = false; // a waiting statement closed the pipeline; its end follows its answers
};

// The notifications other programs' commits send on a channel, heard on a
// connection of their own while the event loop runs: `heard` gets each
// payload with the sending connection's process number (a program skips its own).
class Notifications : public QObject {
public:
    Notifications(std::unique_ptr<Connection> connection, const QString &channel,
                  std::function<void(int senderPid, const QByteArray &payload)> heard);
    ~Notifications() override;

private:
    void readSocket();
    std::unique_ptr<Connection> m_connection;
    std::function<void(int, const QByteArray &)> m_heard;
    QSocketNotifier *m_notifier = nullptr;
};

// One statement with bound parameters, its rows streamed one at a time
// (single-row mode): a list of 100,000 rows never sits in memory twice.
class Statement {
public:
    Statement(Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bindNull(int index);
    void bindText(int index, QByteArrayView utf8);
    void bindBytes(int index, const QByteArray &bytes);
    bool step();
    // Sends a statement that returns no rows without waiting for its answer
    // (see Connection::hasQueued); the values stay bound for a reset.
    void queue();
    void reset();
    int columnCount();
    QString columnName(int column);
    // The column's type in the file's words ("INTEGER", "REAL", "TEXT", "BLOB").
    QString declaredType(int column);
    QVariant column(int column) const;
    bool isNull(int column) const { return cellType(column) == RowBuffer::Null; }
    RowBuffer::CellType cellType(int column) const;
    QByteArrayView textBytes(int column) const;
    qint64 integer(int column) const;
    PackedRow packRow(RowArena &arena) const;

    // Reads the rows still to come into memory (another statement is about to run).
    void keepTheRest();

private:
    bool sendQuery();
    void send();
    void describe();
    // The next result from the server: a row, or the end (false).
    bool fetch();
    void drop();
    static RowBuffer::CellType typeOfColumn(unsigned int type);

    Connection &m_connection;
    QByteArray m_sql;
    int m_marks = 0; // the highest $n of the statement
    std::vector<BoundValue> m_parameters;
    bool m_sent = false;
    bool m_done = false;
    bool m_peeked = false;             // m_row holds a row step() has not handed out yet
    pg_result *m_row = nullptr;        // the current row (a single-tuple result)
    pg_result *m_shape = nullptr;      // a result that says the columns
    std::deque<pg_result *> m_kept;    // rows read ahead for another statement's sake
    QString m_keptFailure;             // what the server said after the rows kept, told when they run out
    mutable std::vector<QByteArray> m_unescaped; // bytea cells of the current row
    mutable std::vector<RowBuffer::CellType> m_types; // of the columns, when not NULL
    mutable std::vector<PackedCell> m_packing;     // packRow's cells, kept for the next row
};

} // namespace qh::server
