#pragma once

#include <QStringList>

namespace qh {

// The files the build stages beside the programs and the program reads (the
// programs, the .xls helper, the archive, the templates, the icon, the region
// file, qinghe.ini), by name; generated from the build's own staging lists.
const QStringList &stagedFileNames();
// The folders staged beside them (report templates, the manual).
const QStringList &stagedFolderNames();

} // namespace qh
