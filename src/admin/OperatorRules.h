#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace qh {

class Database;
class ListModel;

// Whether the operator may run the command gated by `column`. The column must be
// one of the permission catalogue's; the row is read afresh at every call.
bool hasPermission(Database &db, const QString &operatorName, const QString &column);

QStringList operatorNames(Database &db); // in id order
bool operatorExists(Database &db, const QString &name);
// The typed password, trimmed, verifies against the operator's stored hash.
bool passwordMatches(Database &db, const QString &operatorName, const QString &typed);
// Stores a salted hash of the password for the operator.
void setOperatorPassword(Database &db, const QString &operatorName, const QString &password);

// Operator list of the operator window: id and name, in id order.
void openOperatorList(Database &db, ListModel &list);
// Operator list of the permission window: id, name and every permission column.
void openPermissionList(Database &db, ListModel &list);
// Adds an operator (permissions: the table's defaults, all no) and returns its id.
qint64 addOperator(Database &db, const QString &name, const QString &password);
void deleteOperator(Database &db, qint64 id);
// The permission columns that are set for the operator.
QSet<QString> grantedPermissions(Database &db, const QString &operatorName);
// Grants the operator `granted`: writes the permissions whose tick differs
// from `shown` (what the window showed), in one transaction, and only while
// the operator still holds them as shown; otherwise DbError names the items
// changed meanwhile and nothing is written.
void storePermissions(Database &db, qint64 operatorId, const QSet<QString> &shown, const QSet<QString> &granted);

// On a server archive: the operator's login role may write table operator and
// create roles exactly while the operator may add operators or set
// permissions (the server's own check of what 设置操作员权限 gives).
void matchOperatorRoleRights(Database &db, const QString &operatorName);

} // namespace qh
