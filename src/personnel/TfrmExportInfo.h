#pragma once

#include "ui/ModalWindow.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace qh {

class DM_Data;

class DataGrid;

// "导出到Excel": the operator ticks the personnel items to export, and the
// hidden twin of the main grid is exported with exactly those columns.
class TfrmExportInfo : public ModalWindow {
    Q_OBJECT
public:
    TfrmExportInfo(DM_Data &data, DataGrid *hiddenGrid, QWidget *parent = nullptr);

    QCheckBox *checkBox(const QString &field) const { return m_checks.value(field); }
    void tickAll(bool ticked);
    // 导出(&E); the number of rows written, 0 when refused, cancelled or failed.
    int exportTicked();

private:
    DataGrid *m_grid;
    QHash<QString, QCheckBox *> m_checks;
    QLabel *m_progressLabel;
    QProgressBar *m_progress;
    DM_Data &m_data;
};

} // namespace qh
