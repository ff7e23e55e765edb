#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qh {

class Database;

// A column of a side-record list window's grid.
struct RecordColumn {
    const char *field;
    const char *title;
    const char *captionKey = nullptr; // personnel item whose custom caption replaces the title
    int width = 100;                  // pixels
};

// One kind of dated side record kept per employee (contracts, training, ...):
// its table, the command and permission that open its list window, the list's
// statement and grid columns, and its printout.
struct RecordKind {
    const char *table;
    const char *commandId;  // main window command
    const char *permission; // opens the list window
    const char *listCaption;
    const char *reportTemplate;
    QVector<RecordColumn> columns;
};

const QVector<RecordKind> &recordKinds();
const RecordKind *findRecordKind(const QString &table);

// The list window's statement: the records joined to their employee's name,
// employment date and department. `condition` (SQL with ? placeholders) is
// ANDed to the join; empty for all rows.
QString recordListSql(const RecordKind &kind, const QString &condition = {});

// Grid titles with the custom captions of the personnel items applied.
QStringList recordColumnTitles(Database &db, const RecordKind &kind);

} // namespace qh
