#pragma once

#include "CodeTables.h"
#include "ui/ModalWindow.h"

class QLineEdit;

namespace qh {

class DM_Data;

class DataGrid;
class ListModel;

// The list window of one code table ("工种类型设置", ...).
class TfrmCodeSet : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmCodeSet(DM_Data &data, const CodeTableKind &kind, QWidget *parent = nullptr);

    void addClicked();
    void editClicked();
    void deleteClicked();
    void exportClicked();
    void updateFooter();

private:
    QString word(const char *before, const char *after = "") const;

    const CodeTableKind &m_kind;
    ListModel &m_list;
    DataGrid *m_grid;
    DM_Data &m_data;
};

// The entry window of one code table, for adding ("新增…") and renaming ("修改…").
class TfrmCodeSetAdd : public ModalWindow {
    Q_OBJECT
public:
    enum class Mode { Add, Rename };
    TfrmCodeSetAdd(const CodeTableKind &kind, Mode mode, ListModel &list, TfrmCodeSet *owner);

private:
    void saveClicked();

    const CodeTableKind &m_kind;
    Mode m_mode;
    ListModel &m_list;
    TfrmCodeSet *m_owner;
    QLineEdit *m_value;
    QString m_shownValue; // the value being renamed, as the window showed it
};

} // namespace qh
