#include "ServerArchive.h"

#include "DatabaseBuilder.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "data/ArchiveTransfer.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/Transaction.h"

#include <QDir>
#include <QTemporaryDir>


namespace qh {

namespace {

// A text as a literal of the server's statements (no value of a role
// statement can be bound): quotes doubled, standard strings.
QString literal(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

void refuseUnlessEmpty(Database &server)
{
    if (!server.isServer())
        throw DbError(QStringLiteral("这不是数据库服务器上的档案"));
    if (server.hasTable(QStringLiteral("baseinfo")))
        throw DbError(QStringLiteral("数据库服务器上的“%1”已经有档案，没有改动。请换一个空的数据库。").arg(server.path()));
}

// A login role for each operator (made when missing), allowed the archive's
// tables and the keys they give; the administrator's gets the initial password.
void makeRoles(Database &server, const QStringList &operators)
{
    for (const QString &name : operators) {
        const QString role = serverRoleOf(name);
        const bool exists = server.scalar(QStringLiteral("select count(*) from pg_roles where rolname = ?"), {role}).toInt() > 0;
        if (!exists)
            server.execScript(QStringLiteral("CREATE ROLE %1 LOGIN").arg(Database::quoteIdentifier(role)));
        if (name == administratorName())
            server.execScript(QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                                  .arg(Database::quoteIdentifier(role), literal(initialAdministratorPassword())));
        server.execScript(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1; "
                                         "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1")
                              .arg(Database::quoteIdentifier(role)));
    }
}

} // namespace

QString serverRoleOf(const QString &operatorName)
{
    // The catalogue's spelling: the program names tables and roles in lower case on a server.
    return operatorName.trimmed().toLower();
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
    const QStringList operators = operatorNames(file);
    Transaction transaction(server);
    createServerSchema(file, server);
    copyArchiveRows(file, server);
    makeRoles(server, operators);
    transaction.commit();
    return operators;
}

} // namespace qh
