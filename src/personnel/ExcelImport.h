#pragma once

#include "data/ListModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qh {

class Database;

// Bulk registration from the first worksheet of an Excel workbook: one
// employee per row under a header row of the 49 captions below (in any
// order). The whole sheet is checked before the first row is written; the
// rows are then written in one transaction, each checked again on the way,
// so a file changed in between can never be imported in part.

enum class ImportValue { Text, Date, Integer };

struct ImportColumn {
    const char *header; // the header cell's text
    const char *column; // baseinfo column
    ImportValue kind;
};

// The 49 columns in the template's order.
const std::vector<ImportColumn> &importColumns();
// Headers whose cells a row must fill (shown red in the template).
bool isRequiredImportHeader(const QString &header);

// Called after every row read with the rows done and the rows in all.
using ImportProgress = std::function<void(int done, int total)>;

// The data rows of the sheet: the rows after the header that hold any text;
// `progress` hears of each row counted (with a total of 0: not known yet).
int countImportRows(const QString &path, const ImportProgress &progress = {});

class ImportRows;

struct ImportCheck {
    std::optional<QString> refusal; // the message shown to the operator
    int rows = 0;                   // data rows read
    // The rows as read and checked (no refusal): what importChecked writes.
    std::shared_ptr<const ImportRows> sheet;
};

// The checking pass: reads the whole sheet once into compact rows and checks
// them. Throws AppError when the file cannot be read.
ImportCheck checkImportFile(Database &db, const QString &path, const ImportProgress &progress = {});

struct ImportOutcome {
    int imported = 0;
    int discarded = 0; // rows read without a number
};

// Writes one personnel row (the main window appends it to its list).
using PersonInserter = std::function<void(const Record &)>;
// The import pass over the rows the check read, inside one transaction, each
// row checked again against the archive; throws AppError (the transaction
// rolled back) when a row fails. The history names `workbookName`.
ImportOutcome importChecked(Database &db, const ImportCheck &check, const QString &workbookName,
                            const PersonInserter &insert, const ImportProgress &progress = {});
// Reads the file and imports it the same way (the rules, row by row, in one
// transaction); throws AppError when the file cannot be read or a row fails.
ImportOutcome importFile(Database &db, const QString &path, const PersonInserter &insert,
                         const ImportProgress &progress = {});
// Inserts straight into baseinfo (for callers without a list).
PersonInserter tableInserter(Database &db);

QString importSuccessMessage(const ImportOutcome &outcome);

// The cell text as a stored date (yyyy-MM-dd), or nothing when it is not one.
std::optional<QString> importDate(const QString &text);
// The cell text as an integer, or nothing when it is not a whole number.
std::optional<int> importInteger(const QString &text);

} // namespace qh
