#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace qh {

class Database;
class PersonForm;
struct EntryRefusal;

// The tool bar at the top of an entry window; the first button is returned as
// the one the Enter chain ends on.
QAbstractButton *addEntryToolBar(QWidget *window, QVBoxLayout *layout,
                                 std::initializer_list<std::pair<const char *, const char *>> buttons);

// Shows why a record cannot be saved and puts the focus where the fault is.
void showEntryRefusal(const EntryRefusal &refusal, PersonForm *form);

} // namespace qh
