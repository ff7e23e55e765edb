#pragma once

#include "personnel/PickerCallers.h"
#include "data/GridColumns.h"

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
    ColumnKind kind = ColumnKind::Text;
    bool footerSum = false;           // the footer shows the sum of the shown rows
};

// How an entry field takes and checks its value.
enum class EntryKind {
    Text,       // plain text, trimmed
    DateText,   // a text box for a date that may stay empty; normalised to yyyy-mm-dd when left
    OptionalDate, // a date box with a calendar that may stay empty (and says so)
    DatePicker, // a date picker; always holds a date
    Money,      // an exact amount; empty becomes "0"
    Integer,    // a whole number of digits only; empty becomes "0"
    Choice,     // one of a fixed list of texts
    EditableChoice, // a list of suggestions in which any text may be typed
    Memo,       // several lines; Enter makes a new line there
};

struct RecordField {
    const char *column;
    const char *caption;
    const char *objectName;
    EntryKind kind = EntryKind::Text;
    // Shown when the field is empty on saving (caption "提醒"); nullptr when it may stay empty.
    const char *requiredMessage = nullptr;
    // A date picker of a new record starts this many days from today.
    int daysFromToday = 0;
    QStringList choices = {};     // the items of a Choice field; a new record takes the first, fixed
    const char *zeroMessage = nullptr; // an Integer field that must not be 0 says this
    const char *quoteMessage = nullptr; // a field that must not hold a single quote says this
    const char *requiredCaption = nullptr; // the caption of requiredMessage when not "提醒"
    bool groupsDigits = false; // an Integer field shown with thousands separators (1,234)
};

// The employee's values an entry form shows beside 编号 (read-only): picked,
// looked up when 编号 is left, filled when a record is edited.
struct EmployeeField {
    const char *column; // baseinfo column: Name, Department or EmployDate
    const char *caption;
    const char *objectName;
    const char *captionKey = nullptr; // custom caption of the label
};

enum class CriterionKind { Text, Date, Money, Integer, Choice };

struct RecordCriterion {
    const char *caption;
    const char *column; // qualified: "ldht.BID", "baseinfo.Name"
    CriterionKind kind = CriterionKind::Text;
    QStringList choices = {}; // the items of a Choice criterion
};

// An item of a reminder menu: the records whose `column` falls from today to
// today + the settings column's number of days.
struct ExpiryItem {
    const char *caption;
    const char *column;
    const char *emptyMessage;
    const char *extraCondition = nullptr; // SQL without values ANDed to the range, e.g. the open state
};

// A date that follows another date and a number of days (leave: Xjrq = Qjrq + Qjts).
struct DerivedDate {
    const char *from = nullptr;
    const char *days = nullptr;
    const char *target = nullptr;
};

// What a save does beside the record, in the same transaction.
enum class RecordHook {
    None,
    PartyDuesChain, // the employee's last payment date and count follow the latest remaining payment
};

// A memo of the printout that takes a custom caption of a personnel item.
struct ReportCaptionMemo {
    const char *memo;
    const char *captionKey;
};

// One kind of dated side record kept per employee (contracts, training, ...):
// everything its list window, entry form, search form, printout and the
// command line differ in. The windows of src/records are built from it.
struct RecordKind {
    RecordKind(const char *table, const char *commandId, const char *permission, const char *listCaption,
               const char *reportTemplate, QVector<RecordColumn> columns)
        : table(table), commandId(commandId), permission(permission), listCaption(listCaption),
          reportTemplate(reportTemplate), columns(std::move(columns))
    {
    }

    const char *table;
    const char *commandId;  // main window command
    const char *permission; // opens the list window; also the stem of _add, _edit, _delete, _edit_report
    const char *listCaption;
    const char *reportTemplate;
    QVector<RecordColumn> columns;

    // Messages of the list window: nothing to change, nothing to delete, the
    // deletion question ("%1" stands for the employee's name) and the export question.
    const char *nothingToEdit = nullptr;
    const char *nothingToDelete = nullptr;
    const char *deleteQuestion = nullptr;
    const char *exportQuestion = nullptr;

    const char *entryCaptionAdd = nullptr;
    const char *entryCaptionEdit = nullptr;
    QVector<EmployeeField> employeeFields;
    QVector<RecordField> fields;
    const char *mismatchMessage = "编号与姓名不匹配，请检查！";
    const char *addedMessage = nullptr;
    const char *changedMessage = nullptr;
    // Editing fills the employee fields from the list except these (training leaves its employment date empty).
    QStringList editLeavesEmpty;
    // After a record is added these fields keep their values for the next one.
    QStringList keptAfterAdd;
    // Who the employee picker fills; None: the form has no picker.
    PickerCaller pickerCaller = PickerCaller::None;
    // Leaving 编号 also finds employees who have left (saving still refuses them).
    bool lookupFindsFormer = false;
    // Record fields that leaving 编号 or picking fills from the employee: (baseinfo column, record column).
    QVector<QPair<const char *, const char *>> lookupFills;
    // The employee check comes after the record's own checks (leave).
    bool employeeCheckLast = false;
    const char *dateMessage = "请输入正确的日期格式！如：2008-08-08";
    DerivedDate derivedDate;
    RecordHook hook = RecordHook::None;

    const char *addCaption = "新增";
    // The tool bar's separator beside the add command: after it (contracts) or before it (the other kinds).
    bool separatorAfterAdd = false;
    // A history list (transfers, resignations): no 新增 and 修改, the hint says only how to sort.
    bool history = false;
    // The number's holder a row is shown with: by default the current one, else
    // the earliest former one; a kind may give its own expression for the
    // holder's baseinfo.id (resignations: the former employee who left).
    const char *holderId = nullptr;
    // A list that is not records joined to their holder (the archive of former
    // employees): its own statement, to which a search's condition is ANDed,
    // its order, and the key its rows are deleted by.
    const char *listStatement = nullptr;
    const char *listOrder = nullptr;
    const char *keyColumn = "ID";
    // The list window's own commands: permission checks on its commands, the
    // print button's caption, whether the template can be designed, the grid's
    // hint (nullptr: the usual one), the footer's label and the printout's
    // memo that gets the row count after its prefix.
    bool permissionsInside = true;
    // Rows of their own (the note books): no employee in the entry form, its
    // fields in one column, 保存(&S) and 退出(&X), messages under "提醒".
    bool standalone = false;
    const char *printCaption = "报表打印";
    bool designable = true;
    const char *listHint = nullptr;
    const char *footerLabel = "合计:";
    const char *countMemo = nullptr;
    const char *countPrefix = nullptr;
    const char *nothingToExport = "表格内没有要导出的数据！";
    const char *nothingToPrint = "没有要打印的数据！";

    // The return of a leave ("销假"): the state column and its returned value; nullptr for kinds without.
    const char *stateColumn = nullptr;
    const char *returnedState = nullptr;

    const char *searchCaption = "查询系统";
    const char *searchGroup = nullptr;
    QVector<RecordCriterion> criteria;

    QVector<ReportCaptionMemo> reportMemos;

    // The reminder menu (contracts: "到期提醒"), or a plain button when it has one item; empty for none.
    const char *expiryButton = nullptr;
    const char *expiryHint = nullptr;
    const char *expiryDaysSetting = nullptr; // baseset column with the number of days
    QVector<ExpiryItem> expiryItems;

    QString permissionFor(const char *suffix) const { return QLatin1String(permission) + QLatin1String(suffix); }
};

// A text of a kind's descriptor (UTF-8) as the windows show it.
inline QString kindText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QVector<RecordKind> &recordKinds();
const RecordKind *findRecordKind(const QString &table);

// The list window's statement: the records joined to their employee's name,
// employment date and department. A number held by a current employee and by
// former ones shows its records once, with the current holder (or, when all
// have left, the earliest). `condition` (SQL with ? placeholders) is ANDed to
// the join; empty for all rows. The rows come in the kind's order (as they
// were entered, unless the kind orders them otherwise).
QString recordListSql(const RecordKind &kind, const QString &condition = {});
// The same statement without its order, for a caller that adds conditions and its own order.
QString recordSelectSql(const RecordKind &kind, const QString &condition = {});

// Grid titles with the custom captions of the personnel items applied.
QStringList recordColumnTitles(Database &db, const RecordKind &kind);

} // namespace qh
