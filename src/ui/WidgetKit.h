#pragma once

#include <QStringList>

#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

class QAction;
class QComboBox;
class QDate;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolBar;
class QWidget;

// Small builders the windows share.
namespace qh {

// A push button carrying the object name tests and the windows refer to.
QPushButton *namedButton(QWidget *parent, const QString &text, const char *objectName);

// Buttons aligned to the right, as at the bottom of every entry window.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);

// Text-only tool bar buttons from (caption, object name) pairs; a caption's "(&X)"
// becomes the Alt+X shortcut of its action. Returns the actions in order.
QList<QAction *> addToolButtons(QToolBar *bar, std::initializer_list<std::pair<const char *, const char *>> buttons);

// A read-only box the Tab key passes by, showing the beginning of `value`.
QLineEdit *readOnlyBox(QWidget *parent, const QString &objectName, const QString &value = {});

// An editable drop-down list (a code table's values) showing `current`, which need not be among them.
QComboBox *editableList(QWidget *parent, const char *objectName, const QStringList &items, const QString &current = {});

// A date picker with a drop-down calendar showing yyyy-MM-dd, on `date`.
QDateEdit *datePicker(QWidget *parent, const QDate &date, const QString &objectName = {});

// The text an entry field holds (a date picker's as yyyy-mm-dd), and setting
// it: a long text shows its beginning, a choose-only list falls back to its
// first item, a date picker keeps its date for a text that is no date.
QString fieldText(const QWidget *field);
void setFieldText(QWidget *field, const QString &text);

} // namespace qh
