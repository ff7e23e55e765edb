#pragma once

#include "RecordKinds.h"
#include "RecordRules.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace qh {

class Database;

// New side records of one kind from the first worksheet of a workbook: a
// header row of the list's captions (编号 and the kind's fields; 姓名 is
// checked against the employee when present, other columns are left alone),
// then one record of a current employee per row. The whole sheet is checked
// by the kind's entry rules before anything is written, then written in one
// transaction, or nothing.

// The headers a sheet of the kind may have, in the template's order, and the
// record column each stands for ("BID", "Name", then the fields).
struct RecordImportHeader {
    QString caption;
    QString column;
};
std::vector<RecordImportHeader> recordImportHeaders(const RecordKind &kind);

// A row as checked: the employee and the fields' values as they are stored,
// in the kind's order (compact: a sheet of 100,000 rows is kept whole until it
// is written).
struct CheckedRecord {
    QString bid, name;
    QVariantList values;
};

struct RecordImportCheck {
    std::optional<QString> refusal; // the first fault, naming its row and column
    std::vector<CheckedRecord> entries; // the rows as checked, ready to write
    int sheetRows = 0;                 // data rows read (rows without any text are skipped)
};

// Reads and checks the sheet. Throws AppError when the file cannot be read.
RecordImportCheck checkRecordImport(Database &db, const RecordKind &kind, const QString &path);

// Writes the checked rows in one transaction, with what the kind keeps beside
// them and one history entry naming the workbook and the count (as the
// personnel import does); the number written.
int importRecords(Database &db, const RecordKind &kind, const RecordImportCheck &check, const QString &workbookName);

// "成功导入 N 条劳动合同管理记录！"
QString recordImportSuccessMessage(const RecordKind &kind, int imported);

// Writes the kind's empty template: the header row alone.
void writeRecordImportTemplate(const RecordKind &kind, const QString &path);

} // namespace qh
