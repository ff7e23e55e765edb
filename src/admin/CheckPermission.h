#pragma once

#include <QString>

namespace qh {

// The gate in front of every command: reads the current operator's column
// afresh and shows "对不起，您没有这个权限！" when it is not set.
bool CheckPermission(const QString &column);

} // namespace qh
