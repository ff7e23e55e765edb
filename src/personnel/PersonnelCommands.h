#pragma once

#include <QList>

class QWidget;

namespace qh {

class DM_Data;

// 删除(&D) on rows of the main list (UniQuery1): asks, tests that every picked employee still exists, then removes
// them with their records. True when rows were removed (the list then lacks them).
bool deletePersons(DM_Data &data, const QList<int> &rows, QWidget *parent);

// 重新计算工龄: asks, recomputes every current employee's seniority and says so.
// True when recomputed (the caller reloads the list).
bool recomputeSeniorityCommand(DM_Data &data, QWidget *parent);

} // namespace qh
