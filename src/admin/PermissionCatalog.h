#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qh {

// One gated command: its yes/no column in table operator and where the
// permission window shows it.
struct Permission {
    const char *column;
    const char *group; // UTF-8
    const char *item;  // UTF-8
};

// The 110 permission columns; the only names a permission check may put into a statement.
const std::vector<Permission> &permissionCatalog();
const Permission *findPermission(const QString &column);
// The seven groups in tree order.
QStringList permissionGroups();

} // namespace qh
