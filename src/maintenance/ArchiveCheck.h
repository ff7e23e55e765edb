#pragma once

#include <QStringList>

#include "data/ChainAnchors.h"

namespace qh {

class Database;

// The engine's integrity check and the archive's own rules (unique numbers of
// current employees, no quotes in numbers, names present, one settings row,
// department child marks, side and history records that belong to somebody):
// one line per finding, none for a sound archive.
QStringList archiveFindings(Database &db);
// The same, and the first of the anchors (the history's heads written down
// elsewhere) that the history no longer holds.
QStringList archiveFindings(Database &db, const QList<ChainAnchor> &anchors);

} // namespace qh
