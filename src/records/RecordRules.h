#pragma once

#include "RecordKinds.h"
#include "data/MsgIcon.h"
#include "data/RowWrites.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <optional>

namespace qh {

class Database;
class ListModel;

// A refusal of the side-record forms: the message, its caption and icon, and the
// field that gets the focus (a record column, "BID" for 编号, or empty).
struct RecordRefusal {
    QString text;
    QString caption;
    MsgIcon icon;
    QString focusColumn;
};

// What an entry form holds: 编号, the employee's name as shown, and the texts of
// the record's fields by column (pickers as yyyy-MM-dd).
struct RecordEntry;
// A change written as an entry form's save (see saveChangedFields): only the
// fields changed from what was shown, onto the record as it was read; throws
// StaleRowError naming the fields another program changed meanwhile.
void changeRecordAsShown(Database &db, const RecordKind &kind, qint64 id, const Record &read, const RecordEntry &shown,
                         const RecordEntry &entered);
void changeStandaloneAsShown(Database &db, const RecordKind &kind, qint64 id, const Record &read,
                             const QHash<QString, QString> &shown, const QHash<QString, QString> &entered);

struct RecordEntry {
    QString bid;
    QString name;
    QHash<QString, QString> values;
};

// A condition ANDed to the list statement, with its bound values.
struct RecordFilter {
    QString condition;
    QVariantList params;
};

// Opens the kind's list (all records, or those of the filter) on `list`, written back to the kind's table by ID.
void openRecordList(Database &db, ListModel &list, const RecordKind &kind, const RecordFilter &filter = {});

// An employee's values for the form's employee fields (Name, Department,
// EmployDate as yyyy-MM-dd, and the last party-dues payment df_scjfsj, df_ljjfcs), by column: the current holder of the number, or
// with `formerToo` also a former one; nothing when nobody has the number.
std::optional<QHash<QString, QString>> currentEmployee(Database &db, const QString &bid, bool formerToo = false);

// The check of one field when it is left, also run again on saving: a date text
// is written yyyy-MM-dd, an empty amount or count becomes "0". Nothing when the text is fine.
std::optional<RecordRefusal> checkFieldText(const RecordKind &kind, const RecordField &field, QString &text);
// The same check, and the value as a save stores it (when `stored` is given).
std::optional<RecordRefusal> checkedFieldValue(const RecordKind &kind, const RecordField &field, QString &text,
                                               QVariant *stored);

// The derived date (leave: 销假日期) for a start date and a number of days; empty when either is missing.
QString derivedDateText(const QString &from, const QString &days);

// Every check of 确定(&O) in the form's order; date and amount texts are normalised in `entry`.
std::optional<RecordRefusal> checkRecordEntry(Database &db, const RecordKind &kind, RecordEntry &entry);

// The writes of a record, each in one transaction with what the kind keeps
// beside it. The lists showing the kind follow once it commits.
// Adds the record under the next ID and returns it.
qint64 addRecord(Database &db, const RecordKind &kind, const RecordEntry &entry);
// A field's checked text as a save stores it (amounts as numbers, counts as integers).
QVariant storedFieldValue(const RecordField &field, const QString &text);
// What a save of the employee's records keeps beside them (party dues: the chain).
void followRecordsOf(Database &db, const RecordKind &kind, const QString &bid);
// The same, the history naming `command` (an import) instead of the kind's add command.
qint64 addRecord(Database &db, const RecordKind &kind, const RecordEntry &entry, const QString &command);
// Changes the record with the ID (not its ID or BID).
void changeRecord(Database &db, const RecordKind &kind, qint64 id, const RecordEntry &entry);
// Changes only the given columns of the record (all of them when none is given).
void changeRecordColumns(Database &db, const RecordKind &kind, qint64 id, const RecordEntry &entry,
                         const QStringList &columns);
// Deletes the record with the ID.
void deleteRecord(Database &db, const RecordKind &kind, qint64 id);

// The return of a leave checks only what it can change: the days (written
// back normalised into the entry).
std::optional<RecordRefusal> checkReturnEntry(const RecordKind &kind, RecordEntry &entry);
// Writes the return of the record: the days, the date they give and the state.
void saveReturn(Database &db, const RecordKind &kind, qint64 id, const RecordEntry &entry);

// Party dues: the employee's last payment date and count follow the latest
// remaining payment (by start date): its start date and its count + 1; empty and 0 without payments.
void syncDuesChain(Database &db, const QString &bid);

// The search form's choice.
struct RecordSearch {
    int criterion = -1; // index into kind.criteria
    bool fuzzy = true;
    QString text;
    QDate from, to;
    QString moneyOperator = QStringLiteral("=");
    QString amount; // the amount or number of a Money or Integer criterion
    QString choice; // the item of a Choice criterion
};
// The operators a money criterion offers.
const QStringList &moneyOperators();
// The filter of a search: text criteria by like (fuzzy) or equality (exact),
// dates by range, amounts by the chosen operator. Refusal "请选择查询依据！"
// without a criterion, the money message for an amount that is none.
std::optional<RecordRefusal> recordSearchFilter(const RecordKind &kind, const RecordSearch &search, RecordFilter &filter);

// The reminder filter: records of current employees whose column lies from
// `today` to `today` + `days`, both included.
RecordFilter expiryFilter(const RecordKind &kind, const ExpiryItem &item, const QDate &today, int days);
// The kind's number of reminder days from the settings row.
int expiryDays(Database &db, const RecordKind &kind);

// "输入的不是货币型数据！请检查。"
QString notMoneyMessage();

// Records that stand on their own (the note books: no employee). Their
// texts by column: required fields first (caption "提示"), then the
// single-quote checks; the texts are trimmed on the way.
std::optional<RecordRefusal> checkStandaloneEntry(const RecordKind &kind, QHash<QString, QString> &values);
// Adds the row in one transaction (id = the last id + 1) and returns its id.
qint64 addStandaloneRecord(Database &db, const RecordKind &kind, const QHash<QString, QString> &values);
// Changes exactly the row with the id, in one transaction.
void changeStandaloneRecord(Database &db, const RecordKind &kind, qint64 id, const QHash<QString, QString> &values);

} // namespace qh
