/*
 * Hands the employee chosen in the picker over to the entry form that asked for one. A static
 * table gives, for each caller, the form fields to fill and the list columns they come from.
 * pickedFieldsFor looks the caller up there and reads the values out of the chosen row, while
 * pickerListSql supplies the list itself. The two belong together: a list column named in the
 * table must also be selected by the query.
 */
#include "PickerCallers.h"

#include "data/ListModel.h"

#include <QVector>

namespace qh {

namespace {

// How a form column takes its value from the picker's list.
enum class Conversion { Text, IntegerOrZero };
struct PickedField {
    const char *formColumn; // the caller's form field
    const char *listColumn; // column of the picker's list
    // Left out in most table entries, which then copy the column's text unchanged.
    Conversion conversion = Conversion::Text;
};

struct CallerFields {
    PickerCaller caller;
    QVector<PickedField> fields;
};

const QVector<CallerFields> &callerFields()
{
    // The pairs that several callers share; form field and list column have the same name here.
    static const PickedField number{"BID", "BID"};
    static const PickedField name{"Name", "Name"};
    static const PickedField department{"Department", "Department"};
    static const PickedField employed{"EmployDate", "EmployDate"};
    static const QVector<CallerFields> table = {
        {PickerCaller::Contract, {number, name, employed}},
        {PickerCaller::Training, {number, name, department, employed}},
        {PickerCaller::Certificate, {number, name}},
        {PickerCaller::Post, {number, name, employed}},
        {PickerCaller::Salary, {number, name, employed, department}},
        {PickerCaller::Injury, {number, name, employed, department}},
        {PickerCaller::Leave, {number, name, department}},
        {PickerCaller::PartyDues,
         {number, name, department, employed, {"Pre_Jfsj", "df_scjfsj"}, {"Ljjfcs", "df_ljjfcs", Conversion::IntegerOrZero}}},
        {PickerCaller::AddressBook,
         {{"name", "Name"}, {"OfficePhone", "Phone1"}, {"MobilePhone", "Mobile"}, {"Email", "Email"}}},
    };
    return table;
}

} // namespace

// A caller without a table entry, such as None, gets an empty list, so nothing is filled in.
PickedFields pickedFieldsFor(PickerCaller caller, const ListModel &list, int row)
{
    PickedFields picked;
    for (const CallerFields &c : callerFields()) {
        if (c.caller != caller)
            continue;
        for (const PickedField &f : c.fields) {
            const QString column = QLatin1String(f.listColumn);
            // The integer path always yields digits, so the form's count field never receives an
            // empty text.
            const QString value = f.conversion == Conversion::IntegerOrZero ? QString::number(list.integer(row, column))
                                                                            : list.text(row, column);
            picked.append({QLatin1String(f.formColumn), value});
        }
    }
    return picked;
}

QString pickerListSql(const QString &condition)
{
    QString sql = QStringLiteral("select BID,Name,Sex,Nation,NativePlace,Address,EmployDate,Department,df_scjfsj,"
                                 "df_ljjfcs,Phone1,Mobile,Email from baseinfo where ");
    // The fixed sflz=0 test comes last, so the where clause is complete with or without a
    // condition.
    if (!condition.isEmpty())
        sql += condition + QStringLiteral(" and ");
    return sql + QStringLiteral("sflz=0");
}

} // namespace qh
