#include "NavigationFilters.h"
#include "data/SqlDialect.h"

namespace qh {

const std::vector<NavigationCategory> &navigationCategories()
{
    static const std::vector<NavigationCategory> categories = {
        {"Department", nullptr, "department_set", "department", "Department", {}},
        {"Business", nullptr, "business_set", "business", "business", {}},
        {"WorkType", nullptr, "worktype_set", "worktype", "worktype", {}},
        {"Technical", nullptr, "technical_set", "technical", "Technical", {}},
        {"Literacy", nullptr, "literacy_set", "literacy", "Literacy", {}},
        {"Specialty", nullptr, "specialty_set", "specialty", "Specialty", {}},
        {"Polity", nullptr, "polity_set", "polity", "Polity", {}},
        {"Marriage", nullptr, "marriage_set", "hyzk", "Marriage", {}},
        {"Nation", nullptr, "nation_set", "nation", "Nation", {}},
        {"Hkgk", nullptr, nullptr, nullptr, "Hkgk", {QStringLiteral("是"), QStringLiteral("否")}},
        {nullptr, "性别", nullptr, nullptr, "Sex", {QStringLiteral("男"), QStringLiteral("女")}},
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
