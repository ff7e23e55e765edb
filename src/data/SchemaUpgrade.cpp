#include "SchemaUpgrade.h"

#include "Database.h"
#include "DocumentTables.h"
#include "Transaction.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace qh {

namespace {

const QString kVersionTable = QStringLiteral("schema_version");

void addIndex(Database &db, const char *definition)
{
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QLatin1String(definition));
}

// A permission column for a command added by a step: the administrator's.
void addPermission(Database &db, const char *column)
{
    const QString name = QLatin1String(column);
    if (db.columnNames(QStringLiteral("operator")).contains(name, Qt::CaseInsensitive))
        return;
    // As a script: the connection then reads the table's columns afresh.
    db.execScript(QStringLiteral("ALTER TABLE operator ADD COLUMN %1 INTEGER NOT NULL DEFAULT 0").arg(name));
    db.exec(QStringLiteral("update operator set %1=1 where username=?").arg(name), {deliveredAdministrator()});
}

// 1: the change history, its chain's head in a row of its own, and the command that shows it.
void addChangeHistory(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS changelog (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "at TEXT NOT NULL, operator TEXT, command TEXT, tbl TEXT, rowkey TEXT, BID TEXT, "
                           "name TEXT, field TEXT, old_value TEXT, new_value TEXT, hash TEXT NOT NULL)"));
    addIndex(db, "idx_changelog_bid ON changelog(BID)");
    addIndex(db, "idx_changelog_at ON changelog(at)");
    if (!db.hasTable(QStringLiteral("changelog_head"))) {
        db.exec(QStringLiteral("CREATE TABLE changelog_head (last_id INTEGER NOT NULL)"));
        // The highest id ever given: entries removed from the end stay missing.
        const qint64 given = db.engineSequence(QStringLiteral("changelog"));
        const qint64 last = db.scalar(QStringLiteral("select coalesce(max(id), 0) from changelog")).toLongLong();
        db.exec(QStringLiteral("insert into changelog_head (last_id) values (?)"), {std::max(given, last)});
    }
    addPermission(db, "biangengjilu");
}

// 2: the index the statistics read every current employee's grouped values from.
void addStatisticsIndex(Database &db)
{
    addIndex(db, "idx_baseinfo_stats ON baseinfo(sflz, Sex, Nation, Polity, Marriage, Literacy, Specialty, gl, "
                 "Department, Technical, Business, WorkType, bdwgl, BirthDate)");
}

// 3: scanned documents, their code table of kinds and their commands.
void addDocuments(Database &db)
{
    // Content is the last column: a row's other cells stay on its first page,
    // so the lists read them without touching the file's bytes.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS fujian (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "PID INTEGER NOT NULL, Kind TEXT, Title TEXT, Expiry TEXT, FileName TEXT, "
                           "FileSize INTEGER NOT NULL DEFAULT 0, AddedBy TEXT, AddedDate TEXT, Content BLOB)"));
    addIndex(db, "idx_fujian_pid ON fujian(PID)");
    addIndex(db, "idx_fujian_expiry ON fujian(Expiry)");
    if (!db.hasTable(QLatin1String(documents::kKindTable))) {
        db.exec(QStringLiteral("CREATE TABLE fujian_set (id INTEGER PRIMARY KEY, fujianlx TEXT)"));
        const QStringList &kinds = documents::defaultKinds();
        for (qsizetype i = 0; i < kinds.size(); ++i)
            db.exec(QStringLiteral("insert into fujian_set (id, fujianlx) values (?, ?)"), {i + 1, kinds.at(i)});
    }
    for (const char *column : {"fujianset", "fujian", "fujian_add", "fujian_delete"})
        addPermission(db, column);
}

using Step = void (*)(Database &);
// In the order they came; step n brings an archive to version n.
constexpr Step kSteps[] = {addChangeHistory, addStatisticsIndex, addDocuments};
static_assert(std::size(kSteps) == kSchemaVersion);

} // namespace

QString deliveredAdministrator()
{
    return QStringLiteral("管理员");
}

int schemaVersion(Database &db)
{
    if (!db.hasTable(kVersionTable))
        return 0;
    return int(db.scalar(QStringLiteral("select max(version) from schema_version")).toLongLong());
}

void upgradeSchema(Database &db)
{
    if (db.isReadOnly())
        return;
    const int version = schemaVersion(db);
    if (version >= kSchemaVersion)
        return;
    Transaction transaction(db);
    if (!db.hasTable(kVersionTable)) {
        db.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        db.exec(QStringLiteral("insert into schema_version (version) values (0)"));
    }
    for (int step = version; step < kSchemaVersion; ++step)
        kSteps[step](db);
    db.exec(QStringLiteral("update schema_version set version=?"), {kSchemaVersion});
    transaction.commit();
}

} // namespace qh
