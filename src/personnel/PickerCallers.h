#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qh {

class ListModel;

// The entry forms that pick an employee, each receiving its own fields.
enum class PickerCaller { None, Contract, Training, Certificate, Post, Salary, Injury, Leave, PartyDues, AddressBook };

// The caller's form columns and their values, in the order of the callers table.
using PickedFields = QList<QPair<QString, QString>>;

// What a caller's form receives from a row of the picker's list (pickerListSql).
PickedFields pickedFieldsFor(PickerCaller caller, const ListModel &list, int row);

// The picker's list of current employees, narrowed by a condition when given.
QString pickerListSql(const QString &condition = {});

} // namespace qh
