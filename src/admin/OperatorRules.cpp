/*
 * Reads and writes the operators, their passwords and their permission ticks in table operator,
 * and on a server archive keeps the operator's login role in step with the row. Permission column
 * names come from the catalogue before they enter a statement. A change first opens a named
 * changelog command scope and then writes. On a server the row and the role change in one
 * transaction, and matchOperatorRoleRights runs after the row is written, because it works out the
 * rights from what the table then holds.
 */
#include "OperatorRules.h"

#include "PasswordHash.h"
#include "PermissionCatalog.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/SqlDialect.h"
#include "data/Transaction.h"

namespace qh {

namespace {

QString permissionColumnList()
{
    QStringList columns;
    for (const Permission &p : permissionCatalog())
        columns << QString::fromLatin1(p.column);
    return columns.join(QLatin1Char(','));
}

} // namespace

bool hasPermission(Database &db, const QString &operatorName, const QString &column)
{
    // A column name cannot be bound as a parameter, so it goes into the statement text. The lookup
    // makes that text come from the catalogue and not from the argument.
    const Permission *permission = findPermission(column);
    if (!permission)
        throw AppError(QStringLiteral("未知的权限项目：%1").arg(column));
    const QVariant value =
        db.scalar(QStringLiteral("select %1 from operator where username=?").arg(QLatin1String(permission->column)),
                  {operatorName});
    // A missing value, a null or a number other than 1 counts as not permitted.
    return value.isValid() && value.toLongLong() == 1;
}

QStringList operatorNames(Database &db)
{
    const ResultSet rs = db.query(QStringLiteral("select username from operator order by id"));
    QStringList names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names << rs.text(r, QStringLiteral("username"));
    return names;
}

bool operatorExists(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("select count(*) as mc_sum from operator where username=?"), {name}).toInt() > 0;
}

// A server is asked whether it accepts the password for the operator's role; otherwise the stored
// hash is read and verified here. Both ways trim the typed text, and an invalid stored value gives
// false.
bool passwordMatches(Database &db, const QString &operatorName, const QString &typed)
{
    // On a server the operator is a login role, and the server checks its password.
    if (db.isServer())
        return db.serverAccepts(sql::serverRole(operatorName), typed.trimmed());
    const QVariant stored =
        db.scalar(QStringLiteral("select userpass from operator where username=?"), {operatorName});
    return stored.isValid() && verifyPassword(stored.toString(), typed.trimmed());
}

// The password is stored as given, while passwordMatches trims what is typed, so the caller has to
// pass it without blanks at either end.
void setOperatorPassword(Database &db, const QString &operatorName, const QString &password)
{
    changelog::CommandScope command(QStringLiteral("修改口令"));
    if (db.isServer()) {
        // The role's own password, which the server keeps as its verifier; the history says that it changed.
        Transaction transaction(db);
        const QString role = sql::serverRole(operatorName);
        db.execScript(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                          .arg(Database::quoteIdentifier(role), db.serverPasswordVerifier(role, password)));
        // No table row changes on this path, so the history entry is made by hand, with a fixed
        // text in place of the password, and appended before the commit.
        changelog::Entry entry;
        entry.table = QStringLiteral("operator");
        entry.field = QStringLiteral("口令");
        entry.newValue = QStringLiteral("（已更改）");
        entry.name = operatorName;
        changelog::appendEntry(db, entry);
        transaction.commit();
        return;
    }
    updateRow(db, QStringLiteral("operator"), QStringLiteral("username"), operatorName,
              {{QStringLiteral("userpass"), hashPassword(password, defaultHashCost())}});
}

void openOperatorList(Database &db, ListModel &list)
{
    list.open(db, QStringLiteral("select id, username from operator order by id"));
    list.setWriteTarget(QStringLiteral("operator"), QStringLiteral("id"));
}

void openPermissionList(Database &db, ListModel &list)
{
    list.open(db, QStringLiteral("select id, username, %1 from operator order by id").arg(permissionColumnList()));
    list.setWriteTarget(QStringLiteral("operator"), QStringLiteral("id"));
}


// Returns the new row's id on both paths. Without a server a single insert is enough; with one,
// the row, the role and its rights must succeed together.
qint64 addOperator(Database &db, const QString &name, const QString &password)
{
    changelog::CommandScope command(QStringLiteral("添加操作员"));
    if (!db.isServer())
        return insertRow(db, QStringLiteral("operator"), QStringLiteral("id"),
                         {{QStringLiteral("username"), name},
                          {QStringLiteral("userpass"), hashPassword(password, defaultHashCost())}})
            .toLongLong();
    // On a server the operator is a login role the server checks the password
    // of, made in the same transaction as the row (no hash is kept in the table).
    Transaction transaction(db);
    const qint64 id = insertRow(db, QStringLiteral("operator"), QStringLiteral("id"), {{QStringLiteral("username"), name}})
                          .toLongLong();
    const QString role = sql::serverRole(name);
    db.execScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE %3")
                      .arg(Database::quoteIdentifier(role), db.serverPasswordVerifier(role, password),
                           Database::quoteIdentifier(QLatin1String(sql::kServerOperatorsRole))));
    matchOperatorRoleRights(db, name);
    transaction.commit();
    return id;
}

void deleteOperator(Database &db, qint64 id)
{
    changelog::CommandScope command(QStringLiteral("删除操作员"));
    Transaction transaction(db);
    // The name is read before the row goes, since the role's name is derived from it. An empty
    // name skips the role steps.
    const QString name = db.scalar(QStringLiteral("select username from operator where id=?"), {id}).toString();
    deleteRow(db, QStringLiteral("operator"), QStringLiteral("id"), id);
    // The operator's login role goes with the operator, once it holds nothing.
    if (db.isServer() && !name.isEmpty()) {
        // Runs after the delete so that the removed row no longer counts: the role then loses its
        // admin membership and CREATEROLE before it is dropped.
        matchOperatorRoleRights(db, name);
        db.execScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(Database::quoteIdentifier(sql::serverRole(name))));
    }
    transaction.commit();
}

QSet<QString> grantedPermissions(Database &db, const QString &operatorName)
{
    const ResultSet rs = db.query(
        QStringLiteral("select %1 from operator where username=?").arg(permissionColumnList()), {operatorName});
    QSet<QString> granted;
    for (const Permission &p : permissionCatalog()) {
        if (rs.yes(0, QString::fromLatin1(p.column)))
            granted.insert(QString::fromLatin1(p.column));
    }
    return granted;
}

void storePermissions(Database &db, qint64 operatorId, const QSet<QString> &shown, const QSet<QString> &granted)
{
    Record before;
    Record after;
    // Both records hold every catalogue column as 0 or 1. With A shown ticked and B ticked since,
    // before is A=1, B=0 and after is A=1, B=1, so B is the one difference to write.
    for (const Permission &p : permissionCatalog()) {
        const QString column = QString::fromLatin1(p.column);
        before.append({column, shown.contains(column) ? 1 : 0});
        after.append({column, granted.contains(column) ? 1 : 0});
    }
    changelog::CommandScope command(QStringLiteral("设置操作员权限"));
    // The server's grants change in the same transaction as the ticks.
    Transaction transaction(db);
    try {
        saveChangedFields(db, QStringLiteral("operator"), QStringLiteral("id"), operatorId, before, before, after);
    } catch (const StaleRowError &stale) {
        // The stale columns become the item texts of the permission window; a column outside the
        // catalogue keeps its raw name. The throw leaves before the commit.
        QStringList items;
        for (const QString &column : stale.columns()) {
            const Permission *permission = findPermission(column);
            items << (permission ? QString::fromUtf8(permission->item) : column);
        }
        throw DbError(StaleRowError::messageFor(QStringLiteral("权限设置"), items, stale.changedBy()));
    }
    // Comes after the save because the rights are worked out from the stored ticks, not from the
    // sets passed in.
    if (db.isServer())
        matchOperatorRoleRights(db, db.scalar(QStringLiteral("select username from operator where id=?"), {operatorId}).toString());
    transaction.commit();
}

// Opens no transaction itself. addOperator, deleteOperator and storePermissions call it inside
// theirs, so a throw here also keeps them from committing.
void matchOperatorRoleRights(Database &db, const QString &operatorName)
{
    if (!db.isServer() || operatorName.isEmpty())
        return;
    // Either column is enough: addordeloper=1 with quanxianset=0 still counts 1 and gives the
    // admin role.
    const bool managesOperators =
        db.scalar(QStringLiteral("select count(*) from operator where username=? and (addordeloper=1 or quanxianset=1)"),
                  {operatorName})
            .toInt() > 0;
    const QString role = Database::quoteIdentifier(sql::serverRole(operatorName));
    const QString admins = Database::quoteIdentifier(QLatin1String(sql::kServerOperatorAdminsRole));
    // Each branch sets both the membership and CREATEROLE, so repeating it with unchanged ticks
    // leaves the role as it was.
    if (managesOperators)
        db.execScript(QStringLiteral("GRANT %1 TO %2; ALTER ROLE %2 CREATEROLE").arg(admins, role));
    else
        db.execScript(QStringLiteral("REVOKE %1 FROM %2; ALTER ROLE %2 NOCREATEROLE").arg(admins, role));
    // The tables: what the ticks give, made by the owner's function from table operator itself.
    if (db.scalar(QStringLiteral("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                                 "where n.nspname = 'qinghe_rights' and p.proname = 'match_operator'"))
            .toInt() == 0)
        throw DbError(QStringLiteral("服务器上的档案还没有按本程序划分操作员的权限，请数据库管理员先运行“qinghe-cli server upgrade”。"));
    db.exec(QStringLiteral("select qinghe_rights.match_operator(?)"), {sql::serverRole(operatorName)});
}

} // namespace qh
