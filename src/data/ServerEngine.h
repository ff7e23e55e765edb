#pragma once

// The connection to an archive on a PostgreSQL server, through libpq: what
// Database and Statement do on a server archive. Only src/data includes this.

#include "DbError.h"
#include "RowBuffer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qh::server {

class Statement;

// The server refused the user and password (not: could not be reached).
class RefusedLogin : public DbError {
public:
    using DbError::DbError;
};

// The operator's words for what the server or libpq said, with its own text after them.
DbError serverError(pg_conn *connection, pg_result *result);

class Connection {
public:
    // Connects with a libpq connection string or URI, as `user` with
    // `password` when given (they take the place of the URI's own); DbError
    // in Chinese when it cannot.
    static std::unique_ptr<Connection> connect(const QString &uri, const QString &user = {},
                                               const QString &password = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    pg_conn *handle() const { return m_conn; }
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

    // A statement is about to be sent: the one still streaming its rows keeps
    // the rest for itself first (libpq drops them otherwise, without a word).
    void beforeSending(Statement *next);
    void finished(Statement *statement, int changes);

    // Statements sent without waiting for their answers (Statement::queue)
    // travel in a pipeline: the next statement that waits goes with them, in
    // the same round trip, and the first failure among them is thrown there.
    bool hasQueued() const { return m_pipeline; }
    void enterPipeline();
    // An answer to read before the next waiting statement's: a statement's,
    // or the preparation of the one `preparedKey` names.
    void expectAnswer(const QByteArray &preparedKey = {});
    // The statement just sent follows queued ones: their answers are read
    // (a failure among them is thrown, the statement then did not run).
    void sentAfterQueued(bool singleRows);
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

    pg_conn *m_conn;
    Statement *m_streaming = nullptr;
    int m_changes = 0;
    bool m_pipeline = false;    // queued statements are on their way
    std::deque<QByteArray> m_answers; // of them, those whose answers are still unread
    QHash<QByteArray, QByteArray> m_prepared; // statement and parameter kinds -> prepared name
    QHash<QByteArray, int> m_sightings;       // statements seen, not (yet) prepared
    qint64 m_preparedSerial = 0;
    QHash<QString, Translated> m_translations;
    bool m_syncPending = false; // a waiting statement closed the pipeline; its end follows its answers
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
    struct Parameter {
        QByteArray value;
        bool null = true;
        bool bytes = false;
    };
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
    std::vector<Parameter> m_parameters;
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
