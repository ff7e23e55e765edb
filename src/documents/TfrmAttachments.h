#pragma once

#include "DocumentRules.h"
#include "data/ListModel.h"
#include "ui/ModalWindow.h"

#include <functional>

class QLabel;

namespace qh {

class DataGrid;
class DM_Data;

// "档案附件": the scanned documents of one personnel record (current or
// former): the list (kind, title, expiry, size, added by, date), 添加 (a file
// chooser of several files, or files dropped on the window), 查看 (pictures in
// the program's picture window, other files with the desktop's viewer), 另存为,
// 修改 and 删除, each under its permission.
class TfrmAttachments : public ModalWindow {
    Q_OBJECT
public:
    TfrmAttachments(DM_Data &data, qint64 personId, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    ListModel &list() { return m_list; }

    void chooseFiles();
    // Adds the files (after the details window); refused files are named in one message.
    void addFiles(const QStringList &paths);
    void viewCurrent();
    void saveCurrentAs();
    void changeCurrent();
    void removeCurrent();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The highlighted document's id, or 0 after saying there is none.
    qint64 currentDocument(const QString &action);
    void reload(const QVariant &keepKey = {});
    // Runs the work as a command of this window: its failure said over it, after `lead`.
    bool attempt(const std::function<void()> &work, const QString &lead = {});
    QStringList kinds();

    DM_Data &m_data;
    documents::Holder m_holder;
    ListModel m_list;
    DataGrid *m_grid = nullptr;
    QLabel *m_summary = nullptr;
};

} // namespace qh
