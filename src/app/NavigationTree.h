#pragma once

#include "personnel/NavigationFilters.h"

#include <QTreeWidget>

namespace qh {

class Database;

// The left-hand tree of categories and their values; departments load their
// children when expanded.
class NavigationTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit NavigationTree(QWidget *parent = nullptr);

    // Rebuilds the tree; selects the department category without filtering (the
    // caller loads all current employees once).
    void build(Database &db, const QString &unitName);

    static int levelOf(const QTreeWidgetItem *item);
    static QString nameOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *findNode(const QStringList &path) const;

signals:
    void filterChosen(const PersonnelFilter &filter);

private:
    void nodeSelected();
    void nodeExpanding(QTreeWidgetItem *item);
    void addDepartment(QTreeWidgetItem *parent, const QString &name, bool hasChildren);

    Database *m_db = nullptr;
    bool m_building = false;
};

} // namespace qh
