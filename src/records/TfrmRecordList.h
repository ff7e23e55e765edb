#pragma once

#include "RecordKinds.h"
#include "TfrmRecordEntry.h"
#include "report/ReportEngine.h"
#include "ui/ModalWindow.h"

class QAction;
class QMenu;

namespace qh {

class DataGrid;
class DM_Data;
class ListModel;

// The list window of a kind of side record ("劳动合同管理", ...): a tool bar
// (新增, 修改, 删除, 查找, 刷新, 导出Excel, the kind's reminder menu, 报表打印,
// 报表设计, 关闭) over a grid of UniQuery8 with its footer. Built from the kind.
class TfrmRecordList : public ModalWindow {
    Q_OBJECT
public:
    TfrmRecordList(DM_Data &data, const RecordKind &kind, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QAction *action(const char *objectName) const;
    QMenu *expiryMenu() const { return m_expiryMenu; }

    virtual void loadList();
    void addRecord();
    void editRecord();
    virtual void deleteRecord();
    void searchRecords();
    void exportList();
    // 导入Excel: new records of this kind from a workbook (checked whole, then written at once).
    void importList();
    // Its menu's other item: the kind's empty template, saved where the operator chooses.
    void saveImportTemplate();
    QMenu *importMenu() const { return m_importMenu; }
    void showExpiring(const ExpiryItem &item);
    void returnLeave();
    void printList();
    void designReport();

protected:
    // For windows that set up their own columns and then load the list themselves.
    enum class Loading { OnOpen, ByCaller };
    TfrmRecordList(DM_Data &data, const RecordKind &kind, Loading loading, QWidget *parent);

    bool listEmpty() const;
    // The permission, where the kind's window checks permissions.
    bool permitted(const char *permissionSuffix) const;
    // Opens the entry form for adding or for changing the current row.
    virtual void runEntry(TfrmRecordEntry::Mode mode);
    QString deleteQuestion() const;
    // The permission, then a current record (`nothingMessage` when there is none).
    bool mayActOnCurrent(const char *permissionSuffix, const char *nothingMessage);
    // The template with the kind's memos; false (after the message) when it cannot be loaded.
    virtual bool loadTemplate();
    void setUpFooter();
    void fitToList();

private:
    bool currentIsReturned() const;
    void updateReturnAction();
    QString templateFile() const;
    void applyColumnCaptions();

protected:
    DM_Data &m_data;
    const RecordKind &m_kind;
    ListModel &m_list;
    DataGrid *m_grid = nullptr;
    QMenu *m_expiryMenu = nullptr;
    QMenu *m_importMenu = nullptr;
    QList<QAction *> m_actions;
    ReportEngine m_engine;
};

} // namespace qh
