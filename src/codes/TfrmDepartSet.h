#pragma once

#include "DepartmentRules.h"
#include "ui/ModalWindow.h"

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qh {

class Database;
class DM_Data;

// The entry forms that pick a department; each receives the picked path in its department field.
enum class DepartmentCaller { Registration, Editing, AdvancedSearch, Transfer, Reinstatement };

// "部门类型设置": maintains the department tree, or, for a caller, picks a department.
class TfrmDepartSet : public ModalWindow {
    Q_OBJECT
public:
    // Maintenance mode without a caller; picking mode with one.
    explicit TfrmDepartSet(DM_Data &data, QWidget *parent = nullptr, std::optional<DepartmentCaller> caller = std::nullopt);

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidgetItem *findNode(const QStringList &pathFromTop) const;
    std::optional<DepartmentCaller> caller() const { return m_caller; }
    // The path picked with 选择(&S); empty when nothing was picked.
    QString pickedPath() const { return m_picked; }

    void loadTree();
    void addClicked();
    void editClicked();
    void deleteClicked();
    void selectClicked();

private:
    void expandNode(QTreeWidgetItem *item);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &name, bool hasChildren);
    QTreeWidgetItem *selectedOrRoot();
    bool tableEmpty();
    static DepartmentNode nodeOf(const QTreeWidgetItem *item);

    std::optional<DepartmentCaller> m_caller;
    QTreeWidget *m_tree;
    QString m_picked;
    DM_Data &m_data;
};

// "新增部门类型" / "修改部门类型".
class Tfrmbm_set_add : public ModalWindow {
    Q_OBJECT
public:
    enum class Mode { Add, Rename };
    // For adding, `node` is the parent; for renaming, the node itself.
    Tfrmbm_set_add(Database &db, Mode mode, const DepartmentNode &node, QWidget *parent = nullptr);

    // The name that was saved.
    QString savedName() const { return m_saved; }
    // The parent's name as the label shows it (two lines beyond 20 characters).
    static QString parentCaption(const QString &parentName);

private:
    void saveClicked();

    Mode m_mode;
    DepartmentNode m_node;
    QLineEdit *m_name;
    QString m_saved;
    Database &m_db;
};

// Opens the tree in picking mode for a caller and returns the picked path.
std::optional<QString> pickDepartment(DM_Data &data, QWidget *parent, DepartmentCaller caller);

} // namespace qh
