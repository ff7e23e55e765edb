/*
 * Shows the categories and their values as a tree and turns a selection into a personnel filter.
 * build() reads the categories, the code tables and the top-level departments, and keeps the
 * database pointer; deeper departments are read when a department is expanded. Each item carries
 * its name and category index in data roles, from which the selection handler and the department
 * loader work. The database must therefore outlive the tree's use of it.
 */
#include "NavigationTree.h"

#include "AppIcons.h"
#include "codes/DepartmentRules.h"
#include "data/Database.h"
#include "data/ItemCaptions.h"
#include "ui/BusyCursor.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"

namespace qh {

namespace {

// DepartmentRole is set on department items alone. Elsewhere the missing value reads as false,
// which is how nodeExpanding() skips the root, the categories and ordinary values.
enum Role { CategoryRole = Qt::UserRole + 1, NameRole, DepartmentRole };


} // namespace

NavigationTree::NavigationTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &NavigationTree::nodeSelected);
    connect(this, &QTreeWidget::itemExpanded, this, &NavigationTree::nodeExpanding);
}

// Counts the ancestors: the root is 0, a category 1, a value or top-level department 2. A null
// item also gives 0.
int NavigationTree::levelOf(const QTreeWidgetItem *item)
{
    int level = 0;
    for (const QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

QString NavigationTree::nameOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, NameRole).toString() : QString();
}

void NavigationTree::addDepartment(QTreeWidgetItem *parent, const QString &name, bool hasChildren)
{
    auto *item = new QTreeWidgetItem(parent, {name});
    item->setData(0, NameRole, name);
    item->setData(0, CategoryRole, kDepartmentCategory);
    item->setData(0, DepartmentRole, true);
    item->setIcon(0, themedIcon(QStringLiteral("folder"), name));
    // Shows the expand arrow although no child is loaded yet; without it the user could not open
    // the department and so trigger the loading.
    if (hasChildren)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void NavigationTree::build(Database &db, const QString &unitName)
{
    BusyCursor busy;
    m_db = &db;
    // Keeps nodeSelected() quiet while items are cleared and a first one is selected, so
    // rebuilding emits no filter.
    m_building = true;
    setUpdatesEnabled(false);
    clear();
    auto *root = new QTreeWidgetItem(this, {unitName});
    root->setData(0, NameRole, unitName);
    // The root belongs to no category; -1 cannot collide with an index from the loop below.
    root->setData(0, CategoryRole, -1);
    root->setIcon(0, themedIcon(QStringLiteral("go-home"), unitName));

    const auto captions = readItemCaptions(db);
    const auto &categories = navigationCategories();
    for (size_t c = 0; c < categories.size(); ++c) {
        const NavigationCategory &category = categories[c];
        const QString caption = category.itemKey
            ? captions.value(QString::fromLatin1(category.itemKey)).caption
            : QString::fromUtf8(category.fixedCaption);
        auto *node = new QTreeWidgetItem(root, {caption});
        node->setData(0, NameRole, caption);
        node->setData(0, CategoryRole, int(c));
        node->setIcon(0, themedIcon(QStringLiteral("x-office-address-book"), caption));
        if (int(c) == kDepartmentCategory) {
            for (const DepartmentChild &child : departmentChildren(db, DepartmentNode{}))
                addDepartment(node, child.name, child.hasChildren);
            continue;
        }
        QStringList values = category.fixedValues;
        if (category.codeTable) {
            // Table and column names cannot be bound as SQL parameters, so they are placed in the
            // text. The rows follow any fixed values, in id order.
            const ResultSet rs = db.query(QStringLiteral("select %1 from %2 order by id")
                                              .arg(QLatin1String(category.valueColumn),
                                                   QLatin1String(category.codeTable)));
            for (int r = 0; r < rs.rowCount(); ++r)
                values << rs.text(r, QLatin1String(category.valueColumn));
        }
        for (const QString &value : std::as_const(values)) {
            auto *item = new QTreeWidgetItem(node, {value});
            item->setData(0, NameRole, value);
            item->setData(0, CategoryRole, int(c));
            item->setIcon(0, themedIcon(QStringLiteral("text-x-generic"), value));
        }
    }
    root->setExpanded(true);
    setUpdatesEnabled(true);
    // Takes the first category as the department category, so the order of navigationCategories()
    // matters here.
    if (QTreeWidgetItem *departments = root->child(0)) {
        setCurrentItem(departments);
        departments->setExpanded(true);
    }
    m_building = false;
}

void NavigationTree::nodeSelected()
{
    if (m_building)
        return;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    // The filter needs the parent's name as well as the item's own. For the root, item->parent()
    // is null and nameOf() gives an empty string.
    emit filterChosen(navigationFilter(levelOf(item), item->data(0, CategoryRole).toInt(), nameOf(item),
                                       nameOf(item->parent())));
}

// Reloads the children at every expansion, so departments changed since the last one show up when
// the node is opened again.
void NavigationTree::nodeExpanding(QTreeWidgetItem *item)
{
    if (!m_db || !item->data(0, DepartmentRole).toBool())
        return;
    setUpdatesEnabled(false);
    runCommand([&] {
        // Tree level 2 holds the top-level departments (level 1 of the department tree).
        const DepartmentNode department{levelOf(item) - 1, nameOf(item).trimmed(), nameOf(item->parent()).trimmed()};
        // Read before the old children are removed, so an exception from the query leaves them in
        // place.
        const QList<DepartmentChild> children = departmentChildren(*m_db, department);
        qDeleteAll(item->takeChildren());
        for (const DepartmentChild &child : children)
            addDepartment(item, child.name, child.hasChildren);
        // If no child was found, the arrow set by addDepartment() disappears.
        item->setChildIndicatorPolicy(item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    });
    setUpdatesEnabled(true);
}

// The path starts below the root, and an empty path returns the root. A name that is not found
// makes the result nullptr, as the remaining steps then have no node to search. Departments not
// yet expanded have no child items and cannot be found; among equal names the last one wins.
QTreeWidgetItem *NavigationTree::findNode(const QStringList &path) const
{
    QTreeWidgetItem *node = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    for (const QString &name : path) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; node && i < node->childCount(); ++i) {
            if (nameOf(node->child(i)) == name)
                next = node->child(i);
        }
        node = next;
    }
    return node;
}

} // namespace qh
