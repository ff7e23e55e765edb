#pragma once

#include <QString>
#include <optional>
#include <QStringList>
#include <vector>

namespace qh {

class Database;
class ListModel;

// One flat code table: where its values live, the personnel column that stores
// them (none for resignation reasons), the word its messages use, the
// permission that opens it and the names of its two windows.
struct CodeTableKind {
    const char *commandId;      // main window command
    const char *table;
    const char *valueColumn;
    const char *personnelColumn; // nullptr: renaming rewrites no record that uses the value
    const char *itemWord;        // 工种类型, 民族类型, ...
    const char *permission;
    const char *listWindow;      // TfrmGZSet, ...
    const char *entryWindow;     // Tfrmgzset_add, ...
    const char *holderTable = "baseinfo"; // the table whose personnelColumn holds the values
};

const std::vector<CodeTableKind> &codeTableKinds();
const CodeTableKind *findCodeTableKind(const QString &commandId);

// The table's values in id order, into the list.
void openCodeList(Database &db, ListModel &list, const CodeTableKind &kind);
// The values of a code table's column in id order, as the entry windows offer them.
QStringList codeValues(Database &db, const QString &table, const QString &valueColumn);
bool codeValueExists(Database &db, const CodeTableKind &kind, const QString &value);
// Adds a value with the next id (last row's id + 1, 1 for an empty table) and
// returns the id; nothing when the table holds the value already. The check,
// the id and the insert are one transaction, so two programs adding at once
// neither both add the value nor take one id.
std::optional<qint64> addCodeValue(Database &db, const CodeTableKind &kind, const QString &value);
// Renames the value with the id and, for tables with a personnel column, the
// value in every record that holds it (personnel records current and former,
// or the documents for their kinds), in one transaction.
// False (and nothing changed) when another row already has the new value.
// With `shownValue` (what the window showed), a value another program renamed
// meanwhile is not renamed again: StaleRowError.
bool renameCodeValue(Database &db, const CodeTableKind &kind, qint64 id, const QString &newValue,
                     const std::optional<QString> &shownValue = std::nullopt);
void deleteCodeValue(Database &db, const CodeTableKind &kind, qint64 id);

} // namespace qh
