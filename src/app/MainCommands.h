#pragma once

#include <QString>
#include <vector>

namespace qh {

// One command of the main window: where it sits in the menus, the permission
// column it checks first (none for ungated commands), its icon (a freedesktop
// icon name) and, for commands on the tool bar, the button's caption and hint.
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
    bool permissionCheckedByHandler = false;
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
