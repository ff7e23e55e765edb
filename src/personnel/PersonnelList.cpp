#include "PersonnelList.h"

#include "data/ListModel.h"
#include "data/PersonnelItems.h"

#include <QStringList>

namespace qh {

QString personnelListSql(const QString &condition)
{
    // Every personnel item, with the row key before them and the state the
    // commands read (photo kind, status, the party-dues chain) after.
    static const QString columns = [] {
        QStringList names{QStringLiteral("id")};
        for (const PersonnelItem &item : personnelItems())
            names << QLatin1String(item.column);
        names << QStringLiteral("p_type") << QStringLiteral("sflz") << QStringLiteral("df_scjfsj")
              << QStringLiteral("df_ljjfcs");
        return names.join(QStringLiteral(", "));
    }();
    const QString where = condition.isEmpty() ? QStringLiteral("sflz=0")
                                              : QStringLiteral("(%1) and sflz=0").arg(condition);
    return QStringLiteral("select %1 from baseinfo where %2 order by id").arg(columns, where);
}

void loadPersonnelList(Database &db, ListModel &list, const PersonnelFilter &filter)
{
    list.open(db, personnelListSql(filter.condition), filter.params);
    // Names the table and key column for writes made through the list.
    list.setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
}

} // namespace qh
