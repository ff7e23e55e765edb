/*
 * Maintains the department tree in department_set, where pid links a row to its parent and 0 marks
 * the top level. A node is given by level and names, and departmentId turns that into a row id
 * before the other functions read or write. Adding, renaming and deleting keep three things in
 * step within one transaction: the rows, the two-part path keys and the parent's haschild flag.
 * Their row writes leave the history to the caller, and recordDepartment adds the entry before the
 * commit. Refusals come back as a DepartmentResult, a vanished department as an AppError.
 */
#include "DepartmentRules.h"

#include "data/ChangeLog.h"
#include "data/DbError.h"

#include "data/Database.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"

namespace qh {

namespace {

const QString kTable = QStringLiteral("department_set");

// Stands in for the parent's name in top-level path keys, as in 部门列表/财务部.
QString root()
{
    return QString::fromUtf8(kDepartmentRoot);
}

// Added (no old name), renamed, or removed (no new name).
void recordDepartment(Database &db, qint64 id, const QString &oldName, const QString &newName)
{
    // Called before the commit, so the history entry and the change it describes stand or fall
    // together.
    changelog::Entry entry;
    entry.command = QStringLiteral("部门类型设置");
    entry.table = QStringLiteral("department_set");
    entry.rowKey = QString::number(id);
    entry.field = QStringLiteral("部门");
    entry.oldValue = oldName;
    entry.newValue = newName;
    changelog::appendEntry(db, entry);
}

} // namespace

qint64 departmentId(Database &db, const DepartmentNode &node)
{
    // Below the top level the key holds two names, not the whole path: 一组 at level 3 under 会计组 is
    // looked up as 会计组/一组, whatever stands above 会计组.
    const QVariant id = node.level == 1
        ? db.scalar(QStringLiteral("select id from department_set where department=? and pid=0"), {node.name})
        : db.scalar(QStringLiteral("select id from department_set where department_bak=?"), {node.pathKey()});
    // 0 means not found, but it is also the pid of top-level rows. Callers must test for it before
    // using the result as a pid.
    return id.isValid() ? id.toLongLong() : 0;
}

QList<DepartmentChild> departmentChildren(Database &db, const DepartmentNode &parent)
{
    const qint64 id = parent.level == 0 ? 0 : departmentId(db, parent);
    QList<DepartmentChild> children;
    // Without this stop, a vanished parent would query pid 0 and show the top-level departments as
    // its children.
    if (parent.level > 0 && id == 0)
        return children;
    const ResultSet rs = db.query(QStringLiteral("select * from department_set where pid=? order by id"), {id});
    // Whether a child has children of its own is read from its stored flag and not counted, which
    // is why adding and deleting must keep haschild up to date.
    for (int r = 0; r < rs.rowCount(); ++r)
        children.append({rs.text(r, QStringLiteral("department")), rs.yes(r, QStringLiteral("haschild"))});
    return children;
}

DepartmentResult addDepartment(Database &db, const DepartmentNode &parent, const QString &name)
{
    Transaction tx(db);
    const bool topLevel = parent.level == 0;
    if (topLevel) {
        // Top-level names are unique across the whole table.
        if (db.scalar(QStringLiteral("select count(*) as mcCount from department_set where department=?"), {name})
                .toInt() > 0)
            return DepartmentResult::DuplicateTopLevel;
    } else if (db.scalar(QStringLiteral("select count(*) from department_set where department_bak=?"),
                         {parent.name + QLatin1Char('/') + name})
                   .toInt() > 0) {
        // Both duplicate results return before the first write.
        return DepartmentResult::DuplicateSibling;
    }
    const qint64 id = db.nextId(QStringLiteral("department_set"));
    qint64 pid = 0;
    if (!topLevel) {
        pid = departmentId(db, parent);
        // A pid of 0 would file the new department at the top level, so a missing parent ends the
        // operation.
        if (pid == 0)
            throw AppError(QStringLiteral("找不到部门“%1”，它可能已被删除，请刷新后再试。").arg(parent.name));
        // Set together with the insert below, so the tree does not show a parent as childless
        // while it has a child.
        updateRow(db, kTable, QStringLiteral("id"), pid, {{QStringLiteral("haschild"), 1}}, RowHistory::ByCaller);
    }
    // The key must have the form departmentId searches for: 会计组 under 财务部 is stored as 财务部/会计组,
    // and a new top-level 财务部 as 部门列表/财务部.
    insertRow(db, kTable, QStringLiteral("id"),
              {{QStringLiteral("id"), id},
               {QStringLiteral("pid"), pid},
               {QStringLiteral("department"), name},
               {QStringLiteral("department_bak"), (topLevel ? root() : parent.name) + QLatin1Char('/') + name},
               {QStringLiteral("haschild"), 0}},
              RowHistory::ByCaller);
    recordDepartment(db, id, {}, (topLevel ? root() : parent.name) + QLatin1Char('/') + name);
    tx.commit();
    return DepartmentResult::Done;
}

DepartmentResult renameDepartment(Database &db, const DepartmentNode &node, const QString &newName)
{
    Transaction tx(db);
    const qint64 id = departmentId(db, node);
    // An id of 0 would name every top-level department's children: refuse instead.
    if (id == 0)
        throw AppError(QStringLiteral("找不到部门“%1”，它可能已被删除，请刷新后再试。").arg(node.name));
    // Saving the same name skips the duplicate tests, which would otherwise find the row itself.
    const bool changed = newName != node.name;
    if (node.level == 1) {
        if (changed && db.scalar(QStringLiteral("select count(*) as bmCount from department_set "
                                                "where department=? and pid=0"),
                                 {newName})
                               .toInt() > 0)
            return DepartmentResult::DuplicateTopLevel;
    } else if (changed) {
        // Siblings are the rows with the same pid, so the pid is read from the row, as the node
        // carries just names.
        const QVariant pid = db.scalar(QStringLiteral("select pid from department_set where id=?"), {id});
        if (db.scalar(QStringLiteral("select count(*) from department_set where department=? and pid=?"),
                      {newName, pid})
                .toInt() > 0)
            return DepartmentResult::DuplicateSibling;
    }
    // Children's keys hold their parent's name; grandchildren need no change.
    const ResultSet children = db.query(QStringLiteral("select id, department from department_set where pid=?"), {id});
    // Renaming 财务部 to 资金部 turns the child key 财务部/会计组 into 资金部/会计组. The grandchild key 会计组/一组
    // names neither and stays as it is.
    for (int r = 0; r < children.rowCount(); ++r)
        updateRow(db, kTable, QStringLiteral("id"), children.value(r, QStringLiteral("id")),
                  {{QStringLiteral("department_bak"), newName + QLatin1Char('/') + children.text(r, QStringLiteral("department"))}},
                  RowHistory::ByCaller);
    updateRow(db, kTable, QStringLiteral("id"), id,
              {{QStringLiteral("department"), newName},
               {QStringLiteral("department_bak"), (node.level == 1 ? root() : node.parentName) + QLatin1Char('/') + newName}},
              RowHistory::ByCaller);
    // An unchanged name still has its keys rewritten above but leaves no history entry.
    if (changed)
        recordDepartment(db, id, node.name, newName);
    tx.commit();
    return DepartmentResult::Done;
}

DepartmentResult deleteDepartment(Database &db, const DepartmentNode &node, const QString &grandParentName)
{
    Transaction tx(db);
    const qint64 id = departmentId(db, node);
    if (id == 0)
        throw AppError(QStringLiteral("找不到部门“%1”，它可能已被删除，请刷新后再试。").arg(node.name));
    // Judged by counting rows, not by the haschild flag.
    if (db.scalar(QStringLiteral("select count(*) from department_set where pid=?"), {id}).toInt() > 0)
        return DepartmentResult::HasChildren;
    // A top-level department has no parent row to update. For a level 3 node the parent is at
    // level 2, and its key needs the grandparent's name; for a level 2 node the parent is found by
    // its own name.
    if (node.level >= 2) {
        const DepartmentNode parent{node.level - 1, node.parentName, grandParentName};
        const qint64 parentId = departmentId(db, parent);
        // The node is still in the table and counts itself, so 1 means it is the last child.
        // Moving this below the delete would require comparing with 0.
        if (db.scalar(QStringLiteral("select count(*) as id_count from department_set where pid=?"), {parentId})
                .toInt() <= 1)
            updateRow(db, kTable, QStringLiteral("id"), parentId, {{QStringLiteral("haschild"), 0}}, RowHistory::ByCaller);
    }
    deleteRow(db, kTable, QStringLiteral("id"), id, RowHistory::ByCaller);
    recordDepartment(db, id, node.name, {});
    tx.commit();
    return DepartmentResult::Done;
}

QString departmentPath(const QStringList &namesFromTop)
{
    // Eight names are still joined, nine give an empty path, as does an empty list. Two names such
    // as 财务部 and 会计组 give 财务部/会计组.
    if (namesFromTop.isEmpty() || namesFromTop.size() > 8)
        return {};
    return namesFromTop.join(QLatin1Char('/')).trimmed();
}

} // namespace qh
