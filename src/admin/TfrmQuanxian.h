#pragma once

#include "ui/ModalWindow.h"

#include <QSet>

class QTreeWidget;
class QTreeWidgetItem;

namespace qh {

class DM_Data;

class DataGrid;
class ListModel;

// "设置操作员权限": the operators on the left, their permissions as a tick tree
// of seven groups on the right.
class TfrmQuanxian : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmQuanxian(DM_Data &data, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidgetItem *itemFor(const QString &column) const;
    QSet<QString> tickedColumns() const;

private:
    void showPermissionsOfCurrent();
    void grantClicked();

    ListModel &m_list;
    DataGrid *m_grid;
    QTreeWidget *m_tree;
    DM_Data &m_data;
    QSet<QString> m_shownGranted; // the current operator's permissions as the tree showed them
};

} // namespace qh
