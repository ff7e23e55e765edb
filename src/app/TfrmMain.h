#pragma once

#include "app/StartupReminders.h"

#include <QPointer>

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <future>
#include <memory>

class QLabel;
class QSplitter;
class QTimer;

class QVBoxLayout;

namespace qh {

class DM_Data;

class DataGrid;
class ListModel;
class NavigationTree;
class TfrmBirthday;
struct PersonnelFilter;

// The main frame window: menus and tool bar dispatching every command through
// its permission check, the navigation tree, the personnel grid (UniQuery1) with
// its hidden twin, the background picture and the status bar. Its first show
// runs the login and then loads the tree, the grid and the settings.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(DM_Data &data, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Brings the window forward when a second start asks for it.
    void bringToFront();

    // Wires a command: its menu item and tool button become enabled and run the
    // handler after the command's permission check. Unwired commands stay disabled.
    void setCommand(const QString &id, std::function<void()> handler);
    // Runs a command as its menu item does (permission check first).
    void runCommand(const QString &id);
    QAction *commandAction(const QString &id) const { return m_actions.value(id); }

    NavigationTree *tree() const { return m_tree; }
    DataGrid *grid() const { return m_grid; }
    DataGrid *twinGrid() const { return m_twin; }
    QLabel *panel(int index) const;
    QLabel *pictureArea() const { return m_picture; }

    // "全部": all current employees, and the head count.
    void showAll();
    void updateHeadCount();
    // "生日提醒" in place of the grid and tree (the open one when there is one).
    TfrmBirthday *openBirthdayList();
    TfrmBirthday *birthdayList() const;
    // The start-up reminder boxes of the settings (after the grid is loaded),
    // worked out here; the login works them out on another thread.
    void showStartupReminders();
    // A warning at start when the change history's chain is broken.
    void warnOfBrokenHistory();
    // The change history of the employee highlighted in the grid.
    void showEmployeeHistory();

    // Text of status panel 6 for a day (the lunar date and festivals); empty until a converter is set.
    void setLunarText(std::function<QString(const QDate &)> lunarText) { m_lunarText = std::move(lunarText); }

    // F6, and Tab out of the grid's last cell: the keyboard's way between the
    // navigation tree and the grid.
    void focusOtherPane();

signals:
    // The login succeeded and the window's content is loaded.
    void loggedIn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Works the start-up reminders out on another thread and shows them when they are ready.
    void startStartupReminders();
    void showStartupFindings(const StartupFindings &findings);
    void buildMenus();
    void buildToolBar();
    void buildCentre();
    void buildStatusBar();
    void wireCommands();
    void runLogin();
    // Another program changed the archive's key or restored over it: the
    // windows over this one close (messages stay until answered), the archive
    // opens again under the key setting, and the login asks for the operator.
    void returnToLogin();
    void loadAfterLogin();
    void applySavedColumns();
    void loadFilter(const PersonnelFilter &filter);
    void togglePicture();
    void saveTreeWidth();
    // The navigation tree again from the database (unit name, item captions), and the name in the status bar.
    void rebuildTree();
    void saveGridLayout();
    void lockProgram();
    void startDesktopProgram(const QStringList &candidates, const QString &missingMessage);
    void backupOnExit();
    ListModel &personnel() const;
    // Whether the grid highlights an employee; says `noneMessage` when it does not.
    bool hasSelectedRow(const QString &noneMessage);
    // The number of the employee selected in the grid (SelectedBID); empty, after `noneMessage`, when none is.
    QString selectedNumber(const QString &noneMessage);

    class WindowCommands;
    std::unique_ptr<WindowCommands> m_commands;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QAction *m_pictureAction = nullptr;
    NavigationTree *m_tree = nullptr;
    QPointer<TfrmBirthday> m_birthday;
    // The start-up reminders being worked out; a window closed meanwhile waits for them.
    std::shared_ptr<std::future<StartupFindings>> m_startupWork;
    QVBoxLayout *m_rightLayout = nullptr;
    DataGrid *m_grid = nullptr;
    DataGrid *m_twin = nullptr;
    QLabel *m_picture = nullptr;
    QSplitter *m_splitter = nullptr;
    QList<QLabel *> m_panels;
    QTimer *m_clock = nullptr;
    std::function<QString(const QDate &)> m_lunarText;
    DM_Data &m_data;
    bool m_loginStarted = false;
    bool m_returningToLogin = false;
};

} // namespace qh
