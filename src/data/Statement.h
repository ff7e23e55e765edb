#pragma once

#include "DbError.h"
#include "RowBuffer.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace qh::server {
class Statement;
}

namespace qh {

class Database;
class Statement;

// Rows of one statement, stored compactly. Column look-up by name ignores case,
// as the database does.
class ResultSet {
public:
    // A list of a million rows grows without ever moving them all to a new
    // block (and holding both meanwhile), as a vector would. Each row lives
    // in the set's arena.
    using Rows = std::deque<PackedRow>;

    ResultSet() = default;
    ResultSet(QStringList columns, Rows rows, QStringList declaredTypes = {})
        : m_columns(std::move(columns)), m_rows(std::move(rows)), m_declaredTypes(std::move(declaredTypes)) {}
    // No rows yet, the columns and declared types of the prepared statement.
    static ResultSet shapeOf(const Statement &statement);

    const QStringList &columns() const { return m_columns; }
    // The column's type as the table declares it ("TEXT", "INTEGER", ...), empty for expressions.
    QString declaredType(int column) const { return m_declaredTypes.value(column); }
    const QStringList &declaredTypes() const { return m_declaredTypes; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int columnIndex(const QString &name) const;

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;
    // Empty text, 0 and no for a missing row or column, as the windows expect.
    QString text(int row, const QString &column) const;
    qint64 integer(int row, const QString &column) const;
    double real(int row, const QString &column) const;
    bool yes(int row, const QString &column) const;
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }

    Rows &rawRows() { return m_rows; }
    const Rows &rawRows() const { return m_rows; }
    // One packed row (see RowBuffer), for readers that stream many cells.
    PackedRow rawRow(int row) const { return m_rows[size_t(row)]; }

    // The arena this set's rows are packed into (RowArena), made with the
    // first row: kept alive with the set and every copy of it.
    RowArena &arena();
    // Adds the statement's current row, packed into the set's arena.
    void appendStatementRow(const Statement &statement);
    // Memory the rows take (their addresses and their bytes), for measurements.
    qint64 bytesUsed() const;

private:
    QStringList m_columns;
    Rows m_rows;
    QStringList m_declaredTypes;
    std::shared_ptr<RowArena> m_arena;
};

// A prepared statement with bound parameters.
class Statement {
public:
    // Prepared on the connection; nothing outside the connection sees the engine's handle.
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bindAll(const QVariantList &params);
    void bind(int index, const QVariant &value); // index from 1
    // Text already in UTF-8, bound as text (never as bytes).
    void bindText(int index, QByteArrayView utf8);
    bool step();                                 // true while a row is available
    // Runs a statement that returns no rows, not waiting for a server's
    // answer (see Database::execQueued); on the file it is a step.
    void queue();
    void reset();
    int columnCount() const;
    QString columnName(int column) const;
    QString declaredType(int column) const;
    QVariant column(int column) const;
    bool isNull(int column) const;
    // What the current row's cell holds (a number, a text, ...), without reading it.
    RowBuffer::CellType cellType(int column) const;
    // The current row's cell as stored, without a copy: text as its UTF-8
    // bytes (empty for NULL), valid until the next step. For readers that go
    // through hundreds of thousands of rows (the history's check).
    QByteArrayView textBytes(int column) const;
    qint64 integer(int column) const;
    // The current row packed into `arena` (see RowBuffer).
    PackedRow packRow(RowArena &arena) const;

private:
    friend class Database;
    Statement(sqlite3 *db, const QString &sql);
    void prepare(const QString &sql);
    [[noreturn]] void fail() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<server::Statement> m_server; // set on a server archive
};

// A read left open between turns of the event loop (a long list filling a
// slice at a time). Its connection finishes it before anything writes, so the
// rows never mix states of the file, and drops it before the handle closes.
class PendingRead {
public:
    virtual ~PendingRead() = default;
    // Reads the rest now. Must not throw (a failure is the reader's to report).
    virtual void settle() = 0;
    // The connection goes away: stop at once, finalizing the statement.
    virtual void abandon() = 0;
};

} // namespace qh
