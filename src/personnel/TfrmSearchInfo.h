#pragma once

#include "PersonnelSearch.h"
#include "ui/ModalWindow.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qh {

class Database;

class DM_Data;

class ListModel;

// Loads a search result into the personnel list and refreshes the head count;
// false (and the message shown) when the statement failed.
bool applyPersonnelSearch(Database &db, ListModel &personnel, const PersonnelFilter &filter, const std::function<void()> &listChanged,
                          QWidget *parent);

// "档案资料查询": one criterion over the personnel list.
class TfrmSearchInfo : public ModalWindow {
    Q_OBJECT
public:
    TfrmSearchInfo(DM_Data &data, std::function<void()> listChanged, QWidget *parent = nullptr);

    void search();
    void openAdvanced();

private:
    void criterionChosen(int index);
    SearchMode mode() const;

    DM_Data &m_data;
    ListModel &m_personnel; // the main grid's list
    std::function<void()> m_listChanged;
    QRadioButton *m_fuzzy;
    QComboBox *m_criterion;
    QLineEdit *m_text;
    QDateEdit *m_from;
    QLabel *m_toLabel;
    QDateEdit *m_to;
    QPushButton *m_searchButton;
};

// "高级查询": any combination of criteria, each ticked with its check box.
class TfrmAdvancedSearch : public ModalWindow {
    Q_OBJECT
public:
    TfrmAdvancedSearch(DM_Data &data, std::function<void()> listChanged, QWidget *parent = nullptr);

    void search();
    QCheckBox *checkBox(const QString &column) const { return m_checks.value(column); }
    QWidget *input(const QString &column) const { return m_inputs.value(column); }
    QDateEdit *fromPicker(const QString &column) const { return m_from.value(column); }
    QDateEdit *toPicker(const QString &column) const { return m_to.value(column); }

private:
    QWidget *buildInput(const AdvancedCriterion &criterion);

    DM_Data &m_data;
    ListModel &m_personnel; // the main grid's list
    std::function<void()> m_listChanged;
    QRadioButton *m_fuzzy;
    QHash<QString, QCheckBox *> m_checks;
    QHash<QString, QWidget *> m_inputs;
    QHash<QString, QDateEdit *> m_from;
    QHash<QString, QDateEdit *> m_to;
};

} // namespace qh
