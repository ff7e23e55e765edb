#include "ServerArchive.h"

#include "DatabaseBuilder.h"
#include "Maintenance.h"
#include "ServerRights.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "data/ArchiveTransfer.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/ChangeLog.h"
#include "data/OutputFile.h"
#include "data/RowWrites.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlDialect.h"
#include "data/Transaction.h"

#include <QDir>
#include <QTemporaryDir>


namespace qh {

namespace {

void refuseUnlessEmpty(Database &server)
{
    if (!server.isServer())
        throw DbError(QStringLiteral("这不是数据库服务器上的档案"));
    if (server.hasTable(QStringLiteral("baseinfo")))
        throw DbError(QStringLiteral("数据库服务器上的“%1”已经有档案，没有改动。请换一个空的数据库。").arg(server.path()));
}

// Makes the role when the server has none of that name; true when it did.
bool ensureRole(Database &server, const QString &name, const char *attributes)
{
    if (server.scalar(QStringLiteral("select count(*) from pg_roles where rolname = ?"), {name}).toInt() > 0)
        return false;
    server.execScript(QStringLiteral("CREATE ROLE %1 %2").arg(Database::quoteIdentifier(name), QLatin1String(attributes)));
    return true;
}

// A login role for each operator (made when missing), allowed the archive's
// tables and the keys they give; the administrator's gets the initial password.
void makeRoles(Database &server, const QStringList &operators)
{
    // Only a role that manages roles makes them: the database owner setting
    // up, or an operator who may manage operators restoring (whose grants the
    // server then leaves as the owner made them).
    const bool managesRoles =
        server.scalar(QStringLiteral("select count(*) from pg_roles where rolname = current_user and (rolcreaterole or rolsuper)"))
            .toInt() > 0;
    if (!managesRoles)
        return;
    // Nobody but the owner defines tables in the archive's schema.
    server.execScript(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    // The login window's role: the operators' names and the archive's version, nothing else.
    ensureRole(server, QLatin1String(sql::kServerListerRole), "LOGIN");
    const QString lister = Database::quoteIdentifier(QLatin1String(sql::kServerListerRole));
    server.execScript(QStringLiteral("GRANT SELECT (id, username) ON operator TO %1; GRANT SELECT ON schema_version TO %1")
                          .arg(lister));
    // The archive's tables are granted to one group role (what every operator
    // may do) and to each operator's role (what its permissions add). The
    // history is appended to, never rewritten: no operator may change or
    // remove an entry (a whole-archive restore is the owner's step).
    ensureRole(server, QLatin1String(sql::kServerOperatorsRole), "NOLOGIN");
    installServerRights(server);
    // Operators and their permissions are written by those who may manage them alone.
    ensureRole(server, QLatin1String(sql::kServerOperatorAdminsRole), "NOLOGIN");
    const QString admins = Database::quoteIdentifier(QLatin1String(sql::kServerOperatorAdminsRole));
    server.execScript(QStringLiteral("REVOKE ALL ON operator FROM %1; GRANT SELECT, INSERT, UPDATE, DELETE ON operator TO %1")
                          .arg(admins));
    const QString group = Database::quoteIdentifier(QLatin1String(sql::kServerOperatorsRole));
    for (const QString &name : operators) {
        const QString role = serverRoleOf(name);
        // A role of its own the administrator gets with the initial password; one the server had keeps its own.
        if (ensureRole(server, role, "LOGIN") && name == administratorName())
            server.execScript(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                  .arg(Database::quoteIdentifier(role),
                                       server.serverPasswordVerifier(role, initialAdministratorPassword())));
        server.execScript(QStringLiteral("GRANT %1 TO %2").arg(group, Database::quoteIdentifier(role)));
        // The tables its permissions give; those who may add operators or set
        // permissions also write table operator and make roles.
        matchOperatorRoleRights(server, name);
    }
}

} // namespace

AloneOnServer::AloneOnServer(Database &server) : m_server(server)
{
    m_server.useServerAlone();
}

AloneOnServer::~AloneOnServer()
{
    try {
        m_server.shareServer();
    } catch (const DbError &) {
        // The connection is gone, and with it the lock.
    }
}

QString serverRoleOf(const QString &operatorName)
{
    return sql::serverRole(operatorName);
}

void initialiseServerArchive(Database &server)
{
    refuseUnlessEmpty(server);
    // Built afresh as the delivered file is, in a folder of its own.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw DbError(QStringLiteral("无法建立临时文件夹：%1").arg(scratch.errorString()));
    const QString file = QDir(scratch.path()).filePath(QStringLiteral("delivered.mdb"));
    buildDeliveredDatabase(QStringLiteral(":/deliver"), file, defaultDatabaseKey(), defaultHashCost());
    const std::unique_ptr<Database> delivered = Database::open(file, defaultDatabaseKey());
    uploadArchive(*delivered, server);
}

QStringList uploadArchive(Database &file, Database &server)
{
    refuseUnlessEmpty(server);
    AloneOnServer alone(server);
    const QStringList operators = operatorNames(file);
    Transaction transaction(server);
    createServerSchema(file, server);
    copyArchiveRows(file, server);
    makeRoles(server, operators);
    transaction.commit();
    return operators;
}

int upgradeServerArchive(Database &server)
{
    if (!server.isServer())
        throw DbError(QStringLiteral("这不是数据库服务器上的档案"));
    if (!server.hasTable(QStringLiteral("baseinfo")))
        throw DbError(QStringLiteral("数据库服务器上的“%1”还没有档案，请先用“qinghe-cli server init”建立。").arg(server.path()));
    const int version = schemaVersion(server);
    if (version > kSchemaVersion)
        throw DbError(QStringLiteral("数据库服务器上的档案是第 %1 版，比本程序的第 %2 版新，请换用新版本的程序。")
                          .arg(version)
                          .arg(kSchemaVersion));
    if (version == kSchemaVersion) {
        // The tables are this version's; the roles' grants are made as this program makes them.
        Transaction transaction(server);
        makeRoles(server, operatorNames(server));
        transaction.commit();
        return version;
    }
    AloneOnServer alone(server);
    Transaction transaction(server);
    upgradeSchema(server);
    makeRoles(server, operatorNames(server));
    transaction.commit();
    return version;
}

void backUpServerArchive(Database &server, const QString &target, const QString &key)
{
    if (!server.isServer())
        throw DbError(QStringLiteral("这不是数据库服务器上的档案"));
    OutputFile output(target);
    // The delivered archive's tables, emptied, then every row of the server's.
    buildDeliveredDatabase(QStringLiteral(":/deliver"), output.partialPath(), key, HashCost::Minimal);
    {
        const std::unique_ptr<Database> copy = Database::open(output.partialPath(), key);
        Transaction filling(*copy);
        emptyTables(*copy, copy->tableNames());
        // The indexes are made again once the rows are in: sorted once, not
        // kept in order row by row (the file is this copy's own until renamed).
        const ResultSet indexes =
            copy->query(QStringLiteral("select name, sql from sqlite_master where type='index' and sql is not null"));
        for (int r = 0; r < indexes.rowCount(); ++r)
            copy->execScript(QStringLiteral("DROP INDEX %1").arg(Database::quoteIdentifier(indexes.text(r, QStringLiteral("name")))));
        // One moment of the server: what other clerks write meanwhile waits for the next copy.
        server.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        try {
            copyArchiveRows(server, *copy);
            server.exec(QStringLiteral("COMMIT"));
            for (int r = 0; r < indexes.rowCount(); ++r)
                copy->execScript(indexes.text(r, QStringLiteral("sql")));
        } catch (...) {
            server.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        filling.commit();
        if (!changelog::verifyChangeChain(*copy).intact())
            throw DbError(QStringLiteral("备份的变更记录校验链不完整，备份没有完成。"));
    }
    output.commit();
}

void restoreServerArchive(Database &server, Database &checkedCopy, const QString &backupName)
{
    if (!server.isServer())
        throw DbError(QStringLiteral("这不是数据库服务器上的档案"));
    if (schemaVersion(checkedCopy) != schemaVersion(server))
        throw DbError(QStringLiteral("备份是第 %1 版的档案，服务器上的档案是第 %2 版，不能恢复。")
                          .arg(schemaVersion(checkedCopy))
                          .arg(schemaVersion(server)));
    if (!mayRestoreServerArchive(server))
        throw DbError(serverRestoreMeaning());
    AloneOnServer alone(server);
    Transaction transaction(server);
    emptyTables(server, server.tableNames());
    copyArchiveRows(checkedCopy, server);
    makeRoles(server, operatorNames(server));
    changelog::Entry entry;
    entry.command = QStringLiteral("数据恢复");
    entry.newValue = QStringLiteral("用备份“%1”恢复了全部数据").arg(backupName);
    changelog::appendEntry(server, entry);
    transaction.commit();
}

} // namespace qh
