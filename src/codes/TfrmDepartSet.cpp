/*
 * Shows the department tree, either for maintenance or, when a caller is given, for picking one
 * department. Only the top level is read at the start; deeper children are read from the database
 * each time their node is expanded. A node's position in the tree is turned into a DepartmentNode,
 * which the department rules use to find its row. Adding and renaming go through the entry window,
 * deleting runs directly, and afterwards the tree is adjusted in place instead of being reloaded.
 * A pick leaves the window as a path of names joined by slashes.
 */
#include "TfrmDepartSet.h"

#include "data/DM_Data.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/QuoteGuard.h"
#include "ui/WidgetKit.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qh {

namespace {


// Counts the ancestors: the root gives 0, a top-level department 1, its child 2. This matches
// DepartmentNode::level, so the root caption must remain the single top item of the tree.
int levelOf(const QTreeWidgetItem *item)
{
    int level = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

QString rootCaption()
{
    return QString::fromUtf8(kDepartmentRoot);
}

} // namespace

TfrmDepartSet::TfrmDepartSet(DM_Data &data, QWidget *parent, std::optional<DepartmentCaller> caller) : ModalWindow(parent), m_caller(caller), m_data(data)
{
    setObjectName(QStringLiteral("frmDepartSet"));
    setWindowTitle(QStringLiteral("部门类型设置"));

    auto *bar = new QToolBar(this);
    const QList<QAction *> actions = addToolButtons(bar, {{"新增(&N)", "AddBtn"},    {"修改(&M)", "EditBtn"},
                                                             {"删除(&D)", "DelBtn"},    {"选择(&S)", "SelectBtn"},
                                                             {"关闭(&X)", "CloseBtn"}});
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(300, 400);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    QAction *menuAdd = menu->addAction(QStringLiteral("新增部门"));
    QAction *menuEdit = menu->addAction(QStringLiteral("修改部门"));
    QAction *menuDelete = menu->addAction(QStringLiteral("删除部门"));
    // The position arrives in viewport coordinates, as is usual for Qt's scrolling views, so it is
    // the viewport that maps it to the screen.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->popup(m_tree->viewport()->mapToGlobal(pos)); });

    // Toolbar and context menu share the same handlers. The indexes follow the button order above
    // and have to change with it.
    for (QAction *add : {actions[0], menuAdd})
        connect(add, &QAction::triggered, this, &TfrmDepartSet::addClicked);
    for (QAction *edit : {actions[1], menuEdit})
        connect(edit, &QAction::triggered, this, &TfrmDepartSet::editClicked);
    for (QAction *remove : {actions[2], menuDelete})
        connect(remove, &QAction::triggered, this, &TfrmDepartSet::deleteClicked);
    connect(actions[3], &QAction::triggered, this, &TfrmDepartSet::selectClicked);
    connect(actions[4], &QAction::triggered, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TfrmDepartSet::expandNode);

    // Picking offers only 选择; maintenance everything but it.
    const bool picking = caller.has_value();
    for (QAction *a : {actions[0], actions[1], actions[2], menuAdd, menuEdit, menuDelete})
        a->setEnabled(!picking);
    actions[3]->setEnabled(picking);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_tree, 1);
    // Comes last because it needs the tree widget. It expands the root, which already triggers
    // expandNode, and that returns at once for level 0.
    loadTree();
}

namespace {

// The root's icon, and the department icon that shows open (highlighted) while its node is selected.
QIcon treeIcon(bool root)
{
    QStyle *style = QApplication::style();
    if (root)
        return QIcon::fromTheme(QStringLiteral("network-workgroup"), style->standardIcon(QStyle::SP_DirHomeIcon));
    QIcon icon = QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open = QIcon::fromTheme(QStringLiteral("folder-open"), style->standardIcon(QStyle::SP_DirOpenIcon));
    // The open folder is added for the Selected mode in three sizes, so the view swaps icons by
    // itself and no selection handler is needed.
    for (const QSize &size : {QSize(16, 16), QSize(22, 22), QSize(32, 32)})
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

} // namespace

QTreeWidgetItem *TfrmDepartSet::addNode(QTreeWidgetItem *parent, const QString &name, bool hasChildren)
{
    auto *item = new QTreeWidgetItem(parent, {name});
    item->setIcon(0, treeIcon(false));
    // The item has no child items yet, and by default Qt draws no expander for such an item.
    // Forcing it lets the user expand the node, which is what loads the children.
    if (hasChildren)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TfrmDepartSet::loadTree()
{
    runCommand([&] {
        m_tree->clear();
        // The root is created before the query, so it is already in place for selectedOrRoot and
        // findNode if the read fails.
        auto *root = new QTreeWidgetItem(m_tree, {rootCaption()});
        root->setIcon(0, treeIcon(true));
        const QList<DepartmentChild> top = departmentChildren(m_data.UniCon1(), DepartmentNode{});
        for (const DepartmentChild &child : top)
            addNode(root, child.name, child.hasChildren);
        // With no departments nothing is made current here; selectedOrRoot falls back to the root
        // when a command needs a node.
        if (!top.isEmpty()) {
            m_tree->setCurrentItem(root);
            root->setExpanded(true);
        }
    });
}

DepartmentNode TfrmDepartSet::nodeOf(const QTreeWidgetItem *item)
{
    DepartmentNode node;
    node.level = levelOf(item);
    node.name = item->text(0);
    // For a top-level department this is the root caption, so pathKey() yields 部门列表/name just as
    // it is stored. The root itself gets an empty parent name.
    node.parentName = item->parent() ? item->parent()->text(0) : QString();
    return node;
}

// Runs on each expansion and replaces the child items with fresh ones, so pointers to a node's
// descendants must not be kept across an expansion.
void TfrmDepartSet::expandNode(QTreeWidgetItem *item)
{
    if (levelOf(item) == 0)
        return;
    runCommand([&] {
        // The query precedes the removal of the old items: if it fails, the children shown so far
        // stay in place.
        const QList<DepartmentChild> children = departmentChildren(m_data.UniCon1(), nodeOf(item));
        qDeleteAll(item->takeChildren());
        for (const DepartmentChild &child : children)
            addNode(item, child.name, child.hasChildren);
        // Sets the expander by the rows actually read, which also corrects a node that was drawn
        // from an outdated haschild flag.
        item->setChildIndicatorPolicy(item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    });
}

QTreeWidgetItem *TfrmDepartSet::findNode(const QStringList &pathFromTop) const
{
    // The path starts below the root, so an empty list returns the root. Once a name is not found,
    // node stays null through the remaining names and null is returned.
    QTreeWidgetItem *node = m_tree->topLevelItem(0);
    for (const QString &name : pathFromTop) {
        QTreeWidgetItem *next = nullptr;
        if (node && !node->isExpanded())
            node->setExpanded(true); // children are read on expansion
        for (int i = 0; node && i < node->childCount(); ++i) {
            if (node->child(i)->text(0) == name)
                next = node->child(i);
        }
        node = next;
    }
    return node;
}

// Gives the add, edit, delete and select handlers an item to work on even when nothing is current,
// and makes the root current in that case.
QTreeWidgetItem *TfrmDepartSet::selectedOrRoot()
{
    if (!m_tree->currentItem())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    return m_tree->currentItem();
}

// Asks the table rather than the tree, so the answer does not depend on which nodes have been
// loaded.
bool TfrmDepartSet::tableEmpty()
{
    return m_data.UniCon1().scalar(QStringLiteral("select count(*) as bm_Sum from department_set")).toInt() == 0;
}

void TfrmDepartSet::addClicked()
{
    QTreeWidgetItem *parent = selectedOrRoot();
    Tfrmbm_set_add entry(m_data.UniCon1(), Tfrmbm_set_add::Mode::Add, nodeOf(parent), this);
    if (runModal(&entry) != QDialog::Accepted)
        return;
    // A collapsed department without child items may have children that were not read yet.
    // Expanding reads them all from the table, so adding the new item by hand as well would be
    // superfluous.
    if (levelOf(parent) > 0 && parent->childCount() == 0 && !parent->isExpanded()) {
        parent->setExpanded(true); // reads the children, the new one among them
    } else {
        // Covers the root, whose expansion reads nothing, and nodes already expanded, which send
        // no new signal. If the node was collapsed with items loaded, the expansion below replaces
        // them, this one included, with fresh rows.
        addNode(parent, entry.savedName(), false);
        parent->setExpanded(true);
    }
}

void TfrmDepartSet::editClicked()
{
    if (tableEmpty()) {
        Msg::info(QStringLiteral("没有要修改的部门类型数据！"));
        return;
    }
    QTreeWidgetItem *item = selectedOrRoot();
    if (levelOf(item) == 0) {
        Msg::error(QStringLiteral("【部门列表】为系统默认，不能被修改！"));
        return;
    }
    Tfrmbm_set_add entry(m_data.UniCon1(), Tfrmbm_set_add::Mode::Rename, nodeOf(item), this);
    // Changing the text is enough for the subtree too, because nodeOf takes the parent's name from
    // the item whenever it is needed.
    if (runModal(&entry) == QDialog::Accepted)
        item->setText(0, entry.savedName());
}

void TfrmDepartSet::deleteClicked()
{
    if (tableEmpty()) {
        Msg::info(QStringLiteral("没有要删除的部门类型数据！"));
        return;
    }
    QTreeWidgetItem *item = selectedOrRoot();
    const int level = levelOf(item);
    if (level == 0) {
        Msg::error(QStringLiteral("【部门列表】为系统默认，不能被删除！"));
        return;
    }
    const QString hasChildrenMessage = QStringLiteral("准备删除的部门分类下还有子类，不能被删除！");
    // childCount() alone would miss children not read yet; the forced expander stands for those.
    if (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
        Msg::error(hasChildrenMessage);
        return;
    }
    if (!Msg::ask(QStringLiteral("确实要删除部门类型【") + item->text(0) + QStringLiteral("】吗？")))
        return;
    // From level 2 on the parent has a row whose flag may need clearing, and finding it takes the
    // grandparent's name; at level 2 that is the root caption. A top-level department passes an
    // empty string.
    const QString grandParent = level >= 2 ? item->parent()->parent()->text(0) : QString();
    DepartmentResult result;
    // result is assigned only inside the command, so it must not be read when runCommand returns
    // false.
    if (!runCommand([&] { result = deleteDepartment(m_data.UniCon1(), nodeOf(item), grandParent); }))
        return;
    // The database check can still find children that the tree did not show, for instance rows
    // added after this node was drawn.
    if (result == DepartmentResult::HasChildren) {
        Msg::error(hasChildrenMessage);
        return;
    }
    // Fetched before the item is deleted, since the item cannot be asked for its parent
    // afterwards. Deleting a QTreeWidgetItem also takes it out of its parent.
    QTreeWidgetItem *parent = item->parent();
    delete item;
    // Without this the emptied parent would keep its forced expander, and the check above would go
    // on refusing to delete it. The root is left alone.
    if (parent && levelOf(parent) > 0 && parent->childCount() == 0)
        parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TfrmDepartSet::selectClicked()
{
    if (tableEmpty()) {
        Msg::info(QStringLiteral("没有要选择的部门类型数据！"));
        return;
    }
    QTreeWidgetItem *item = selectedOrRoot();
    if (levelOf(item) == 0) {
        Msg::error(QStringLiteral("【部门列表】为系统默认，不能被选择！"));
        return;
    }
    QStringList names;
    // Walks upwards and prepends, stopping before the root: 华东 below 销售部 becomes 销售部, 华东, and the
    // picked path 销售部/华东.
    for (const QTreeWidgetItem *n = item; n && n->parent(); n = n->parent())
        names.prepend(n->text(0));
    m_picked = departmentPath(names);
    accept();
}

// ---------------------------------------------------------------- entry window

QString Tfrmbm_set_add::parentCaption(const QString &parentName)
{
    if (parentName.size() <= 20)
        return parentName;
    // Breaks once after 20 characters: a name of 25 gives lines of 20 and 5, and a longer one just
    // gets a longer second line.
    return parentName.left(20) + QLatin1Char('\n') + parentName.mid(20);
}

// The node has two roles: in Add mode it is the parent to add under, in Rename mode the department
// being renamed. saveClicked passes it on in the same sense.
Tfrmbm_set_add::Tfrmbm_set_add(Database &db, Mode mode, const DepartmentNode &node, QWidget *parent)
    : ModalWindow(parent), m_mode(mode), m_node(node), m_db(db)
{
    setObjectName(QStringLiteral("frmbm_set_add"));
    setWindowTitle(mode == Mode::Add ? QStringLiteral("新增部门类型") : QStringLiteral("修改部门类型"));
    // The parent of a new department is the chosen node; of a renamed one, its own parent.
    const QString parentName = mode == Mode::Add ? node.name : node.parentName;
    auto *parentLabel = new QLabel(parentCaption(parentName), this);
    parentLabel->setObjectName(QStringLiteral("ParentLbl"));
    parentLabel->setStyleSheet(QStringLiteral("color: blue;"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("NameEdt"));
    m_name->setMinimumWidth(220);
    if (mode == Mode::Rename)
        m_name->setText(node.name);
    auto *save = namedButton(this, QStringLiteral("保存(&S)"), "SaveBtn");
    save->setDefault(true);
    auto *exit = namedButton(this, QStringLiteral("退出(&X)"), "ExitBtn");

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("上级部门名称："), this), 0, 0, Qt::AlignTop);
    form->addWidget(parentLabel, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("部门类型名称："), this), 1, 0);
    form->addWidget(m_name, 1, 1);
    auto *buttons = buttonRow({save, exit});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    new EnterChain({m_name}, save, this);
    connect(save, &QPushButton::clicked, this, &Tfrmbm_set_add::saveClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_name->setFocus();
}

void Tfrmbm_set_add::saveClicked()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("请填写部门名称！"));
        m_name->setFocus();
        return;
    }
    if (CountOccurrences(name, QStringLiteral("'")) > 0) {
        Msg::info(QStringLiteral("部门名称中不能出现引号！"));
        m_name->setFocus();
        return;
    }
    // Assigned inside the command and read only after it succeeded. Neither function called here
    // returns HasChildren, so the two duplicate results and Done are the cases to handle.
    DepartmentResult result;
    if (!runCommand([&] {
        result = m_mode == Mode::Add ? addDepartment(m_db, m_node, name) : renameDepartment(m_db, m_node, name);
    }))
        return;
    const bool adding = m_mode == Mode::Add;
    if (result == DepartmentResult::DuplicateTopLevel) {
        Msg::error(adding ? QStringLiteral("所填写的部门名称已经存在！请检查。")
                          : QStringLiteral("修改填写的部门名称已经存在！请检查。"),
                   QStringLiteral("重复"));
        m_name->setFocus();
        return;
    }
    if (result == DepartmentResult::DuplicateSibling) {
        Msg::error(adding ? QStringLiteral("所填写的部门名称已经在该级中存在！请检查。")
                          : QStringLiteral("所填写的部门名称已经该级中存在！请检查。"),
                   QStringLiteral("重复"));
        m_name->setFocus();
        return;
    }
    // Stores the trimmed name before closing; the tree window reads it through savedName() to
    // label its item.
    m_saved = name;
    accept();
}

// Passing a caller puts the window into picking mode. Cancelling and an empty path both give
// nullopt, so a returned string is not empty.
std::optional<QString> pickDepartment(DM_Data &data, QWidget *parent, DepartmentCaller caller)
{
    TfrmDepartSet window(data, parent, caller);
    if (runModal(&window) != QDialog::Accepted || window.pickedPath().isEmpty())
        return std::nullopt;
    return window.pickedPath();
}

} // namespace qh
