#pragma once

#include <QFont>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <functional>

namespace qh {

class ResultSet;

// Writes columns of a list's rows into a new Excel workbook (.xlsx); it reads
// a copy of the rows, so nothing the operator does meanwhile changes what is written.
// A new worksheet with the header repeated starts every 65,536 rows; text
// columns carry the text format "@" (numbers with leading zeros stay text);
// captions with "|" make header levels, equal neighbours merged. Every sheet
// keeps its header in view (frozen) with a filter on its last header row. The file is written beside the target and renamed
// over it when complete. Failures are AppErrors with the message to show.
class WorkbookWriter {
public:
    WorkbookWriter();
    virtual ~WorkbookWriter();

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
    // Frames every header and data cell.
    bool Grid = false;
    // The worksheets' name (the list's: 劳动合同, 人事档案); a second sheet is
    // "名称2" and so on. Empty: the spreadsheet's own Sheet1, Sheet2, ...
    QString SheetName;
    // Fields written as real dates shown yyyy-mm-dd (a cell that is no whole
    // date stays text), and as numbers shown as percentages ("12.50%").
    QSet<QString> DateFields;
    QSet<QString> PercentFields;
    // The name a worksheet of a list gets: the list's caption without a
    // trailing "信息管理", "管理" or "信息", without the characters a sheet
    // name may not hold, at most 31 characters.
    static QString sheetNameFor(const QString &listCaption);
    // Rows between two progress reports of the window (100 to 5000, else 1000).
    int MAX_VAR_ONCE() const { return m_maxVarOnce; }
    void setMaxVarOnce(int rows);

    // Writes the list's fields under the captions (widths in characters) to
    // `file`; `progress` gets the number of rows written after each row.
    // Compressing and saving the written workbook takes a while of its own:
    // `whileSaving` is called as it begins and every 50 ms until it ends, and
    // an exception from it (取消) leaves no file once the saving has stopped.
    // Returns the rows written (0 for an empty list or no known field).
    int write(const ResultSet &rows, const QStringList &fields, const QVector<int> &widths,
              const QStringList &captions, const QString &file, const std::function<void(int)> &progress = {},
              const std::function<void()> &whileSaving = {});

    // Cells of the last write whose text was longer than a workbook cell holds
    // (kCellChars): they got their first kCellChars characters.
    struct CutCell {
        int row;        // 1-based row of the list, in the order written
        QString column; // the column's caption (its last header level)
    };
    const QVector<CutCell> &cutCells() const { return m_cutCells; }
    // The notice after an export that cut cells; empty when none was cut.
    static QString cutCellsMessage(const QVector<CutCell> &cuts);
    static constexpr int kCellChars = 32767;

    // "路径不存在或者文件不可写(...)": the exporter's message for a file it cannot write.
    static QString cannotWriteMessage();

    // Rows per worksheet, header included (Excel 97's limit).
    static constexpr int kSheetRows = 65536;
    static constexpr int kMaxColumns = 255;

protected:
    QString m_title;
    int m_titleRow = 0;
    int m_titleCol = 0;
    int m_dataBeginRow = 1;
    int m_dataBeginCol = 1;
    int m_maxVarOnce = 1000;

private:
    struct Plan;
    Plan plan(const ResultSet &rows, const QStringList &fields, const QVector<int> &widths,
              const QStringList &captions) const;
    int writeWorkbook(const ResultSet &rows, const Plan &plan, const QString &file,
                      const std::function<void(int)> &progress, const std::function<void()> &whileSaving);

    QVector<CutCell> m_cutCells;
};

} // namespace qh
