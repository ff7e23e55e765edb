#pragma once

#include "ModalWindow.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qh {

class DataGrid;
class GridModel;

// What the find dialog looks for: a text in one column (or in every column
// when `column` is -1), as part of a cell or as the whole cell, downwards or upwards.
struct GridFindRequest {
    QString text;
    int column = -1;
    bool wholeCell = false;
    bool upwards = false;
};

// The row after (or before) `fromRow` whose shown text matches, going round
// the end of the list once; -1 when no row matches. Letter case is ignored.
int findGridRow(const GridModel &model, const GridFindRequest &request, int fromRow);

// The grid's find dialog "查找": the text, the column, whole-cell matching and
// the direction; "查找下一个" moves the grid's current row to the next match and
// leaves the dialog open for the one after.
class GridFindDialog : public ModalWindow {
    Q_OBJECT
public:
    GridFindDialog(DataGrid *grid, const GridFindRequest &last);

    GridFindRequest request() const;
    // Runs "查找下一个"; false (after the message) when nothing matches.
    bool findNext();

private:
    DataGrid *m_grid;
    QLineEdit *m_text;
    QComboBox *m_column;
    QCheckBox *m_wholeCell;
    QRadioButton *m_upwards;
};

} // namespace qh
