#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QFrame;
class QProgressBar;
class QWidget;

namespace qh {

class DataGrid;
class ListModel;

// Writes the visible columns of a list grid and all rows of its list into a new
// Excel workbook (.xlsx, written directly), then opens it for the operator. Rows
// go out in blocks of MAX_VAR_ONCE, a new worksheet with the header repeated
// starts every 65,536 rows, text columns carry the text format "@".
class TDBGridToExcel : public QObject {
    Q_OBJECT
public:
    // The progress panel appears centred on `owner` while an export runs.
    explicit TDBGridToExcel(QWidget *owner = nullptr);
    ~TDBGridToExcel() override;

    // Settings with the limits of the exporter (see the setters).
    QString Title() const { return m_title; }
    void setTitle(const QString &title);
    int TitleRow() const { return m_titleRow; }
    void setTitleRow(int row);
    int TitleCol() const { return m_titleCol; }
    void setTitleCol(int column);
    QFont TitleFont;
    bool MergeTitle = false;
    int DataBeginRow() const;
    void setDataBeginRow(int row);
    int DataBeginCol() const { return m_dataBeginCol; }
    void setDataBeginCol(int column);
    QFont HeadFont;
    QFont DataFont;
    bool Grid = false;
    int MAX_VAR_ONCE() const { return m_maxVarOnce; }
    void setMaxVarOnce(int rows);
    // Where the workbook goes; when empty a save dialog asks and the file is then opened for the operator.
    QString FileName;
    // The original created workbooks from an Excel template; a written .xlsx has none, so it is kept only
    // as a setting that callers may read back.
    QString xltName;
    // Suggested name in the save dialog.
    QString DefaultName;

    // The grid's visible, field-bound columns in display order; widths in characters = pixels / 7.
    int ExportGrid(DataGrid *grid);
    int ExportDataSet(ListModel &list, const QStringList &fields, const QVector<int> &widths,
                      const QStringList &captions);

    // Rows per worksheet, header included (Excel 97's limit).
    static constexpr int kSheetRows = 65536;
    static constexpr int kMaxColumns = 255;

signals:
    void OnWorkBegin(int maximum);
    void OnWork(int count);
    void OnWorkEnd();

private:
    struct Plan;
    QString chooseFile();
    bool writeWorkbook(ListModel &list, const Plan &plan, const QString &file, int &written);
    void showProgress(int maximum);
    void hideProgress();

    QString m_title;
    int m_titleRow = 0;
    int m_titleCol = 0;
    int m_dataBeginRow = 1;
    int m_dataBeginCol = 1;
    int m_maxVarOnce = 1000;
    QPointer<QWidget> m_owner;
    QFrame *m_panel = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace qh
