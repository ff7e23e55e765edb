/*
 * Derives the grid's columns from the shared personnel item table, once on first use, and looks
 * them up by field.
 */
#include "PersonnelColumns.h"

#include "data/Database.h"
#include "data/ListModel.h"
#include "data/PersonnelItems.h"

namespace qh {

const QVector<GridColumn> &personnelDesignColumns()
{
    static const QVector<GridColumn> columns = [] {
        QVector<GridColumn> all;
        for (const PersonnelItem &item : personnelItems()) {
            // Items without a positive width get no grid column.
            if (item.width > 0)
                all << gridColumnOf(item);
        }
        return all;
    }();
    return columns;
}

const GridColumn *personnelDesignColumn(const QString &field)
{
    // The pointer returned stays valid because the list is static and constant.
    for (const GridColumn &c : personnelDesignColumns()) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace qh
