#pragma once

#include <QVector>

namespace qh {

// What kind of field shows a personnel column in the entry windows.
enum class PersonFieldKind {
    Text,       // one-line text box
    Number,     // the personnel number
    Sex,        // drop-down "男"/"女", typing accepted
    Code,       // drop-down filled from a code table, typing accepted
    Date,       // date picker
    Seniority,  // integer text box filled from a date picker
    Operator,   // drop-down of operator names, typing accepted
    Department, // department path with its picker button
    YesNo,      // choose-only drop-down "是"/"否"
    Memo        // multi-line text on its own tab page
};

// One field of the registration and editing windows.
struct PersonField {
    const char *column;     // column of baseinfo
    const char *label;      // built-in label
    const char *captionKey; // item key of zdsz; nullptr for items with a fixed caption
    PersonFieldKind kind;
    const char *codeTable = nullptr; // for Code fields
    const char *codeColumn = nullptr;
};

// The groups in their order on screen, which is also the tab order.
const QVector<PersonField> &basicInfoFields(); // group "基本信息"
const QVector<PersonField> &unitInfoFields();  // group "单位信息"
const QVector<PersonField> &memoFields();      // tab pages of group "其它信息"

// A field's widget name in the windows: "fld_" + column.
const char *fieldObjectPrefix();

} // namespace qh
