#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace qh {

class Database;

// Corrections of current employees' personnel items from a workbook (a salary
// sheet, new telephone numbers): the first sheet has 编号 and any of the items'
// headers (the import template's or the export's captions); each row changes
// the employee of that number in the columns present only. The sheet is
// checked whole first (every value by its item's rules, every number a current
// employee's), then what would change is listed; writing it is one
// transaction with one history entry per changed item, or nothing.

struct PersonnelItemChange {
    int sheetRow = 0;
    qint64 personId = 0;
    QString bid, name;
    QString column, caption;
    QString oldValue, newValue; // as shown (dates yyyy-MM-dd)
    QVariant oldStored, newStored; // as the archive holds them
};

struct UpdateImportCheck {
    std::optional<QString> refusal; // the first fault, naming its row and column
    std::vector<PersonnelItemChange> changes; // in sheet order; cells already holding their value are left out
    int sheetRows = 0;                        // data rows read
    int employees = 0;                        // employees with a change
    QStringList captions;                     // the items the sheet holds, in its order
};

// Reads and checks the sheet. Throws AppError when the file cannot be read.
UpdateImportCheck checkUpdateImport(Database &db, const QString &path);

// Writes every change in one transaction (the history names the workbook);
// the number of items changed. Throws (nothing written) when an employee's
// item changed since the check, or the employee is gone.
int applyUpdateImport(Database &db, const UpdateImportCheck &check, const QString &workbookName);

// "共 2 名员工的 3 项内容将被更新。", or that nothing changes.
QString updateImportSummary(const UpdateImportCheck &check);
inline constexpr const char *kNothingToUpdate = "工作簿中的内容与档案相同，没有要更新的内容。";

} // namespace qh
