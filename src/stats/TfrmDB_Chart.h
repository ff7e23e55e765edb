#pragma once

#include "Statistics.h"
#include "data/ListModel.h"
#include "ui/ModalWindow.h"

class QChartView;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace qh {

class DataGrid;
class DM_Data;

// "统计分析图表": the current employees counted by one of the thirteen
// categories, as a bar chart and as a table with each group's share; the chart
// can be saved as a picture, the table exported to a workbook.
class TfrmDB_Chart : public ModalWindow {
    Q_OBJECT
public:
    TfrmDB_Chart(DM_Data &data, int category, QWidget *parent = nullptr);

    int shownCategory() const { return m_shown; }
    const Statistic &statistic() const { return m_statistic; }
    QChartView *chartView() const { return m_chartView; }
    DataGrid *table() const { return m_table; }

    // Selecting a category in the list: the permission first; a refusal leaves
    // what is shown (and the list goes back to it).
    void chooseCategory(int category);
    // 保存图片(&S): writes the chart while its tab is active; false otherwise.
    bool savePicture();
    void exportTable();

private:
    void showCategory(int category);
    void rebuildChart();
    void rebuildTable();
    void followTab(int tab);

    DM_Data &m_data;
    ListModel m_rows; // the table's lines
    QStringList m_captions;
    int m_shown = -1;
    Statistic m_statistic;
    QComboBox *m_category;
    QTabWidget *m_tabs;
    QChartView *m_chartView;
    DataGrid *m_table;
    QPushButton *m_savePicture;
    QPushButton *m_export;
};

} // namespace qh
