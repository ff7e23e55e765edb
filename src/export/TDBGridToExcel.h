#pragma once

#include "workbooks/WorkbookWriter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QWidget;

namespace qh {

class DataGrid;
class ListModel;

// The progress window's text while the written workbook is compressed and saved.
inline constexpr const char *kSavingWorkbookText = "正在压缩并保存Excel文件……";

// The exporter of the windows: writes the visible columns of a list grid (or
// chosen fields of a list) through WorkbookWriter, asks for the file when none
// is set, shows a progress bar on its owner, reports failures in the standard
// message boxes and opens the finished workbook for the operator. It writes
// the rows as they stood when it began, under a progress window with 取消.
class TDBGridToExcel : public QObject, public WorkbookWriter {
    Q_OBJECT
public:
    // The progress window stands over `owner` while an export runs.
    explicit TDBGridToExcel(QWidget *owner = nullptr);
    ~TDBGridToExcel() override;

    // Where the workbook goes; when empty a save dialog asks and the file is then opened for the operator.
    QString FileName;
    // Suggested name in the save dialog.
    QString DefaultName;

    // The grid's visible, field-bound columns in display order; widths in characters = pixels / 7.
    int ExportGrid(DataGrid *grid);
    int ExportDataSet(ListModel &list, const QStringList &fields, const QVector<int> &widths,
                      const QStringList &captions);

signals:
    void OnWorkBegin(int maximum);
    void OnWork(int count);
    void OnWorkEnd();

private:
    QString chooseFile();

    QPointer<QWidget> m_owner;
};

// 导出Excel of a list window: the grid as shown, every cell framed, with the
// save dialog proposing `defaultName`.
void exportShownGrid(QWidget *owner, DataGrid *grid, const QString &defaultName);

} // namespace qh
