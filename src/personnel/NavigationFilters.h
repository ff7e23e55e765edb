#pragma once

#include "personnel/PersonnelList.h"

#include <QStringList>
#include <vector>

namespace qh {

// A personnel category of the navigation tree: its caption item, where its
// values come from and the column a value filters.
struct NavigationCategory {
    const char *itemKey;     // zdsz key of the caption; nullptr for the fixed caption below
    const char *fixedCaption;
    const char *codeTable;   // nullptr for fixed values
    const char *valueColumn;
    const char *filterColumn;
    QStringList fixedValues;
};
const std::vector<NavigationCategory> &navigationCategories();
// The departments come first.
inline constexpr int kDepartmentCategory = 0;

// The filter for a node: level 0 and 1 show everybody; a top-level department
// finds every path containing its name; deeper departments the pair parent/name;
// other values compare exactly.
PersonnelFilter navigationFilter(int level, int categoryIndex, const QString &name, const QString &parentName);

} // namespace qh
