#pragma once

#include "data/GridColumns.h"

#include <QVector>

#include <QStringList>
#include <QVector>

namespace qh {

class Database;

// Applies the stored rows of fieldshow to the design columns: the k-th row by
// index_id sets column k (field, caption, width) when shown and hides it
// otherwise (a hidden column keeps its design field). More rows than columns is
// an error.
QVector<GridColumn> applyFieldShow(Database &db, const QVector<GridColumn> &design);

// A visible column of the grid as the operator left it.
struct ColumnPlacement {
    QString field;
    int width;
    int position; // present position among all columns, 0 for the first
};
// Stores widths and positions of the visible columns in one transaction.
void storeGridLayout(Database &db, const QList<ColumnPlacement> &visible);

// The captions of the shown and not-shown fields as the chooser lists them.
QStringList shownFieldCaptions(Database &db);
QStringList hiddenFieldCaptions(Database &db);
// Stores which captions are shown, in one transaction.
void storeShownFields(Database &db, const QStringList &shown, const QStringList &hidden);

// 编号, 姓名, 性别 (also spelled with four blanks between their characters) are always shown.
bool isMandatoryCaption(const QString &caption);

} // namespace qh
