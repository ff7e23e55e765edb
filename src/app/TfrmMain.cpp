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
#include "TfrmAbout.h"
#include "TfrmGridSet.h"
#include "admin/CheckPermission.h"
#include "admin/Session.h"
#include "admin/TfrmCzy.h"
#include "admin/TfrmQuanxian.h"
#include "admin/TfrmUnitSettings.h"
#include "tools/TfrmSfzcx.h"
#include "codes/TfrmCodeSet.h"
#include "codes/TfrmDepartSet.h"
#include "personnel/PersonnelCommands.h"
#include "personnel/RecordCardPrint.h"
#include "personnel/TfrmAddInfo.h"
#include "personnel/TfrmExportInfo.h"
#include "personnel/TfrmImport.h"
#include "personnel/TfrmSearchInfo.h"
#include "personnel/TfrmEditInfo.h"
#include "changes/ChangeRules.h"
#include "changes/Tfrmdiaodong.h"
#include "changes/Tfrmfuzhi.h"
#include "app/StartupReminders.h"
#include "app/TfrmBirthday.h"
#include "admin/OperatorRules.h"
#include "data/ChangeLog.h"
#include "documents/TfrmAttachments.h"
#include "documents/TfrmDocumentExpiry.h"
#include "history/TfrmChangeLog.h"
#include "maintenance/TfrmBackup.h"
#include "stats/TfrmDB_Chart.h"
#include "tools/NoteBooks.h"
#include "tools/TfrmNoteBook.h"
#include "changes/Tfrmlizhi.h"
#include "changes/Tfrmlizhi_history.h"
#include "records/RecordKinds.h"
#include "records/TfrmRecordList.h"
#include "tools/TfrmWNL.h"
#include "tools/TfrmYbqh.h"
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

QString weekdayText(const QDate &day)
{
    static const char *names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    return QString::fromUtf8(names[day.dayOfWeek() - 1]);
}

} // namespace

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
        if (!c.menu)
            continue;
        QMenu *menu = menus.value(QString::fromUtf8(c.menu));
        if (c.submenu) {
            const QString key = QString::fromUtf8(c.submenu);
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
        const MainCommand *command = findMainCommand(id);
        const QString caption = QString::fromUtf8(b.caption);
        QAction *action = bar->addAction(themedIcon(QString::fromLatin1(command->icon), caption), caption);
        action->setObjectName(QStringLiteral("tool_") + id);
        action->setToolTip(QString::fromUtf8(b.hint));
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        if (QAction *menuAction = m_actions.value(id)) {
            // The button follows its menu item.
            connect(menuAction, &QAction::changed, action,
                    [action, menuAction] { action->setEnabled(menuAction->isEnabled()); });
        } else {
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
    for (auto rowsMoved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&personnel(), rowsMoved, this, &TfrmMain::updateHeadCount);
    connect(&personnel(), &QAbstractItemModel::modelReset, this, &TfrmMain::updateHeadCount);
    connect(&personnel(), &ListModel::filled, this, &TfrmMain::updateHeadCount);
    m_grid->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *gridMenu = new QMenu(this);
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
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->handle(1)->setToolTip(
        QStringLiteral("鼠标左健拖动导航栏右边框调整宽度\n\n鼠标右键功能项保存左侧导航栏宽度"));
    m_tree->setToolTip(m_splitter->handle(1)->toolTip());
    setCentralWidget(m_splitter);
}

void TfrmMain::buildStatusBar()
{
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
    m_handlers.insert(id, std::move(handler));
    if (QAction *action = m_actions.value(id))
        action->setEnabled(true);
}

void TfrmMain::rebuildTree()
{
    const QString title = readBaseSettings(m_data.UniCon1()).title;
    m_tree->build(m_data.UniCon1(), title);
    m_panels[1]->setText(title);
}

void TfrmMain::runCommand(const QString &id)
{
    const auto handler = m_handlers.value(id);
    if (!handler)
        return;
    const MainCommand *command = findMainCommand(id);
    // A locked or failing database shows its message; the program goes on.
    reportFailures([&] {
        if (command && command->permission && !command->permissionCheckedByHandler &&
            !CheckPermission(QString::fromLatin1(command->permission)))
            return;
        handler();
    });
}

void TfrmMain::wireCommands()
{
    setCommand(QStringLiteral("lock"), [this] { lockProgram(); });
    setCommand(QStringLiteral("relogin"), [this] {
        TfrmReLogin window(m_data, this);
        if (runModal(&window) != QDialog::Accepted)
            return;
        m_panels[0]->setText(QStringLiteral("当前操作员：") + session().currentOperator);
        bringToFront();
    });
    setCommand(QStringLiteral("modifypass"), [this] {
        TfrmModifyPass window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("operators"), [this] {
        TfrmCzy window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("permissions"), [this] {
        TfrmQuanxian window(m_data, this);
        runModal(&window);
    });
    // The unit-wide settings; changed item captions rename the tree's categories at once.
    setCommand(QStringLiteral("unitinfo"), [this] {
        TfrmDwxx window(m_data, this);
        runModal(&window);
        rebuildTree(); // a first unit name shows at the root and in the status bar
    });
    setCommand(QStringLiteral("itemnames"), [this] {
        TfrmZdyxm window(m_data, this);
        runModal(&window);
        rebuildTree();
    });
    setCommand(QStringLiteral("parameters"), [this] {
        TfrmQtcs window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("exit"), [this] { close(); });
    setCommand(QStringLiteral("showall"), [this] { showAll(); });
    setCommand(QStringLiteral("picture"), [this] { togglePicture(); });
    setCommand(QStringLiteral("calculator"), [this] {
        startDesktopProgram({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                             QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")},
                            QStringLiteral("没有找到计算器程序，请先安装系统的计算器（例如 gnome-calculator）。"));
    });
    setCommand(QStringLiteral("editor"), [this] {
        startDesktopProgram({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
                             QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                             QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad")},
                            QStringLiteral("没有找到记事本程序，请先安装系统的文本编辑器（例如 gedit）。"));
    });
    setCommand(QStringLiteral("help"), [] { openManual(); });
    for (const CodeTableKind &kind : codeTableKinds()) {
        setCommand(QString::fromLatin1(kind.commandId), [this, &kind] {
            TfrmCodeSet window(m_data, kind, this);
            runModal(&window);
        });
    }
    setCommand(QStringLiteral("documents"), [this] {
        if (!hasSelectedRow(QStringLiteral("请先在表格中选择一位员工！")))
            return;
        TfrmAttachments window(m_data, personnel().currentKey().toLongLong(), this);
        runModal(&window);
    });
    setCommand(QStringLiteral("docexpiry"), [this] {
        TfrmDocumentExpiry window(m_data, QDate::currentDate(), this);
        runModal(&window);
    });
    // The side-record kinds whose windows are built from their descriptors (those with entry fields).
    for (const RecordKind &kind : recordKinds()) {
        if (kind.fields.isEmpty())
            continue;
        setCommand(QLatin1String(kind.commandId), [this, &kind] {
            TfrmRecordList window(m_data, kind, this);
            runModal(&window);
        });
    }
    // Personnel changes: transfer and resignation of the employee selected in the grid, and their histories.
    setCommand(QStringLiteral("transfer"), [this] {
        const QString bid = selectedNumber(QStringLiteral("没有要调动的人员数据！"));
        if (bid.isEmpty())
            return;
        Tfrmdiaodong window(m_data, bid, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("resign"), [this] {
        const QString bid = selectedNumber(QStringLiteral("没有要离职的人员数据！"));
        if (bid.isEmpty())
            return;
        Tfrmlizhi window(m_data, bid, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("reinstate"), [this] {
        Tfrmfuzhi window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("former"), [this] {
        Tfrmlizhi_history window(m_data, this);
        runModal(&window);
    });
    for (const RecordKind *history : {&transferHistory(), &resignationHistory(), &reinstatementHistory()}) {
        setCommand(QLatin1String(history->commandId), [this, history] {
            TfrmRecordList window(m_data, *history, this);
            runModal(&window);
        });
    }
    // The thirteen statistics, each presetting its category.
    for (int category = 0; category < statCategories().size(); ++category) {
        setCommand(QLatin1String(statCategories()[category].commandId), [this, category] {
            TfrmDB_Chart window(m_data, category, this);
            runModal(&window);
        });
    }
    // Data maintenance.
    setCommand(QStringLiteral("backup"), [this] {
        TfrmBackup window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("restore"), [this] {
        TfrmRestore window(m_data, this);
        runModal(&window); // a restore ends the program
    });
    setCommand(QStringLiteral("compact"), [this] { compactCommand(m_data, this); });
    setCommand(QStringLiteral("birthdays"), [this] { openBirthdayList(); });
    setCommand(QStringLiteral("changelog"), [this] {
        TfrmChangeLog window(m_data, {}, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("rekey"), [this] {
        TfrmRekey window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("initialise"), [this] {
        if (initialiseCommand(m_data, this)) {
            rebuildTree();
            showAll(); // the grid is empty now, and says so
        }
    });
    // The note books of the tools menu.
    for (const RecordKind *book : {&addressBook(), &dailyNotes()}) {
        setCommand(QLatin1String(book->commandId), [this, book] {
            TfrmNoteBook window(m_data, *book, this);
            runModal(&window);
        });
    }
    setCommand(QStringLiteral("depaset"), [this] {
        TfrmDepartSet window(m_data, this); // maintenance mode: no caller
        runModal(&window);
    });
    setCommand(QStringLiteral("idcard"), [this] {
        TfrmSfzcx window(this);
        runModal(&window);
    });
    setCommand(QStringLiteral("postcodes"), [this] {
        TfrmYbqh window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("addnew"), [this] {
        if (!personnel().isOpen())
            showAll();
        TfrmAddInfo window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("import"), [this] {
        if (!personnel().isOpen())
            showAll();
        TfrmImport window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("modify"), [this] {
        if (!personnel().isOpen() || personnel().isEmpty() || personnel().currentRow() < 0) {
            Msg::info(QStringLiteral("没有要修改的档案数据！"));
            return;
        }
        TfrmEditInfo window(m_data, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("search"), [this] {
        TfrmSearchInfo window(m_data, {}, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("delete"), [this] {
        if (deletePersons(m_data, m_grid->selectedRows(), this))
            m_grid->table()->clearSelection();
    });
    setCommand(QStringLiteral("seniority"), [this] {
        if (recomputeSeniorityCommand(m_data, this))
            showAll();
    });
    setCommand(QStringLiteral("print"), [this] { printPersonnelList(m_data, this); });
    setCommand(QStringLiteral("export"), [this] {
        if (!personnel().isOpen() || personnel().isEmpty()) {
            Msg::info(QStringLiteral("表格内没有要导出的数据！"));
            return;
        }
        TfrmExportInfo window(m_data, m_twin, this);
        runModal(&window);
    });
    setCommand(QStringLiteral("calendar"), [this] {
        TfrmWNL window(this);
        runModal(&window);
    });
    setCommand(QStringLiteral("website"), [] {
        if (!openUrl(QUrl(makerWebsite())))
            Msg::info(QStringLiteral("没有找到可以打开网页的程序，请先安装网页浏览器。\n网址：%1").arg(makerWebsite()));
    });
    setCommand(QStringLiteral("about"), [this] {
        TfrmAbout window(this);
        runModal(&window);
    });
}

bool TfrmMain::hasSelectedRow(const QString &noneMessage)
{
    if (!personnel().isOpen() || personnel().isEmpty() || personnel().currentRow() < 0) {
        Msg::info(noneMessage);
        return false;
    }
    return true;
}

QString TfrmMain::selectedNumber(const QString &noneMessage)
{
    return hasSelectedRow(noneMessage) ? personnel().fieldText(QStringLiteral("BID")) : QString();
}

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
    m_loginStarted = true;
    // Let the window appear before the login asks for the operator.
    QTimer::singleShot(0, this, &TfrmMain::runLogin);
}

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
    if (!reportFailures([&] { openReader = m_data.UniCon1().readerOnAnotherThread(Database::kDefaultBusyTimeoutMs); }))
        return;
    const QDate today = QDate::currentDate();
    auto pending = std::make_shared<std::future<StartupFindings>>(std::async(std::launch::async, [openReader, today] {
        const std::unique_ptr<Database> reader = openReader();
        return startupFindings(*reader, today);
    }));
    m_startupWork = pending;
    auto *poll = new QTimer(this);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, this, [this, pending, poll] {
        if (pending->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        poll->stop();
        poll->deleteLater();
        m_startupWork.reset();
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
    if (!reportFailures([&] {
            permitted = hasPermission(m_data.UniCon1(), session().currentOperator, QStringLiteral("biangengjilu"));
        }) ||
        !permitted)
        return;
    auto verifier = std::make_shared<changelog::ChainVerifier>();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, verifier, timer] {
        bool more = false;
        const bool read = reportFailures([&] { more = verifier->step(m_data.UniCon1(), 20000); });
        if (read && more)
            return;
        timer->stop();
        timer->deleteLater();
        if (read && !verifier->result().intact())
            Msg::warning(changelog::brokenChainMessage(verifier->result()), QStringLiteral("警告"), this);
    });
    timer->start(0);
}

TfrmMain::~TfrmMain()
{
    Database::setArchiveReplacedHandler({});
}

void TfrmMain::returnToLogin()
{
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
    m_returningToLogin = false;
    const bool reopened = reportFailures(
        [this] { m_data.reconnect(settledDatabaseKey(paths::settingsFile(), paths::databaseFile())); });
    if (!reopened) {
        App::requestEnd();
        return;
    }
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
    if (!qh::runCommand([&] {
        const BaseSettings settings = readBaseSettings(m_data.UniCon1());
        m_tree->build(m_data.UniCon1(), settings.title);
        showAll();
        m_panels[1]->setText(settings.title);
        if (settings.leftWidth > 0)
            m_splitter->setSizes({settings.leftWidth, qMax(width() - settings.leftWidth, 400)});
    }))
        return;
    applySavedColumns();
}

void TfrmMain::applySavedColumns()
{
    qh::runCommand([&] {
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
    loadFilter({});
}

void TfrmMain::updateHeadCount()
{
    if (personnel().isFilling())
        m_panels[2]->setText(QStringLiteral("人数统计中…"));
    else
        m_panels[2]->setText(QStringLiteral("人数%1人").arg(personnel().rowCount()));
}

void TfrmMain::togglePicture()
{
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
    backupOnExit();
    event->accept();
    App::requestEnd();
}

void TfrmMain::backupOnExit()
{
    if (!m_data.isConnected())
        return;
    qh::runCommand([&] {
        const BaseSettings settings = readBaseSettings(m_data.UniCon1());
        if (settings.isExit)
            backupDatabaseForDay(m_data.UniCon1(), settings.backPath, paths::appDir(), QDate::currentDate());
    });
}

} // namespace qh
