#pragma once

#include "ui/ModalWindow.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace qh {

// The progress window's text while a chosen workbook's rows are counted.
inline constexpr const char *kCountingRowsText = "正在统计工作表中的数据行……";

class DM_Data;

// "Excel数据导入": registers the employees of a workbook's first sheet, after
// checking every row; the new rows join the main window's list at once.
class TfrmImport : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmImport(DM_Data &data, QWidget *parent = nullptr);

    // The browse button: choose the workbook and show its row count.
    void chooseFile();
    // 确定(&O); true when rows were imported.
    bool importRows();
    // 打开模板(&E).
    void openTemplate();

    QProgressBar *progressBar() const { return m_bar; }
    // Called with the progress shown, for the screenshots and tests.
    void setProgressObserver(std::function<void(int)> observer) { m_observer = std::move(observer); }

signals:
    void personnelChanged();

private:
    void showProgress(int done);
    void resetProgress();

    DM_Data &m_data;
    QLineEdit *m_path;
    QToolButton *m_browse;
    QLabel *m_progressLabel;
    QProgressBar *m_bar;
    QLabel *m_countCaption;
    QLabel *m_count;
    QPushButton *m_ok;
    QPushButton *m_template;
    QPushButton *m_exit;
    int m_rows = 0;
    std::function<void(int)> m_observer;
};

} // namespace qh
