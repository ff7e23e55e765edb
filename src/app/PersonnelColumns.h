#pragma once

#include "ui/DataGrid.h"

#include <QString>
#include <QVariantList>
#include <QVector>

namespace qh {

class Database;
class ListModel;

// The 47 design columns of the personnel grid, in their design order.
const QVector<GridColumn> &personnelDesignColumns();
// The design column showing a field (matched ignoring case), or nullptr.
const GridColumn *personnelDesignColumn(const QString &field);

// Rows of current employees for the personnel list: every column but the photo,
// which the list never shows and which would cost memory for nothing.
struct PersonnelFilter {
    QString condition; // SQL with ? placeholders, ANDed with sflz=0; empty for all
    QVariantList params;
};
QString personnelListSql(const QString &condition);
void loadPersonnelList(Database &db, ListModel &list, const PersonnelFilter &filter = {});

} // namespace qh
