/*
 * Moves an archive's rows between an SQLite file and a PostgreSQL server. createServerSchema turns
 * the file's stored table and index definitions into the server's and adds a part table beside a
 * table with a streamed cell; copyArchiveRows then fills tables that must already exist. Each does
 * its writing in one transaction of the target and commits at its end. Document contents take a
 * path of their own: a row is copied without them first, and copyStreamedCell then carries the
 * cell over by the row's key.
 */
#include "ArchiveTransfer.h"

#include "Database.h"
#include "DocumentTables.h"
#include "RowWrites.h"
#include "SqlDialect.h"
#include "Transaction.h"

#include <QTemporaryFile>

namespace qh {

namespace {

// The cells written and read a chunk at a time (Database::writeBlob): a server
// keeps their bytes in a table of parts, a file in the cell itself.
struct StreamedCell {
    const char *table;
    const char *column;
    const char *key;
};
// The schema, the skipping of part tables and the row copy all follow this list. copyArchiveRows
// remembers one streamed cell per table and reads its key as an integer, so an entry needs a table
// of its own and an integer key.
constexpr StreamedCell kStreamedCells[] = {{documents::kTable, "Content", "ID"}};

// Null means an ordinary column. Case is ignored because PostgreSQL folds unquoted names to lower
// case: "Content" may come back as "content".
const StreamedCell *streamedCellOf(const QString &table, const QString &column)
{
    for (const StreamedCell &cell : kStreamedCells) {
        if (table.compare(QLatin1String(cell.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(cell.column), Qt::CaseInsensitive) == 0)
            return &cell;
    }
    return nullptr;
}

bool isPartTable(const QString &table)
{
    for (const StreamedCell &cell : kStreamedCells) {
        if (table.compare(Database::blobPartTable(QLatin1String(cell.table)), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The cell's bytes from one archive into the other, through a file on the disk:
// a document of many megabytes never sits in memory.
void copyStreamedCell(Database &from, Database &to, const StreamedCell &cell, qint64 rowId)
{
    QTemporaryFile buffer;
    if (!buffer.open())
        throw DbError(QStringLiteral("无法建立临时文件：%1").arg(buffer.errorString()));
    // The byte count returned here is both the length reserved in a target file and the length
    // writeBlob must find in the buffer.
    const qint64 size = from.readBlob(QLatin1String(cell.table), QLatin1String(cell.column), rowId, buffer);
    // Reading the cell left the position at the end of the buffer; without going back, the write
    // would find no bytes.
    if (!buffer.seek(0))
        throw DbError(QStringLiteral("无法读取临时文件：%1").arg(buffer.errorString()));
    // SQLite's blob streaming cannot change a cell's length, so a file's cell first gets its full
    // size in zero bytes: a document of 5000 bytes needs zeroblob(5000). A server needs no such
    // step, as its chunks are inserted as rows.
    if (!to.isServer()) {
        to.exec(QStringLiteral("update %1 set %2=zeroblob(?) where %3=?")
                    .arg(QLatin1String(cell.table), QLatin1String(cell.column), QLatin1String(cell.key)),
                {size, rowId});
    }
    to.writeBlob(QLatin1String(cell.table), QLatin1String(cell.column), rowId, buffer, size);
}

} // namespace

void createServerSchema(Database &file, Database &server)
{
    if (!server.isServer())
        throw DbError(QStringLiteral("只能在数据库服务器上建立服务器档案的数据表"));
    // Tables before their indexes.
    const ResultSet objects = file.query(QStringLiteral(
        "select sql from sqlite_master where sql is not null and name not like 'sqlite_%' order by type desc, name"));
    // PostgreSQL makes the creation of tables part of the transaction, so a definition that fails
    // keeps the earlier ones from being committed.
    Transaction transaction(server);
    for (int r = 0; r < objects.rowCount(); ++r)
        server.execScript(sql::serverDefinition(objects.text(r, QStringLiteral("sql"))));
    for (const StreamedCell &cell : kStreamedCells) {
        // Without the main table, the part table's foreign key would have nothing to refer to.
        if (!server.hasTable(QLatin1String(cell.table)))
            continue;
        // The cascade removes a document's chunks together with its row. The primary key allows
        // each chunk number once per document and also serves reading the chunks in order.
        server.execScript(QStringLiteral("CREATE TABLE %1 (id bigint NOT NULL REFERENCES %2(%3) ON DELETE CASCADE, "
                                         "part integer NOT NULL, bytes bytea NOT NULL, PRIMARY KEY (id, part))")
                              .arg(Database::blobPartTable(QLatin1String(cell.table)), QLatin1String(cell.table),
                                   QLatin1String(cell.key)));
    }
    transaction.commit();
}

QStringList copyArchiveRows(Database &from, Database &to)
{
    if (from.isServer() && to.isServer())
        throw DbError(QStringLiteral("档案只在档案文件和数据库服务器之间复制"));
    const QStringList tables = from.tableNames();
    Transaction transaction(to);
    for (const QString &table : tables) {
        if (isPartTable(table))
            continue; // their bytes travel with the rows they belong to
        QStringList columns;
        const StreamedCell *streamed = nullptr;
        int keyColumn = -1;
        for (const QString &column : from.columnNames(table)) {
            if (const StreamedCell *cell = streamedCellOf(table, column)) {
                // The streamed column stays out of both the select and the insert, so its bytes
                // are not loaded with the row.
                streamed = cell;
                continue;
            }
            columns << column;
        }
        // The key's position is counted in the shortened list, which is also the order of the
        // select. If the streamed column stood second in the table, the column after it has index
        // 1 here, not 2.
        for (int c = 0; streamed && c < columns.size(); ++c) {
            if (columns[c].compare(QLatin1String(streamed->key), Qt::CaseInsensitive) == 0)
                keyColumn = c;
        }
        QStringList quoted;
        for (const QString &column : columns)
            quoted << Database::quoteIdentifier(column);
        Statement rows(from, QStringLiteral("select %1 from %2").arg(quoted.join(QLatin1Char(',')), Database::quoteIdentifier(table)));
        // A file's number column may hold an empty text (the file's engine keeps
        // what it is given); a server's holds a number or nothing.
        std::vector<bool> numbers;
        for (int c = 0; c < columns.size(); ++c) {
            const QString type = rows.declaredType(c);
            numbers.push_back(type == QLatin1String("INTEGER") || type == QLatin1String("REAL") ||
                              type == QLatin1String("NUMERIC"));
        }
        // An empty text in a column declared INTEGER becomes NULL; in a TEXT column it stays an
        // empty text, and a text such as "abc" passes unchanged in either.
        const auto valueAt = [&](int c) {
            const QVariant value = rows.column(c);
            const bool emptyNumber = numbers[size_t(c)] && value.typeId() == QMetaType::QString && value.toString().isEmpty();
            return emptyNumber ? QVariant() : value;
        };
        // Keys are gathered while the rows stream and their cells are sent afterwards, because the
        // part rows refer to document rows that must exist first.
        QList<qint64> streamedKeys;
        if (to.isServer()) {
            // One stream of rows: a statement a row would take a round trip each.
            to.copyIntoServerTable(table, columns, [&](QVariantList &values) {
                if (!rows.step())
                    return false;
                for (int c = 0; c < columns.size(); ++c)
                    values << valueAt(c);
                if (streamed)
                    streamedKeys << rows.integer(keyColumn);
                return true;
            });
            for (const qint64 key : std::as_const(streamedKeys))
                copyStreamedCell(from, to, *streamed, key);
        } else {
            // Holds names without values: it gives insertStatement the columns, and the values are
            // bound anew for each row in the same order.
            Record shape;
            for (const QString &column : columns)
                shape.append({column, {}});
            Statement insert(to, insertStatement(to, table, shape));
            // A server's text cells are texts: their bytes go over as they are.
            std::vector<bool> texts;
            for (int c = 0; c < columns.size(); ++c)
                texts.push_back(from.isServer() && rows.declaredType(c) == QLatin1String("TEXT"));
            while (rows.step()) {
                insert.reset();
                for (int c = 0; c < columns.size(); ++c) {
                    // The null check keeps a NULL from turning into an empty text on the way.
                    if (texts[size_t(c)] && !rows.isNull(c))
                        insert.bindText(c + 1, rows.textBytes(c));
                    else
                        insert.bind(c + 1, valueAt(c));
                }
                insert.step();
                // Has to follow the insert: the cell is reserved by an update on the row's key,
                // which would match no row before it.
                if (streamed)
                    copyStreamedCell(from, to, *streamed, rows.integer(keyColumn));
            }
        }
        // The identity of a key the server gives goes on after the copied keys.
        if (to.isServer()) {
            // A table without an identity column gives no rows here and is left alone.
            const ResultSet identities = to.query(
                QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                               "and table_name = lower(?) and is_identity = 'YES'"),
                {table});
            for (int r = 0; r < identities.rowCount(); ++r) {
                const QString column = identities.text(r, QStringLiteral("column_name"));
                // With false as the last argument, the next key given is the set value itself. If
                // the highest copied key is 41, the next is 42; an empty table has no maximum, so
                // coalesce gives 0 and the first key is 1. Without this, a new row could be given
                // a key that was copied.
                to.scalar(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) from %2")
                              .arg(Database::quoteIdentifier(column), Database::quoteIdentifier(table.toLower())),
                          {table.toLower(), column});
            }
        }
    }
    transaction.commit();
    return tables;
}

} // namespace qh
