#include "NavigationFilters.h"
#include "data/PersonnelItems.h"
#include "data/SqlDialect.h"

namespace qh {

namespace {

// A category whose values are a code table's: the item's own caption key,
// table, value column and personnel column.
NavigationCategory codedCategory(const char *column)
{
    const PersonnelItem &item = personnelItem(column);
    return {item.captionKey, nullptr, item.codeTable, item.codeColumn, item.column, {}};
}

// A category with fixed values; a caption nobody renames is the item's plain caption.
NavigationCategory fixedCategory(const char *column, QStringList values)
{
    const PersonnelItem &item = personnelItem(column);
    return {item.captionKey, item.captionKey ? nullptr : item.caption, nullptr, nullptr, item.column, std::move(values)};
}

} // namespace

const std::vector<NavigationCategory> &navigationCategories()
{
    static const std::vector<NavigationCategory> categories = {
        {"Department", nullptr, "department_set", "department", "Department", {}},
        codedCategory("Business"),
        codedCategory("WorkType"),
        codedCategory("Technical"),
        codedCategory("Literacy"),
        codedCategory("Specialty"),
        codedCategory("Polity"),
        codedCategory("Marriage"),
        codedCategory("Nation"),
        fixedCategory("Hkgk", {QStringLiteral("是"), QStringLiteral("否")}),
        fixedCategory("Sex", {QStringLiteral("男"), QStringLiteral("女")}),
    };
    return categories;
}

PersonnelFilter navigationFilter(int level, int categoryIndex, const QString &name, const QString &parentName)
{
    if (level <= 1 || categoryIndex < 0 || categoryIndex >= int(navigationCategories().size()))
        return {};
    if (categoryIndex == kDepartmentCategory) {
        // Containment, as in "Department like '%name%'", without treating % or _ in names as wildcards.
        const QString part = level == 2 ? name.trimmed() : parentName.trimmed() + QLatin1Char('/') + name.trimmed();
        return {sql::containsText(QStringLiteral("Department")), {part}};
    }
    const NavigationCategory &c = navigationCategories()[size_t(categoryIndex)];
    return {QStringLiteral("%1=?").arg(QLatin1String(c.filterColumn)), {name.trimmed()}};
}

} // namespace qh
