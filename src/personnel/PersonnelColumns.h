#pragma once

#include "personnel/PersonnelList.h"
#include "data/GridColumns.h"

#include <QVector>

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

} // namespace qh
