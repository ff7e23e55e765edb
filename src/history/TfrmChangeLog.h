#pragma once

#include "HistoryRules.h"
#include "data/ListModel.h"
#include "report/ReportEngine.h"
#include "ui/ModalWindow.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class QTimer;

namespace qh {

class DataGrid;
class DM_Data;
class OptionalDateBox;

// "变更记录": the archive's change history, newest first, a page at a time,
// with a search (dates, operator, employee, table, item), find, export and
// print. Opened from the menu for every change, or from the personnel grid
// for the selected employee's. It says at once when the chain is broken.
class TfrmChangeLog : public ModalWindow {
    Q_OBJECT
public:
    static constexpr int kPageSize = 2000;
    // Entries of the chain checked on one turn of the window (about 20 ms).
    static constexpr int kChainEntriesAStep = 20000;

    TfrmChangeLog(DM_Data &data, const QString &employee = {}, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    ListModel &list() { return m_list; }
    QString pageText() const;
    bool chainBroken() const;
    // The chain is still being checked, a slice at a time.
    bool chainCheckRunning() const;

    // Reads the search boxes and shows the newest page of what they match.
    void search();
    void clearSearch();
    void olderPage();
    void newerPage();
    void exportList();
    void printList();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPage(qint64 beforeId);
    void updatePaging();

    DM_Data &m_data;
    ListModel m_list;
    HistoryFilter m_filter;
    qint64 m_total = 0;
    // The id each page shown so far began before (0: the newest); the last is the current page.
    QList<qint64> m_pageStarts;
    bool m_chainChecked = false;
    QTimer *m_chainTimer = nullptr; // while the chain is being checked

    OptionalDateBox *m_from = nullptr;
    OptionalDateBox *m_to = nullptr;
    QComboBox *m_operator = nullptr;
    QLineEdit *m_employee = nullptr;
    QComboBox *m_table = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_chainWarning = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_newer = nullptr;
    QPushButton *m_older = nullptr;
    DataGrid *m_grid = nullptr;
    ReportEngine m_engine;
};

} // namespace qh
