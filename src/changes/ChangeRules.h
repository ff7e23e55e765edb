#pragma once

#include "records/RecordKinds.h"
#include "records/RecordRules.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qh {

class Database;
class ListModel;

// The history lists of the personnel changes, shown by the side-record list
// window: transfers ("员工调动信息") and resignations ("员工离职信息").
const RecordKind &transferHistory();
const RecordKind &resignationHistory();
// The history kind of a table (personchang, lzda), or nullptr.
const RecordKind *findHistoryKind(const QString &table);

// A current employee as a change finds them: the row key and the four values a change moves.
struct EmployeeNow {
    qint64 rowId = 0;
    QString bid, name, department, workType, business, technical;
};
std::optional<EmployeeNow> currentEmployeeNow(Database &db, const QString &bid);

struct TransferEntry {
    QDate date;
    QString operatorName;
    QString department, workType, business, technical, memo;
};
// "请输入调动后的信息！" when all four new values are empty.
std::optional<RecordRefusal> checkTransfer(const TransferEntry &entry);
// Writes the personchang row and moves the employee's row of the personnel list, in one transaction.
void saveTransfer(Database &db, ListModel &personnel, const EmployeeNow &employee, const TransferEntry &entry);

struct ResignationEntry {
    QDate date;
    QString operatorName;
    QString reason;
};
std::optional<RecordRefusal> checkResignation(const ResignationEntry &entry);
// Writes the lzda row and marks exactly this employee (by row key) as left, in
// one transaction; then the personnel list is read again. DbError when the
// employee's row is gone or has left meanwhile: nothing is written then.
void saveResignation(Database &db, ListModel &personnel, const EmployeeNow &employee, const ResignationEntry &entry);

} // namespace qh
