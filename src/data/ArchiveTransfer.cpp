#include "ArchiveTransfer.h"

#include "Database.h"
#include "RowWrites.h"
#include "SqlDialect.h"
#include "Transaction.h"

namespace qh {

void createServerSchema(Database &file, Database &server)
{
    if (!server.isServer())
        throw DbError(QStringLiteral("只能在数据库服务器上建立服务器档案的数据表"));
    // Tables before their indexes.
    const ResultSet objects = file.query(QStringLiteral(
        "select sql from sqlite_master where sql is not null and name not like 'sqlite_%' order by type desc, name"));
    Transaction transaction(server);
    for (int r = 0; r < objects.rowCount(); ++r)
        server.execScript(sql::serverDefinition(objects.text(r, QStringLiteral("sql"))));
    transaction.commit();
}

QStringList copyArchiveRows(Database &from, Database &to)
{
    const QStringList tables = from.tableNames();
    Transaction transaction(to);
    for (const QString &table : tables) {
        const QStringList columns = from.columnNames(table);
        QStringList quoted;
        for (const QString &column : columns)
            quoted << Database::quoteIdentifier(column);
        Record shape;
        for (const QString &column : columns)
            shape.append({column, {}});
        Statement insert(to, insertStatement(to, table, shape));
        Statement rows(from, QStringLiteral("select %1 from %2").arg(quoted.join(QLatin1Char(',')), Database::quoteIdentifier(table)));
        // A file's number column may hold an empty text (the file's engine keeps
        // what it is given); a server's holds a number or nothing.
        std::vector<bool> numbers;
        for (int c = 0; c < columns.size(); ++c) {
            const QString type = rows.declaredType(c);
            numbers.push_back(type == QLatin1String("INTEGER") || type == QLatin1String("REAL") ||
                              type == QLatin1String("NUMERIC"));
        }
        while (rows.step()) {
            insert.reset();
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant value = rows.column(c);
                const bool emptyNumber = numbers[size_t(c)] && value.typeId() == QMetaType::QString && value.toString().isEmpty();
                insert.bind(c + 1, emptyNumber ? QVariant() : value);
            }
            insert.step();
        }
        // The identity of a key the server gives goes on after the copied keys.
        if (to.isServer()) {
            const ResultSet identities = to.query(
                QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                               "and table_name = lower(?) and is_identity = 'YES'"),
                {table});
            for (int r = 0; r < identities.rowCount(); ++r) {
                const QString column = identities.text(r, QStringLiteral("column_name"));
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
