/*
 * Builds the widgets that entry and search windows have in common: a tool bar, a department box
 * with its picker, and the search group. The functions keep no state; they parent what they create
 * to the caller's widget, so Qt frees it, and hand back the pointers the caller needs.
 * makeSearchGroup() builds on addSearchModeRow() for its first row.
 */
#include "EntryWindowKit.h"

#include "ui/Msg.h"
#include "ui/WidgetKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

QAbstractButton *addEntryToolBar(QWidget *window, QVBoxLayout *layout,
                                 std::initializer_list<std::pair<const char *, const char *>> buttons)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("ToolBar"));
    const QList<QAction *> actions = addToolButtons(bar, buttons);
    // As the layout's menu bar it sits above the contents and outside their margins, and takes no
    // row.
    layout->setMenuBar(bar);
    for (QAction *action : actions) {
        if (auto *button = qobject_cast<QAbstractButton *>(bar->widgetForAction(action)))
            button->setObjectName(action->objectName()); // tests and the Enter chain find the button by name
    }
    // `buttons` must hold at least one entry, since first() needs a non-empty list.
    return qobject_cast<QAbstractButton *>(bar->widgetForAction(actions.first()));
}

DepartmentBox makeDepartmentBox(QWidget *parent, std::function<void(QLineEdit *)> pick)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *edit = new QLineEdit(box);
    auto *button = new QToolButton(box);
    button->setObjectName(QStringLiteral("btnPickDepartment"));
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("点击选择部门"));
    // A click leaves the focus where it was, and Tab passes the button by.
    button->setFocusPolicy(Qt::NoFocus);
    // With `box` as context the connection ends when the box is destroyed, and `edit` with it.
    QObject::connect(button, &QToolButton::clicked, box, [edit, pick] { pick(edit); });
    row->addWidget(edit, 1);
    row->addWidget(button);
    // Focus given to the whole box lands in the text.
    box->setFocusProxy(edit);
    return {box, edit};
}

// The two buttons exclude each other because they share `parent`; another radio button placed
// directly in it would join them. An unchecked result means exact search.
QRadioButton *addSearchModeRow(QGridLayout *grid, QWidget *parent)
{
    auto *fuzzy = new QRadioButton(QStringLiteral("模糊查询"), parent);
    fuzzy->setObjectName(QStringLiteral("rbFuzzy"));
    auto *exact = new QRadioButton(QStringLiteral("精确查询"), parent);
    exact->setObjectName(QStringLiteral("rbExact"));
    fuzzy->setChecked(true);
    auto *row = new QHBoxLayout;
    row->addWidget(fuzzy);
    row->addWidget(exact);
    row->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("查询方式："), parent), 0, 0);
    // The span of -1 reaches to the grid's last column, however many the rows below use.
    grid->addLayout(row, 0, 1, 1, -1);
    return fuzzy;
}

SearchGroup makeSearchGroup(QWidget *parent, const QStringList &criteria, int span)
{
    SearchGroup g;
    g.group = new QGroupBox(QStringLiteral("档案资料查询"), parent);
    g.grid = new QGridLayout(g.group);
    g.fuzzy = addSearchModeRow(g.grid, g.group);
    g.criterion = new QComboBox(g.group);
    g.criterion->setObjectName(QStringLiteral("cmbCriterion"));
    g.criterion->addItems(criteria);
    // Needed after addItems(), which selects the first entry of an empty box by itself. Callers
    // must expect index -1 until a choice is made.
    g.criterion->setCurrentIndex(-1);
    g.criterion->setMaxVisibleItems(20);
    g.grid->addWidget(new QLabel(QStringLiteral("查询依据："), g.group), 1, 0);
    g.grid->addWidget(g.criterion, 1, 1, 1, span);
    g.text = new QLineEdit(g.group);
    g.text->setObjectName(QStringLiteral("edtText"));
    g.grid->addWidget(new QLabel(QStringLiteral("查询条件："), g.group), 2, 0);
    g.grid->addWidget(g.text, 2, 1, 1, span);
    return g;
}

} // namespace qh
