#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace qh {


// The tool bar at the top of an entry window; the first button is returned as
// the one the Enter chain ends on.
QAbstractButton *addEntryToolBar(QWidget *window, QVBoxLayout *layout,
                                 std::initializer_list<std::pair<const char *, const char *>> buttons);

// A department path box with its picker button (hint "点击选择部门") beside it;
// the button runs `pick` with the box.
struct DepartmentBox {
    QWidget *widget;
    QLineEdit *edit;
};
DepartmentBox makeDepartmentBox(QWidget *parent, std::function<void(QLineEdit *)> pick);

// Row 0 of a search group: "查询方式：" with "模糊查询" (selected) and "精确查询";
// returns the fuzzy button.
QRadioButton *addSearchModeRow(QGridLayout *grid, QWidget *parent);

// The group "档案资料查询" of the one-criterion searches: mode row, "查询依据："
// with the criteria (none chosen) and "查询条件：" with a text box, which spans
// `span` grid columns.
struct SearchGroup {
    QGroupBox *group;
    QGridLayout *grid;
    QRadioButton *fuzzy;
    QComboBox *criterion;
    QLineEdit *text;
};
SearchGroup makeSearchGroup(QWidget *parent, const QStringList &criteria, int span);

} // namespace qh
