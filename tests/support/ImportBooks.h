#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace qh::test {

// Writes an import workbook (.xls or .xlsx, by the name) with the template's
// headers and one row per entry: the entry's cells by header, and the cells
// every row needs to pass the import's checks (seniorities, registration
// date, 户口是否挂靠) where the entry leaves them out.
QString writeImportBook(const QString &path, const QList<QHash<QString, QString>> &rows);

// Writes a workbook whose first sheet holds exactly these rows (texts; an empty one is left out).
QString writeSheet(const QString &path, const QList<QStringList> &rows);

} // namespace qh::test
