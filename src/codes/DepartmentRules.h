#pragma once

#include <QString>
#include <QStringList>

namespace qh {

class Database;

// The department tree: rows of department_set linked by pid, each with its path
// key department_bak = parent's name + "/" + own name ("部门列表/" + name at the
// top level). Top-level departments are looked up by name among pid 0 only.
inline constexpr char kDepartmentRoot[] = "部门列表";

// Where a node sits: its level (1 = top level), its name and its parent's name
// (the root caption for level 1).
struct DepartmentNode {
    int level = 0;
    QString name;
    QString parentName;
    QString pathKey() const { return parentName + QLatin1Char('/') + name; }
};

enum class DepartmentResult { Done, DuplicateTopLevel, DuplicateSibling, HasChildren };

// Adds `name` under `parent` (level 0 = the root) in one transaction and marks the parent as having children.
DepartmentResult addDepartment(Database &db, const DepartmentNode &parent, const QString &name);
// Renames the node, rewriting its children's path keys, in one transaction.
DepartmentResult renameDepartment(Database &db, const DepartmentNode &node, const QString &newName);
// Deletes a node without children, clearing the parent's flag when it was the last child.
DepartmentResult deleteDepartment(Database &db, const DepartmentNode &node, const QString &grandParentName);

// The id of a node's row (0 when not found).
qint64 departmentId(Database &db, const DepartmentNode &node);

// The children of a node in id order, read afresh: the top-level departments for
// the root (level 0), none for a node whose row no longer exists.
struct DepartmentChild {
    QString name;
    bool hasChildren;
};
QList<DepartmentChild> departmentChildren(Database &db, const DepartmentNode &parent);

// The picked path: names from level 1 down to the node, joined by "/"; empty beyond level 8.
QString departmentPath(const QStringList &namesFromTop);

} // namespace qh
