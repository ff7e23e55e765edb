/*
 * Runs one SQL statement on either the SQLite file or a server connection, and keeps result rows
 * in packed form. The constructor chooses the engine: with m_server set, calls are forwarded to
 * it, otherwise they work on m_stmt. A statement is prepared, bound and stepped; after each step
 * that returns true, the current row's cells can be read or packed into a ResultSet's arena.
 * ResultSet decodes single cells from those packed rows when asked. Failures of the file engine
 * leave through fail() as a DbError.
 */
#include "Database.h"

#include "ServerEngine.h"
#include "SqliteEngine.h"

namespace qh {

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
    // A copy of the set taken before its first row has no arena yet and makes its own; one taken
    // later shares this one.
    if (!m_arena)
        m_arena = std::make_shared<RowArena>();
    return *m_arena;
}

void ResultSet::appendStatementRow(const Statement &statement)
{
    m_rows.push_back(statement.packRow(arena()));
}

qint64 ResultSet::bytesUsed() const
{
    // Leaves out the deque's own block overhead and the column names and types.
    return qint64(m_rows.size()) * qint64(sizeof(PackedRow)) + (m_arena ? m_arena->bytesUsed() : 0);
}

int ResultSet::columnIndex(const QString &name) const
{
    // The first match wins when names repeat: with columns id, Name, name, a search for "NAME"
    // gives 1.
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
    // An unknown name becomes column -1, which the range check of the other overload turns into an
    // invalid QVariant.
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
    // The packed cell is read directly, without value()'s range check, so the row is checked here.
    // The column needs only the test for -1, since columnIndex returns no other index outside the
    // range.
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
    // Only exactly 1 is yes; 2, -1 and a missing cell (read as 0) are no.
    return integer(row, column) == 1;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Database &db, const QString &sql)
{
    if (!db.m_server) {
        m_db = db.handle();
        prepare(sql);
        return;
    }
    // The file engine reports its SQL to the observer in prepare(), which a server statement never
    // reaches.
    if (const auto &observer = Database::statementObserver())
        observer(sql);
    db.reconnectServerIfLost();
    // One statement at a time on a server connection: a list still filling reads its rest first.
    db.settlePendingReads();
    m_server = std::make_unique<server::Statement>(*db.m_server, sql);
}

// m_server stays empty here, so this form works on the file engine whatever the Database uses.
Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    prepare(sql);
}

void Statement::prepare(const QString &sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    if (const auto &observer = Database::statementObserver())
        observer(sql);
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    // SQLite leaves m_stmt null on an error, so nothing leaks although a throwing constructor
    // skips the destructor.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        fail();
    // Empty text or a lone comment prepares without an error but yields no statement.
    if (!m_stmt)
        throw DbError(QStringLiteral("没有要执行的语句"));
    // Whatever follows the statement must be empty or comments; a second
    // statement would otherwise be skipped without a word.
    sqlite3_stmt *next = nullptr;
    const char *end = utf8.constData() + utf8.size();
    if (tail && tail < end) {
        // Preparing the rest shows what it is: after "select 1; -- note" it succeeds with a null
        // `next` and is accepted, while after "select 1; select 2" `next` is set and the whole
        // text is refused.
        const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &next, nullptr);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            // The destructor does not run when the constructor throws, so the good first statement
            // must be released here.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DbError(QStringLiteral("一次只能执行一条语句：") + QString::fromUtf8(tail).trimmed());
        }
    }
}

Statement::~Statement()
{
    // Finalizing a null pointer does nothing, which covers server statements.
    sqlite3_finalize(m_stmt);
}

void Statement::fail() const
{
    // Reads the connection's latest error, so it must be called before any other call on m_db.
    throw engine::engineError(m_db, sqlite3_extended_errcode(m_db));
}

void Statement::bindAll(const QVariantList &params)
{
    // List positions count from 0 and parameters from 1. On a fresh or reset file statement, marks
    // beyond the end of the list stay NULL.
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params.at(i));
}

void Statement::bind(int index, const QVariant &value)
{
    if (m_server) {
        if (!value.isValid() || value.isNull()) {
            m_server->bindNull(index);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            // Sent as a digit, so that a yes/no value looks the same as the integer the file
            // engine binds.
            m_server->bindText(index, value.toBool() ? "1" : "0");
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            m_server->bindText(index, QByteArray::number(value.toLongLong()));
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            // 17 significant digits bring any double back unchanged: 0.1 is sent as
            // 0.10000000000000001.
            m_server->bindText(index, QByteArray::number(value.toDouble(), 'g', 17));
            return;
        case QMetaType::QByteArray:
            m_server->bindBytes(index, value.toByteArray());
            return;
        default:
            m_server->bindText(index, value.toString().toUtf8());
            return;
        }
    }
    int rc;
    // In Qt 6 a variant holding a null QString is not itself null, so it goes on to bindText and
    // is stored as ''.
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
            // SQLITE_TRANSIENT makes the engine take its own copy, as `bytes` is gone before the
            // statement runs.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            // bindText checks its own result, so this returns past the test of rc, which is not
            // set on this path.
            bindText(index, value.toString().toUtf8());
            return;
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

void Statement::bindText(int index, QByteArrayView utf8)
{
    if (m_server) {
        m_server->bindText(index, utf8);
        return;
    }
    // An empty text is '' and never NULL: the engine binds NULL for a null pointer.
    const char *text = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text64(m_stmt, index, text, sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail();
}

bool Statement::step()
{
    if (m_server)
        return m_server->step();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Every code but a row or the end is thrown, a busy database included; callers can take false
    // to mean finished.
    fail();
}

void Statement::queue()
{
    if (m_server) {
        m_server->queue();
        return;
    }
    // Stepping to the end completes the statement; rows it may return are dropped.
    while (step()) {
    }
}

void Statement::reset()
{
    if (m_server) {
        m_server->reset();
        return;
    }
    // The return code only repeats the failure of the last step, which has already been thrown.
    // Bindings survive a reset, so they are cleared separately; otherwise a mark left unbound
    // would reuse the previous run's value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    if (m_server)
        return m_server->columnCount();
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    if (m_server)
        return m_server->columnName(column);
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::declaredType(int column) const
{
    if (m_server)
        return m_server->declaredType(column);
    // The engine gives a null pointer for an expression, which becomes an empty text.
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column)).toUpper();
}

QVariant Statement::column(int column) const
{
    if (m_server)
        return m_server->column(column);
    // The type is asked before the value is read, because reading may convert the cell and leave
    // its type undefined.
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

bool Statement::isNull(int column) const
{
    if (m_server)
        return m_server->isNull(column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

RowBuffer::CellType Statement::cellType(int column) const
{
    if (m_server)
        return m_server->cellType(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return RowBuffer::Null;
    case SQLITE_INTEGER:
        return RowBuffer::Integer;
    case SQLITE_FLOAT:
        return RowBuffer::Real;
    case SQLITE_BLOB:
        return RowBuffer::Blob;
    default:
        return RowBuffer::Text;
    }
}

QByteArrayView Statement::textBytes(int column) const
{
    if (m_server)
        return m_server->textBytes(column);
    // The text is fetched before its length: the call may convert the cell, and the length must be
    // that of the converted text. An integer 12 gives "12" and 2 bytes; NULL gives a null pointer
    // and 0.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text ? text : "", sqlite3_column_bytes(m_stmt, column));
}

qint64 Statement::integer(int column) const
{
    if (m_server)
        return m_server->integer(column);
    // The engine converts other types: NULL reads as 0 and the text "12ab" as 12.
    return sqlite3_column_int64(m_stmt, column);
}

PackedRow Statement::packRow(RowArena &arena) const
{
    if (m_server)
        return m_server->packRow(arena);
    return arena.encodeStatementRow(m_stmt, columnCount());
}

} // namespace qh
