#pragma once

#include "PersonnelColumns.h"

#include <QTreeWidget>

namespace qh {

class Database;

// A personnel category of the navigation tree: its caption item, where its
// values come from and the column a value filters.
struct NavigationCategory {
    const char *itemKey;     // zdsz key of the caption; nullptr for the fixed caption below
    const char *fixedCaption;
    const char *codeTable;   // nullptr for fixed values
    const char *valueColumn;
    const char *filterColumn;
    QStringList fixedValues;
};
const std::vector<NavigationCategory> &navigationCategories();

// The filter for a node: level 0 and 1 show everybody; a top-level department
// finds every path containing its name; deeper departments the pair parent/name;
// other values compare exactly.
PersonnelFilter navigationFilter(int level, int categoryIndex, const QString &name, const QString &parentName);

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
