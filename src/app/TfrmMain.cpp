/*
 * Builds the main window, sends commands from menus, tool bar and grid to their handlers, and
 * carries the window from its first show through login and loading to the exit backup. The
 * constructor creates the actions disabled, and wireCommands enables those with a handler, which
 * then run through runCommand. The first show queues runLogin, which fills the panels, tree and
 * grid, then has the reminders worked out on another thread and the change history checked in
 * small steps. When the archive is replaced, returnToLogin closes what is open, reconnects and
 * enters runLogin again. The visible grid, its hidden twin and the head count share the one
 * personnel list held by DM_Data.
 */
#include "TfrmMain.h"
#include <QApplication>
#include <QMessageBox>
#include "data/DatabaseKey.h"

#include "AppIcons.h"
#include "AppInfo.h"
#include "personnel/GridSettings.h"
#include "HelpKey.h"
#include "LoginWindows.h"
#include "MainCommands.h"
#include "NavigationTree.h"
#include "personnel/PersonnelColumns.h"
#include "TfrmGridSet.h"
#include "admin/CheckPermission.h"
#include "maintenance/Maintenance.h"
#include "data/ChainAnchors.h"
#include "admin/Session.h"
#include "app/StartupReminders.h"
#include "app/TfrmBirthday.h"
#include "admin/OperatorRules.h"
#include "data/ChangeLog.h"
#include "history/TfrmChangeLog.h"
#include "tools/TransDate.h"
#include "data/AppPaths.h"
#include "data/BaseSettings.h"
#include "data/DM_Data.h"
#include "maintenance/ExitBackup.h"
#include "ui/Application.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QShortcut>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace qh {

namespace {

// The day must be valid: Qt numbers Monday 1 to Sunday 7, so Sunday reads names[6], while an
// invalid date gives 0 and would index before the array.
QString weekdayText(const QDate &day)
{
    static const char *names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    return QString::fromUtf8(names[day.dayOfWeek() - 1]);
}

} // namespace

// The order of the build calls matters. buildToolBar looks up the menu actions that buildMenus has
// put in m_actions, wireCommands can only enable actions that exist by then, and the clock's first
// tick writes to a panel made by buildStatusBar.
TfrmMain::TfrmMain(DM_Data &data, QWidget *parent) : QMainWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(applicationTitle());
    setMinimumSize(800, 600);
    buildMenus();
    buildToolBar();
    buildCentre();
    buildStatusBar();
    wireCommands();
    setLunarText(lunarStatusText);
    // The server went away and came back: the lists have read again; the operator is told.
    Database::setReconnectedNotice([this] { statusBar()->showMessage(serverReconnectedMeaning(), 30000); });
    // The report can come in the middle of a command, so the work is queued and begins from the
    // event loop, not inside the call that noticed the change. The flag makes further reports join
    // the return already under way; returnToLogin clears it once no modal window is left.
    Database::setArchiveReplacedHandler([this] {
        if (m_returningToLogin)
            return;
        m_returningToLogin = true;
        QTimer::singleShot(0, this, &TfrmMain::returnToLogin);
    });

    // The clock runs from creation, also while the login is open.
    m_clock = new QTimer(this);
    auto tick = [this] { m_panels[5]->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); };
    connect(m_clock, &QTimer::timeout, this, tick);
    tick();
    m_clock->start(1000);
}

// ---------------------------------------------------------------- building

void TfrmMain::buildMenus()
{
    QHash<QString, QMenu *> menus;
    for (const char *title : mainMenus())
        menus.insert(QString::fromUtf8(title), menuBar()->addMenu(QString::fromUtf8(title)));
    QHash<QString, QMenu *> submenus;
    for (const MainCommand &c : mainCommands()) {
        // A command without a menu gets no action here; if the tool bar lists it, buildToolBar
        // registers the button's action for it instead.
        if (!c.menu)
            continue;
        // The command's menu title has to be one of mainMenus(), because the pointer found here is
        // used without a test for null.
        QMenu *menu = menus.value(QString::fromUtf8(c.menu));
        if (c.submenu) {
            const QString key = QString::fromUtf8(c.submenu);
            // The first command that names a submenu creates it, and that command's
            // separatorBefore puts the line above the submenu itself. On later commands of the
            // same submenu the flag has no effect.
            if (!submenus.contains(key)) {
                if (c.separatorBefore)
                    menu->addSeparator();
                submenus.insert(key, menu->addMenu(themedIcon(QStringLiteral("system-users"), key), key));
            }
            menu = submenus.value(key);
        } else if (c.separatorBefore) {
            menu->addSeparator();
        }
        const QString caption = QString::fromUtf8(c.caption);
        QAction *action = menu->addAction(themedIcon(QString::fromLatin1(c.icon), caption), caption);
        action->setObjectName(QStringLiteral("act_") + QLatin1String(c.id));
        if (c.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        // Stays disabled until setCommand gives the id a handler.
        action->setEnabled(false);
        const QString id = QString::fromLatin1(c.id);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_actions.insert(id, action);
    }
}

void TfrmMain::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("MainToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    for (const ToolButtonSpec &b : mainToolBar()) {
        if (!b.commandId) {
            bar->addSeparator();
            continue;
        }
        const QString id = QString::fromLatin1(b.commandId);
        // Each id in the tool bar table must also be in mainCommands(), since the icon is read
        // from the result directly.
        const MainCommand *command = findMainCommand(id);
        const QString caption = QString::fromUtf8(b.caption);
        QAction *action = bar->addAction(themedIcon(QString::fromLatin1(command->icon), caption), caption);
        action->setObjectName(QStringLiteral("tool_") + id);
        action->setToolTip(QString::fromUtf8(b.hint));
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        // With a menu item present, m_actions keeps the menu action and the button is not
        // registered. setCommand then enables only the menu action, and its changed signal carries
        // the state over to the button.
        if (QAction *menuAction = m_actions.value(id)) {
            // The button follows its menu item.
            connect(menuAction, &QAction::changed, action,
                    [action, menuAction] { action->setEnabled(menuAction->isEnabled()); });
        } else {
            // Without a menu item the button's own action stands under the id, so setCommand and
            // commandAction reach it directly.
            m_actions.insert(id, action);
        }
        if (id == QLatin1String("picture"))
            m_pictureAction = action;
    }
}

void TfrmMain::buildCentre()
{
    m_tree = new NavigationTree(this);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *treeMenu = new QMenu(this);
    treeMenu->addAction(QStringLiteral("保存左侧导航栏的宽度"), this, &TfrmMain::saveTreeWidth);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint &pos) { treeMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });
    connect(m_tree, &NavigationTree::filterChosen, this, &TfrmMain::loadFilter);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid(right);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setMultiSelect(true);
    m_grid->setHint(QStringLiteral("双击修改，点击列头进行排序\n\n鼠标右键可以设置表格属性"));
    m_grid->setColumns(personnelDesignColumns());
    // 100,000 employees: the first screen shows at once, the rest follow.
    // The head count follows the list itself, whichever command changed it.
    personnel().setFillsInSlices(true);
    m_grid->setList(&personnel());
    // Both signals have the same signature, so one loop can connect them. The connections are made
    // on the list, not the grid, and so also cover reloads started from the tree or from a
    // command.
    for (auto rowsMoved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&personnel(), rowsMoved, this, &TfrmMain::updateHeadCount);
    connect(&personnel(), &QAbstractItemModel::modelReset, this, &TfrmMain::updateHeadCount);
    connect(&personnel(), &ListModel::filled, this, &TfrmMain::updateHeadCount);
    m_grid->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *gridMenu = new QMenu(this);
    // This entry does not pass through runCommand, so it has to ask for its permission itself; the
    // 档案附件 entry below goes through runCommand and gets the check there.
    gridMenu->addAction(QStringLiteral("设置表格列显示"), this, [this] {
        if (!CheckPermission(QStringLiteral("grid_set")))
            return;
        TfrmGridSet chooser(m_data, this);
        runModal(&chooser);
    });
    gridMenu->addAction(QStringLiteral("保存表格的属性"), this, &TfrmMain::saveGridLayout);
    gridMenu->addSeparator();
    gridMenu->addAction(QStringLiteral("查看该员工的变更记录"), this, &TfrmMain::showEmployeeHistory);
    gridMenu->addAction(QStringLiteral("档案附件"), this, [this] { runCommand(QStringLiteral("documents")); });
    connect(m_grid->table(), &QWidget::customContextMenuRequested, this, [this, gridMenu](const QPoint &pos) {
        gridMenu->popup(m_grid->table()->viewport()->mapToGlobal(pos));
    });
    // Double-click follows the state of the modify action: while that is disabled or absent
    // nothing happens, otherwise the command runs with the same permission check as from the menu.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] {
        if (QAction *modify = m_actions.value(QStringLiteral("modify")); modify && modify->isEnabled())
            runCommand(QStringLiteral("modify"));
    });
    m_picture = new QLabel(right);
    m_picture->setObjectName(QStringLiteral("PictureArea"));
    m_picture->setScaledContents(true);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->hide();
    rightLayout->addWidget(m_grid);
    rightLayout->addWidget(m_picture);
    m_rightLayout = rightLayout;

    // Same rows and columns as the visible grid; the personnel export reads its columns.
    m_twin = new DataGrid(this);
    m_twin->setObjectName(QStringLiteral("DBGridEh2"));
    m_twin->setColumns(personnelDesignColumns());
    m_twin->setList(&personnel());
    m_twin->hide();

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(right);
    // Only the right side has a stretch factor, so widening the window widens the grid and leaves
    // the tree at the width the operator chose.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->handle(1)->setToolTip(
        QStringLiteral("鼠标左健拖动导航栏右边框调整宽度\n\n鼠标右键功能项保存左侧导航栏宽度"));
    m_tree->setToolTip(m_splitter->handle(1)->toolTip());
    setCentralWidget(m_splitter);

    // Tree and grid by keyboard: F6 goes to the other pane, Tab from the tree
    // to the grid and out of the grid's last cell back to the tree; the pane
    // that has the focus is framed.
    auto *otherPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
    otherPane->setContext(Qt::WindowShortcut);
    connect(otherPane, &QShortcut::activated, this, &TfrmMain::focusOtherPane);
    QWidget::setTabOrder(m_tree, m_grid->table());
    // Lets eventFilter see the table's key presses before the table uses Tab to move between
    // cells.
    m_grid->table()->installEventFilter(this);
    // The unfocused pane keeps a transparent border of the same 2 pixels, so its contents do not
    // shift when the focus frame appears. The single arg() call fills both places marked %1.
    const QString framed = QStringLiteral("%1 { border: 2px solid transparent; } %1:focus { border: 2px solid palette(highlight); }");
    m_tree->setStyleSheet(framed.arg(QStringLiteral("QTreeView")));
    m_grid->table()->setStyleSheet(framed.arg(QStringLiteral("QTableView")));
}

// Goes to the grid only when the tree has the focus and the grid is showing. From anywhere else,
// the grid or the tool bar for example, F6 leads to the tree.
void TfrmMain::focusOtherPane()
{
    if (m_tree->hasFocus() && m_grid->isVisible())
        m_grid->table()->setFocus(Qt::ShortcutFocusReason);
    else
        m_tree->setFocus(Qt::ShortcutFocusReason);
}

// Takes Tab and Shift+Tab from the table only at its ends; between them the keys keep moving from
// cell to cell. With 50 rows and 8 columns, Tab leaves at row 49, column 7, and Shift+Tab at row
// 0, column 0. Without a current cell both tests hold, so the keyboard is not caught in an empty
// list. Returning true keeps the table from handling the key as well.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->table() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_grid->table()->currentIndex();
        const QAbstractItemModel *model = m_grid->table()->model();
        const bool lastCell = !current.isValid() || !model ||
                              (current.row() == model->rowCount() - 1 && current.column() == model->columnCount() - 1);
        const bool firstCell = !current.isValid() || (current.row() == 0 && current.column() == 0);
        // Qt reports Shift+Tab as Key_Backtab with Shift still among the modifiers, so only the
        // plain Tab is tested for having none.
        if ((key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && lastCell) ||
            (key->key() == Qt::Key_Backtab && firstCell)) {
            m_tree->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::buildStatusBar()
{
    // The position in this array is the panel number used throughout the class: 0 operator, 1
    // title from the settings, 2 head count, 3 date, 4 weekday, 5 clock, 6 the text from
    // m_lunarText. A panel inserted in between would shift the fixed indexes elsewhere. Panel 6
    // alone has a stretch factor and takes the spare width.
    const int widths[] = {150, 400, 90, 90, 90, 80, 300};
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        label->setFrameStyle(QFrame::Panel | (i == 0 ? QFrame::Raised : QFrame::Sunken));
        label->setAlignment((i == 0 || i == 6 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        statusBar()->addWidget(label, i == 6 ? 1 : 0);
        m_panels << label;
    }
}

// Gives null for an index outside 0 to 6, since QList::value returns a default instead of failing.
QLabel *TfrmMain::panel(int index) const
{
    return m_panels.value(index);
}

ListModel &TfrmMain::personnel() const
{
    return m_data.UniQuery1();
}

// ---------------------------------------------------------------- commands

void TfrmMain::setCommand(const QString &id, std::function<void()> handler)
{
    // A second call for the same id replaces the handler. An id without an action is still stored
    // and can be started through runCommand.
    m_handlers.insert(id, std::move(handler));
    if (QAction *action = m_actions.value(id))
        action->setEnabled(true);
}

// Has no failure handling of its own. Commands reach it through WindowCommands, inside the
// reportFailures of runCommand.
void TfrmMain::rebuildTree()
{
    const QString title = readBaseSettings(m_data.UniCon1()).title;
    m_tree->build(m_data.UniCon1(), title);
    m_panels[1]->setText(title);
}

// An id without a handler is ignored. The handler is copied out of the hash first, so it stays
// valid even if setCommand replaces the entry while it runs. An id wired through setCommand but
// absent from mainCommands() has no declared permission and runs without a check here.
void TfrmMain::runCommand(const QString &id)
{
    const auto handler = m_handlers.value(id);
    if (!handler)
        return;
    const MainCommand *command = findMainCommand(id);
    // A locked or failing database shows its message; the program goes on.
    reportFailures([&] {
        // The check sits inside reportFailures, so a failure while reading the permission is
        // reported like one in the handler. Commands marked permissionCheckedByHandler skip it
        // here.
        if (command && command->permission && !command->permissionCheckedByHandler &&
            !CheckPermission(QString::fromLatin1(command->permission)))
            return;
        handler();
    });
}

// What the declared commands see of the main window.
class TfrmMain::WindowCommands : public CommandContext {
public:
    // Keeps only a reference to the window. The window owns this object through m_commands, so the
    // reference stays valid for as long as handlers can use it.
    explicit WindowCommands(TfrmMain &main) : m_main(main) {}
    DM_Data &data() override { return m_main.m_data; }
    QWidget *owner() override { return &m_main; }
    ListModel &personnelList() override { return m_main.personnel(); }
    DataGrid &personnelGrid() override { return *m_main.m_grid; }
    DataGrid &exportGrid() override { return *m_main.m_twin; }
    bool hasSelectedRow(const QString &noneMessage) override { return m_main.hasSelectedRow(noneMessage); }
    QString selectedNumber(const QString &noneMessage) override { return m_main.selectedNumber(noneMessage); }
    void showAll() override { m_main.showAll(); }
    void rebuildTree() override { m_main.rebuildTree(); }
    void showOperator() override
    {
        m_main.m_panels[0]->setText(QStringLiteral("当前操作员：") + session().currentOperator);
        m_main.bringToFront();
    }
    void lockProgram() override { m_main.lockProgram(); }
    // Goes through close(), so closeEvent still asks the operator and makes the exit backup.
    void closeProgram() override { m_main.close(); }
    void togglePicture() override { m_main.togglePicture(); }
    void openBirthdayList() override { m_main.openBirthdayList(); }
    void startDesktopProgram(const QStringList &candidates, const QString &missingMessage) override
    {
        m_main.startDesktopProgram(candidates, missingMessage);
    }

private:
    TfrmMain &m_main;
};

void TfrmMain::wireCommands()
{
    // Has to exist before a handler runs, because the handlers dereference m_commands at the time
    // of the call. Commands declared without a run function are left disabled for a later
    // setCommand.
    m_commands = std::make_unique<WindowCommands>(*this);
    for (const MainCommand &command : mainCommands()) {
        if (command.run)
            setCommand(QLatin1String(command.id), [this, run = command.run] { run(*m_commands); });
    }
}

bool TfrmMain::hasSelectedRow(const QString &noneMessage)
{
    if (!personnel().isOpen() || personnel().isEmpty() || personnel().currentRow() < 0) {
        Msg::info(noneMessage);
        return false;
    }
    return true;
}

// An empty result means that the message has already been shown, so callers just return without
// adding one of their own.
QString TfrmMain::selectedNumber(const QString &noneMessage)
{
    return hasSelectedRow(noneMessage) ? personnel().fieldText(QStringLiteral("BID")) : QString();
}

// The grid's context menu calls this directly, so it brings the failure report and permission
// check that runCommand gives to other commands.
void TfrmMain::showEmployeeHistory()
{
    reportFailures([this] {
        if (!CheckPermission(QStringLiteral("biangengjilu")))
            return;
        const QString number = selectedNumber(QStringLiteral("请先在表格中选择一位员工！"));
        if (number.isEmpty())
            return;
        TfrmChangeLog window(m_data, number, this);
        runModal(&window);
    });
}

// Starts the first candidate that is found and tries no other, even if that one fails to start.
// With two candidates of which only the second is installed, the second is started; missingMessage
// appears only when none is found.
void TfrmMain::startDesktopProgram(const QStringList &candidates, const QString &missingMessage)
{
    for (const QString &program : candidates) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue;
        if (!startProgram(path))
            Msg::error(QStringLiteral("无法启动程序“%1”。").arg(path));
        return;
    }
    Msg::info(missingMessage);
}

// The window is hidden for as long as the lock is open and comes back only when the lock is
// accepted; otherwise it stays hidden. Showing it again triggers showEvent, where m_loginStarted
// prevents a second login.
void TfrmMain::lockProgram()
{
    hide();
    TfrmLock lock(m_data);
    if (runModal(&lock) == QDialog::Accepted)
        showMaximized();
}

// ---------------------------------------------------------------- show step

void TfrmMain::bringToFront()
{
    // Raising and activating alone would not restore a minimized window.
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Showing the window again after the lock window does nothing.
    if (m_loginStarted || session().returnFromLock)
        return;
    // Set before the timer fires, so another show event in the meantime cannot queue a second
    // login.
    m_loginStarted = true;
    // Let the window appear before the login asks for the operator.
    QTimer::singleShot(0, this, &TfrmMain::runLogin);
}

// Serves both the first show and the return after a replaced archive. It tells two outcomes apart:
// a failure to open the login ends the program here, while a login closed without success just
// returns with nothing loaded.
void TfrmMain::runLogin()
{
    // Without the operator list there is no way in: say why and end.
    const bool shown = reportFailures([this] {
        TfrmLogin login(m_data, this);
        runModal(&login);
    });
    if (!shown) {
        App::requestEnd();
        return;
    }
    if (!session().loginSucceeded)
        return; // the program is ending
    loadAfterLogin();
    // The operator sees the first rows before the reminders are worked out
    // (at 100,000 employees they take a while); the rest of the list keeps
    // filling meanwhile.
    repaint();
    startStartupReminders();
}

void TfrmMain::startStartupReminders()
{
    // At 100,000 employees the reminders take a good part of a second: they
    // are worked out on a connection of their own on another thread, so that
    // the window takes input as soon as its first rows show.
    std::function<std::unique_ptr<Database>()> openReader;
    // The way to open the reader is obtained here, on the window's thread; the connection itself
    // is opened, used and closed inside the worker.
    if (!reportFailures([&] { openReader = m_data.UniCon1().readerOnAnotherThread(Database::kDefaultBusyTimeoutMs); }))
        return;
    const QDate today = QDate::currentDate();
    // A std::future cannot be copied, so the timer's lambda and m_startupWork share one through a
    // pointer. A future from std::async blocks in its destructor until the work is done, which is
    // what makes a closing window wait.
    auto pending = std::make_shared<std::future<StartupFindings>>(std::async(std::launch::async, [openReader, today] {
        const std::unique_ptr<Database> reader = openReader();
        return startupFindings(*reader, today);
    }));
    m_startupWork = pending;
    auto *poll = new QTimer(this);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, this, [this, pending, poll] {
        // A wait of zero only asks for the state, so a tick never holds up the window.
        if (pending->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        // Must stop before anything is shown: message boxes run an event loop, in which another
        // tick would call get() a second time on a future that gives its result only once.
        poll->stop();
        poll->deleteLater();
        m_startupWork.reset();
        // get() throws again here what the worker threw, so a failed reminder run is reported on
        // the window's thread. The history check and loggedIn follow in either case.
        reportFailures([&] { showStartupFindings(pending->get()); });
        warnOfBrokenHistory();
        emit loggedIn();
    });
    poll->start();
}

void TfrmMain::showStartupFindings(const StartupFindings &findings)
{
    // Birthdays ahead open their list in place of the grid.
    if (findings.birthdaysAhead)
        openBirthdayList();
    for (const StartupReminder &r : findings.reminders)
        Msg::info(r.text, r.caption, this);
}

TfrmBirthday *TfrmMain::birthdayList() const
{
    return m_birthday;
}

// Puts the list in the layout of the right side, where the grid and picture were. Closing it
// brings back grid and tree, and clearing m_birthday lets the next call create a new list.
TfrmBirthday *TfrmMain::openBirthdayList()
{
    if (m_birthday)
        return m_birthday; // at most one
    m_grid->hide();
    m_tree->hide();
    m_picture->hide();
    m_birthday = new TfrmBirthday(m_data, this);
    m_rightLayout->addWidget(m_birthday);
    connect(m_birthday, &TfrmBirthday::closed, this, [this] {
        m_birthday->hide(); // gone from the layout at once, deleted when the event loop comes round
        m_birthday->deleteLater();
        m_birthday = nullptr;
        m_grid->show();
        m_tree->show();
    });
    return m_birthday;
}

void TfrmMain::showStartupReminders()
{
    // Contracts, certificate reviews and leaves coming due, each under its own switch.
    reportFailures([this] { showStartupFindings(startupFindings(m_data.UniCon1(), QDate::currentDate())); });
}

void TfrmMain::warnOfBrokenHistory()
{
    // Said at start to those who may read the history: someone changed it
    // outside the program. A long history is read a step at a time between
    // the operator's own work, so the window answers meanwhile.
    bool permitted = false;
    // A failed permission query has been reported by then; an operator without the permission is
    // told nothing. In both cases the history is not read.
    if (!reportFailures([&] {
            permitted = hasPermission(m_data.UniCon1(), session().currentOperator, QStringLiteral("biangengjilu"));
        }) ||
        !permitted)
        return;
    // Shared with the timer's lambda, because the verifier carries its progress from one step to
    // the next after this method has returned.
    auto verifier = std::make_shared<changelog::ChainVerifier>();
    auto *timer = new QTimer(this);
    // An interval of 0 fires whenever the event loop has no other events waiting, so clicks and
    // keys are handled between steps. Ticks go on only while a step succeeds and says there is
    // more.
    connect(timer, &QTimer::timeout, this, [this, verifier, timer] {
        bool more = false;
        const bool read = reportFailures([&] { more = verifier->step(m_data.UniCon1(), 20000); });
        if (read && more)
            return;
        // Stopped before any message, whose event loop would otherwise let the timer start another
        // step.
        timer->stop();
        timer->deleteLater();
        if (!read)
            return;
        // A broken chain ends here, so no new head is written down for it.
        if (!verifier->result().intact()) {
            Msg::warning(changelog::brokenChainMessage(verifier->result()), QStringLiteral("警告"), this);
            return;
        }
        // A whole chain is checked against its heads written down beside the backups, then written down again.
        reportFailures([this] {
            Database &db = m_data.UniCon1();
            const QString list = historyHeadList(db, paths::appDir());
            QStringList unreadable;
            // Without a list file there are no anchors to compare, which is not an error; the list
            // then begins with the head appended below.
            const QList<ChainAnchor> anchors =
                QFileInfo::exists(list) ? readAnchors({list}, QString(), unreadable) : QList<ChainAnchor>();
            if (const auto lost = firstLostAnchor(db, anchors)) {
                Msg::warning(*lost, QStringLiteral("警告"), this);
                return;
            }
            // Reached only when no lost anchor was found, so a history that fails the comparison
            // adds no new head to the list.
            appendAnchor(list, chainHead(db, QStringLiteral("启动")));
        });
    });
    timer->start(0);
}

TfrmMain::~TfrmMain()
{
    // Both callbacks capture this and are held by Database, not by the window. Left in place, they
    // could be called after the window is gone.
    Database::setReconnectedNotice({});
    Database::setArchiveReplacedHandler({});
}

void TfrmMain::returnToLogin()
{
    // Handles one modal window per round and looks again after 50 ms, so each can finish its own
    // event loop first. With a message over a dialog, the rounds wait until the message is
    // answered, then reject the dialog, then find nothing modal and go on.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        // A message (the failed command's own) waits for the operator; other
        // windows read the old archive and close once their command has ended.
        if (!qobject_cast<QMessageBox *>(modal)) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        QTimer::singleShot(50, this, &TfrmMain::returnToLogin);
        return;
    }
    // Cleared before reconnecting, so that a replacement reported from here on queues a new
    // return.
    m_returningToLogin = false;
    const bool reopened = reportFailures(
        [this] { m_data.reconnect(settledDatabaseKey(paths::settingsFile(), paths::databaseFile())); });
    if (!reopened) {
        App::requestEnd();
        return;
    }
    // The old session has to go before the login, because runLogin judges success by
    // session().loginSucceeded, and the previous operator's value would otherwise still stand.
    session() = Session{};
    runLogin();
}

void TfrmMain::loadAfterLogin()
{
    const QDate today = QDate::currentDate();
    m_panels[0]->setText(QStringLiteral("当前操作员：") + session().currentOperator);
    m_panels[3]->setText(today.toString(QStringLiteral("yyyy/MM/dd")));
    m_panels[4]->setText(weekdayText(today));
    m_panels[6]->setText(m_lunarText ? m_lunarText(today) : QString());
    // The qh:: is needed: inside the class, the member runCommand(const QString &) hides the
    // function of the same name in the namespace.
    if (!qh::runCommand([&] {
        const BaseSettings settings = readBaseSettings(m_data.UniCon1());
        m_tree->build(m_data.UniCon1(), settings.title);
        showAll();
        m_panels[1]->setText(settings.title);
        // A stored width of 0 or less leaves the splitter as it is. In a window 1280 wide, 200
        // gives sizes of 200 and 1080; at 800 wide, 500 would leave 300, so the grid's share is
        // raised to 400 and the splitter scales both to fit.
        if (settings.leftWidth > 0)
            m_splitter->setSizes({settings.leftWidth, qMax(width() - settings.leftWidth, 400)});
    }))
        return;
    applySavedColumns();
}

void TfrmMain::applySavedColumns()
{
    qh::runCommand([&] {
        // Starts from the design columns each time, not from those now in the grid, so earlier
        // changes do not pile up. Both grids get the same result, which keeps the export in step
        // with the screen.
        const QVector<GridColumn> columns = applyFieldShow(m_data.UniCon1(), personnelDesignColumns());
        m_grid->setColumns(columns);
        m_twin->setColumns(columns);
    });
}

// ---------------------------------------------------------------- list

void TfrmMain::loadFilter(const PersonnelFilter &filter)
{
    qh::runCommand([&] {
        loadPersonnelList(m_data.UniCon1(), personnel(), filter);
    });
}

void TfrmMain::showAll()
{
    // A default filter stands for the whole list. The head count needs no call here, as it follows
    // the list's signals.
    loadFilter({});
}

void TfrmMain::updateHeadCount()
{
    // During filling the row count covers only the part read so far, so a waiting text stands in
    // for it. Afterwards 120 rows read as 人数120人.
    if (personnel().isFilling())
        m_panels[2]->setText(QStringLiteral("人数统计中…"));
    else
        m_panels[2]->setText(QStringLiteral("人数%1人").arg(personnel().rowCount()));
}

void TfrmMain::togglePicture()
{
    // The grid's visibility is itself the switch, so no separate flag has to be kept in step.
    const bool showPicture = m_grid->isVisible();
    m_grid->setVisible(!showPicture);
    m_tree->setVisible(!showPicture);
    m_picture->setVisible(showPicture);
    if (m_pictureAction)
        m_pictureAction->setToolTip(showPicture ? QStringLiteral("关闭图片背景，显示表格")
                                                : QStringLiteral("显示精美图片背景"));
    if (!showPicture)
        return;
    qh::runCommand([&] {
        // The path is read from the settings at each showing, so a newly chosen picture appears
        // the next time without a restart.
        const QString file = backgroundPicture(readBaseSettings(m_data.UniCon1()).picPath, paths::appDir());
        QPixmap pixmap;
        if (!pixmap.load(file, "JPEG"))
            throw AppError(QStringLiteral("无法打开图片文件“%1”。").arg(QDir::toNativeSeparators(file)));
        m_picture->setPixmap(pixmap);
    });
}

void TfrmMain::saveTreeWidth()
{
    if (!qh::runCommand([&] {
        // Opened before the write and alive until the lambda ends, so the whole write falls within
        // the named command.
        changelog::CommandScope command(QStringLiteral("保存导航栏宽度"));
        writeBaseSettings(m_data.UniCon1(), {{QStringLiteral("left_width"), m_tree->width()}});
    }))
        return;
    Msg::remind(QStringLiteral("左侧导航树宽度保存成功！"));
}

void TfrmMain::saveGridLayout()
{
    if (!CheckPermission(QStringLiteral("grid_save")))
        return;
    QHeaderView *header = m_grid->table()->horizontalHeader();
    QList<ColumnPlacement> visible;
    // Walks the columns as they stand on the screen, while logicalIndex gives the matching place
    // in the model, because the operator may have dragged them. Hidden columns are left out but
    // still use up a position: with screen order 2, 0, 1 and column 0 hidden, column 2 is stored
    // at position 0 and column 1 at position 2.
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (header->isSectionHidden(column))
            continue;
        visible.append({m_grid->gridModel()->columns()[column].field, header->sectionSize(column), position});
    }
    if (!qh::runCommand([&] {
        storeGridLayout(m_data.UniCon1(), visible);
    }))
        return;
    Msg::info(QStringLiteral("档案管理表格属性保存成功！"));
}

// ---------------------------------------------------------------- closing

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (App::endRequested()) {
        event->accept(); // the program is already ending (login cancelled, lock closed, ...)
        return;
    }
    if (!Msg::ask(QStringLiteral("确定要退出") + QStringLiteral("青禾人事档案管理系统") + QStringLiteral("吗？"))) {
        event->ignore();
        return;
    }
    // The backup runs before requestEnd, while the connection is still in use. Its result is not
    // looked at: a failure is reported and the program still closes.
    backupOnExit();
    event->accept();
    App::requestEnd();
}

void TfrmMain::backupOnExit()
{
    // Without a connection neither the settings nor the data can be read, so closing goes on
    // without a backup.
    if (!m_data.isConnected())
        return;
    qh::runCommand([&] {
        const BaseSettings settings = readBaseSettings(m_data.UniCon1());
        if (settings.isExit)
            backupDatabaseForDay(m_data.UniCon1(), settings.backPath, paths::appDir(), QDate::currentDate());
    });
}

} // namespace qh
