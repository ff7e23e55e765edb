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
// Reinstatements ("员工复职信息").
const RecordKind &reinstatementHistory();
// The former employees' personnel records ("离职员工历史档案信息"): its own
// statement over baseinfo, the 47 personnel criteria, the record card printout.
const RecordKind &formerEmployeeArchive();
// The history kind of a table (personchang, lzda, fzda), or nullptr.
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
// Writes the personchang row and the employee's new values, in one transaction.
void saveTransfer(Database &db, const EmployeeNow &employee, const TransferEntry &entry);

struct ResignationEntry {
    QDate date;
    QString operatorName;
    QString reason;
};
std::optional<RecordRefusal> checkResignation(const ResignationEntry &entry);
// Writes the lzda row and marks exactly this employee (by row key) as left, in
// one transaction. DbError when the employee's row is gone or has left
// meanwhile: nothing is written then.
void saveResignation(Database &db, const EmployeeNow &employee, const ResignationEntry &entry);

// Deletes a former employee's personnel record for good, with what is
// recorded under the number unless another personnel row still holds it; in
// one transaction. DbError (nothing deleted) when the row is gone or the
// employee has returned meanwhile.
void removeFormerEmployee(Database &db, qint64 personId, const QString &bid);

// ---------------------------------------------------------------- reinstatement

// The resigned employees the reinstatement window offers: each resignation row
// with the former employee who holds its number (current holders of the number
// are not the ones who left). With `numberOrName` only the exact matches.
void openResignedEmployees(Database &db, ListModel &list, const QString &numberOrName = {});

// A resignation row as it was chosen: both row keys and the values at leaving.
struct ResignedEmployee {
    qint64 resignationId = 0; // lzda.ID
    qint64 personId = 0;      // baseinfo.id
    QString bid, name;
    QString leftOn, department, workType, technical, business, reason, registeredBy;
};
ResignedEmployee resignedEmployeeAt(const ListModel &list, int row);

struct ReinstatementEntry {
    QString department, workType, technical, business;
    QDate date;
    QString reason, operatorName;
};
// In order: no employee chosen (focus "List"), department empty, reason empty.
std::optional<RecordRefusal> checkReinstatement(const std::optional<ResignedEmployee> &chosen,
                                                const ReinstatementEntry &entry);

// The number the returning employee gets: the old one when no current employee
// holds it, else the old one with the first of "A", "B", ... "Z", "AA", ...
// that no current employee holds.
QString reinstatementNumber(Database &db, const QString &bid);
// "当前已存在〖0012〗编号,该复职人员\n\n编号系统将重新命名为〖0012A〗！"
QString renumberedMessage(const QString &oldNumber, const QString &newNumber);

// In one transaction: exactly the chosen personnel row (by key, still left)
// returns under `newNumber` with the new values, the fzda row is written with
// the values at leaving, the chosen lzda row is deleted. DbError (nothing
// written) when the row has returned or gone, the resignation row is gone, or
// a current employee took the number meanwhile.
void saveReinstatement(Database &db, const ResignedEmployee &chosen,
                       const ReinstatementEntry &entry, const QString &newNumber);

} // namespace qh
