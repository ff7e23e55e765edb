#pragma once

// The connection to an archive on a PostgreSQL server, through libpq: what
// Database and Statement do on a server archive. Only src/data includes this.

#include "DbError.h"
#include "RowBuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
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

private:
    explicit Connection(pg_conn *conn) : m_conn(conn) {}
    pg_conn *m_conn;
    Statement *m_streaming = nullptr;
    int m_changes = 0;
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
    void reset();
    int columnCount();
    QString columnName(int column);
    // The column's type in the file's words ("INTEGER", "REAL", "TEXT", "BLOB").
    QString declaredType(int column);
    QVariant column(int column) const;
    bool isNull(int column) const { return cellType(column) == RowBuffer::Null; }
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
    void send();
    void describe();
    // The next result from the server: a row, or the end (false).
    bool fetch();
    void drop();
    RowBuffer::CellType cellType(int column) const;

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
};

} // namespace qh::server
