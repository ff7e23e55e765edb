/*
 * Shows one operator's permissions as a tick tree and stores the changes made to it. The tree is
 * built once from the catalogue, and moving to another row of the operator list only resets its
 * ticks. The permissions loaded for that row are kept in m_shownGranted, and granting passes them
 * on together with the present ticks, so that the store can tell what the user changed and what
 * changed elsewhere. The two sets must therefore belong to the same operator.
 */
#include "TfrmQuanxian.h"

#include "ui/Dialogs.h"

#include "OperatorRules.h"
#include "PasswordHash.h"
#include "PermissionCatalog.h"
#include "data/DM_Data.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qh {

namespace {
// Tree item data role that holds the permission's column name; group items leave it unset.
constexpr int kColumnRole = Qt::UserRole + 1;
}

TfrmQuanxian::TfrmQuanxian(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_list(data.UniQuery8()), m_data(data)
{
    setObjectName(QStringLiteral("frmquanxian"));
    setWindowTitle(QStringLiteral("设置操作员权限"));
    // More than a few of the permission lines show when the window is enlarged.
    setProperty(kResizableWindow, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    releaseOnClose(m_list);

    auto *operators = new QGroupBox(QStringLiteral("操作员列表"), this);
    m_grid = new DataGrid(operators);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns({{QStringLiteral("username"), QStringLiteral("操作员名称"), 160}});
    m_grid->setMinimumWidth(200);
    (new QVBoxLayout(operators))->addWidget(m_grid);

    auto *rights = new QGroupBox(QStringLiteral("操作员权限列表"), this);
    m_tree = new QTreeWidget(rights);
    m_tree->setObjectName(QStringLiteral("RightTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(300, 420);
    (new QVBoxLayout(rights))->addWidget(m_tree);

    // Groups tick their items and show a partial mark while only some are ticked.
    for (const QString &group : permissionGroups()) {
        auto *groupItem = new QTreeWidgetItem(m_tree, {group});
        groupItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        groupItem->setCheckState(0, Qt::Unchecked);
        for (const Permission &p : permissionCatalog()) {
            if (QString::fromUtf8(p.group) != group)
                continue;
            auto *item = new QTreeWidgetItem(groupItem, {QString::fromUtf8(p.item)});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setData(0, kColumnRole, QString::fromLatin1(p.column));
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    m_tree->expandAll();

    auto *grant = namedButton(this, QStringLiteral("授权(&S)"), "GrantBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    auto *buttons = buttonRow({grant, cancel});

    auto *lists = new QHBoxLayout;
    lists->addWidget(operators);
    lists->addWidget(rights, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(grant, &QPushButton::clicked, this, &TfrmQuanxian::grantClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The list is opened before the signal is connected, so the first operator's ticks are filled
    // in by the direct call below. The tree must exist by then.
    openPermissionList(m_data.UniCon1(), m_list);
    m_grid->setList(&m_list);
    connect(&m_list, &ListModel::currentRowChanged, this, &TfrmQuanxian::showPermissionsOfCurrent);
    showPermissionsOfCurrent();
}

// Searches the items below the groups for the stored column name and returns null when none
// carries it.
QTreeWidgetItem *TfrmQuanxian::itemFor(const QString &column) const
{
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_tree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->data(0, kColumnRole).toString() == column)
                return group->child(i);
        }
    }
    return nullptr;
}

// The item is used without a null check, so every catalogue entry must belong to one of
// permissionGroups(); otherwise the constructor would have made no item for it.
QSet<QString> TfrmQuanxian::tickedColumns() const
{
    QSet<QString> ticked;
    for (const Permission &p : permissionCatalog()) {
        const QString column = QString::fromLatin1(p.column);
        if (itemFor(column)->checkState(0) == Qt::Checked)
            ticked.insert(column);
    }
    return ticked;
}

void TfrmQuanxian::showPermissionsOfCurrent()
{
    if (!m_list.isOpen() || m_list.isEmpty())
        return;
    // Read from the database again on each row change. The set is kept because the ticks may be
    // edited before 授权 is pressed.
    m_shownGranted = grantedPermissions(m_data.UniCon1(), m_list.fieldText(QStringLiteral("username")));
    const QSet<QString> &granted = m_shownGranted;
    for (const Permission &p : permissionCatalog()) {
        const QString column = QString::fromLatin1(p.column);
        itemFor(column)->setCheckState(0, granted.contains(column) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmQuanxian::grantClicked()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要授权的操作员！"));
        return;
    }
    const QString name = m_list.fieldText(QStringLiteral("username"));
    // The delivered administrator's permissions cannot be changed here; the check comes before the
    // question, so nothing is asked in vain.
    if (name.trimmed() == administratorName()) {
        Msg::warning(QStringLiteral("不能给超级用户——管理员授权！"));
        return;
    }
    if (!Msg::ask(QStringLiteral("确实要给操作员【") + name + QStringLiteral("】授权吗？")))
        return;
    if (!runCommand([&] {
        storePermissions(m_data.UniCon1(), m_list.currentKey().toLongLong(), m_shownGranted, tickedColumns());
    }))
        return;
    // The window stays open, so the stored ticks become the new starting point. Without this a
    // second grant would compare against the state before the first. After a failed store the old
    // set stays.
    m_shownGranted = tickedColumns();
    Msg::remind(QStringLiteral("操作员【") + name + QStringLiteral("】授权成功！"));
}

} // namespace qh
