#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace qh {

class DM_Data;
class DataGrid;
class ListModel;

// What a command of the main window works on: the archive, the window that
// owns its dialogs, the personnel grid, and what the main window does itself.
class CommandContext {
public:
    virtual ~CommandContext() = default;
    virtual DM_Data &data() = 0;
    virtual QWidget *owner() = 0;
    virtual ListModel &personnelList() = 0;
    virtual DataGrid &personnelGrid() = 0;
    // The hidden twin of the grid whose columns the personnel export reads.
    virtual DataGrid &exportGrid() = 0;
    // Whether the grid highlights an employee; says `noneMessage` when it does not.
    virtual bool hasSelectedRow(const QString &noneMessage) = 0;
    // The highlighted employee's number; empty, after `noneMessage`, when there is none.
    virtual QString selectedNumber(const QString &noneMessage) = 0;
    // "全部": all current employees.
    virtual void showAll() = 0;
    // The tree again (unit name, item captions), and the name in the status bar.
    virtual void rebuildTree() = 0;
    // The operator's name in the status bar after a new login.
    virtual void showOperator() = 0;
    virtual void lockProgram() = 0;
    virtual void closeProgram() = 0;
    virtual void togglePicture() = 0;
    virtual void openBirthdayList() = 0;
    // Starts the first of the desktop's programs that is installed, or says `missingMessage`.
    virtual void startDesktopProgram(const QStringList &candidates, const QString &missingMessage) = 0;
};

using CommandHandler = std::function<void(CommandContext &)>;

// One command of the main window, declared once: where it sits in the menus,
// the permission column it checks first (none for ungated commands), its icon
// (a freedesktop icon name), and what it does. The commands of a kind (a code
// table, a side record, a statistic) take their permission and window from
// the kind's own table. The tool bar and the menus are read from this list.
struct MainCommand {
    const char *id;
    const char *menu;     // top-level menu caption; nullptr for tool-bar-only commands
    const char *submenu;  // nullptr unless the item sits in a submenu
    const char *caption;
    const char *permission;
    const char *icon;
    const char *shortcut; // nullptr or a key sequence such as "F1"
    bool separatorBefore;
    // The handler checks the permission itself, after a first test of its own
    // (deletion: an empty list; printing: a missing template).
    bool permissionCheckedByHandler;
    CommandHandler run;
};

struct ToolButtonSpec {
    const char *commandId; // nullptr for a separator
    const char *caption;
    const char *hint;
};

const std::vector<MainCommand> &mainCommands();
const std::vector<ToolButtonSpec> &mainToolBar();
const MainCommand *findMainCommand(const QString &id);
// The menus in menu-bar order.
std::vector<const char *> mainMenus();

} // namespace qh
