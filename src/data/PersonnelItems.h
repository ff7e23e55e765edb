#pragma once

#include "data/GridColumns.h"

#include <QString>
#include <QVector>

namespace qh {

// What kind of field shows a personnel item in the entry windows.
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

// One item of the personnel record (a column of `baseinfo`): everything the
// windows, the searches, the import and the exports know of it. Each of them
// lists the items it shows in its own order and takes the rest from here.
struct PersonnelItem {
    const char *column;                 // column of baseinfo, as the grid and the entry windows name it
    const char *caption;                // plain caption: search criterion, import header, grid title
    const char *label;                  // label of the entry windows, spaced to the width of four characters
    const char *captionKey;             // item key of zdsz; nullptr: a caption nobody renames
    PersonFieldKind entry = PersonFieldKind::Text;
    const char *codeTable = nullptr;    // for Code items: the code table and its column
    const char *codeColumn = nullptr;
    int width = 80;                     // grid column width; 0: not a column of the personnel grid
    ColumnKind gridKind = ColumnKind::Text;
    bool gridLeft = false;              // grid values drawn from the left (addresses, departments, memos)
    bool dated = false;                 // a yyyy-mm-dd text: searched by a date range, imported as a date
    const char *searchLabel = nullptr;  // the advanced search's label where it is spaced otherwise
    const char *gridCaption = nullptr;  // the grid's title where it is spelt otherwise
    const char *importHeader = nullptr; // the import sheet's header where it is spelt otherwise
};

// All 49 items: the 47 columns of the personnel grid in their design order,
// then the registration date and the registering operator.
const QVector<PersonnelItem> &personnelItems();
// The item of a column (matched ignoring case, as the engine does); throws
// std::out_of_range for a column that is not an item.
const PersonnelItem &personnelItem(const char *column);
const PersonnelItem *findPersonnelItem(const QString &column);

// The derived texts of an item.
QString gridCaptionOf(const PersonnelItem &item);
QString searchLabelOf(const PersonnelItem &item);
QString importHeaderOf(const PersonnelItem &item);
GridColumn gridColumnOf(const PersonnelItem &item);

} // namespace qh
