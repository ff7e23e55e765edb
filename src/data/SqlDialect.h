#pragma once

#include <QString>

// The few statement texts that differ between database engines, kept in one
// place: everything else the program says in SQL both engines run the same
// way. The rest of src/ builds conditions from these and never names an
// engine's own function.
namespace qh::sql {

// "`column` contains the bound text" (a plain substring, case as typed).
inline QString containsText(const QString &column)
{
    return QStringLiteral("instr(%1, ?) > 0").arg(column);
}

// "`column` is like the bound pattern", ignoring the case of ASCII letters
// as a clerk expects of a search (one engine's like ignores it, another's
// does not).
inline QString likeIgnoringCase(const QString &column)
{
    return QStringLiteral("lower(%1) like lower(?)").arg(column);
}

// Whole days from the date text `earlier` to the date text `later` (both
// 'YYYY-MM-DD'), as an integer.
inline QString daysBetween(const QString &later, const QString &earlier)
{
    return QStringLiteral("cast(julianday(%1) - julianday(%2) as integer)").arg(later, earlier);
}

// Begins a transaction that takes the write lock at once, so that a second
// writer waits at the start rather than failing midway.
inline QString beginWrite()
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

// The catalogue: every table's name, one table's name as the schema spells
// it (the bound name, any case), its columns in order (a "name" column).
inline QString tableNames()
{
    return QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
}
inline QString tableNamed()
{
    return QStringLiteral("select name from sqlite_master where type='table' and lower(name)=lower(?)");
}
inline QString columnsOf(const QString &quotedTable)
{
    return QStringLiteral("PRAGMA table_info(%1)").arg(quotedTable);
}

// A statement as a PostgreSQL server reads it: $1, $2 … for the marks outside
// quotes, quoted identifiers in the catalogue's spelling (lower case), and the
// texts above in the server's words.
QString serverStatement(const QString &statement);

// The archive's tables and indexes (the file engine's definitions) in the
// server's types: 64-bit integers, identity keys, bytea for blobs.
QString serverDefinition(const QString &definition);

// The server's login role of an operator: the catalogue's spelling (lower case).
inline QString serverRole(const QString &operatorName)
{
    return operatorName.trimmed().toLower();
}
// The role the login window lists the operators through: it may read their
// names and the archive's version, nothing else.
inline constexpr const char *kServerListerRole = "qinghe_login";
// The group role every operator's role is a member of: it holds the archive's tables.
inline constexpr const char *kServerOperatorsRole = "qinghe_operators";
// The group role of the operators who may add operators or set permissions:
// it alone may write table operator (and its members may create roles).
inline constexpr const char *kServerOperatorAdminsRole = "qinghe_operator_admins";

// The server's catalogue, as tableNames(), tableNamed() and columnsOf() are the file's.
QString serverTableNames();
QString serverTableNamed();
QString serverColumnsOf();

} // namespace qh::sql
