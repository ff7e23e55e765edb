#pragma once

#include <QBitArray>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace qh {

// Reads the first worksheet of an Excel workbook (.xls or .xlsx, told apart by
// the file's first bytes, not its name) row by row, as the user sees the
// cells: a date cell as yyyy-mm-dd, a whole number as its digits, a text as
// written. Rows come in sheet order with their sheet row number (1-based);
// rows the file leaves out do not come at all. Opening and reading throw
// AppError with a message for the operator when the file cannot be read.
class SheetReader {
public:
    virtual ~SheetReader() = default;
    // The next row that the file holds; false after the last.
    virtual bool nextRow(int &rowNumber, QStringList &cells) = 0;
    // Which cells of the row just read held a number (not a date, a text or a
    // truth value), by 0-based column: the sheet shows a number as it computed
    // it, which need not be what was typed ("0902" becomes 902).
    const QBitArray &numberCells() const { return m_numberCells; }
    // The memory the reader holds for the whole read (a workbook's shared
    // texts), roughly, so that a caller keeping rows can keep within a budget.
    virtual qint64 heldBytes() const { return 0; }

protected:
    QBitArray m_numberCells;
};

std::unique_ptr<SheetReader> openFirstSheet(const QString &path);

// The first worksheet with its header row already read into `header`
// (empty when the sheet holds no row at all: kEmptySheetMessage).
std::unique_ptr<SheetReader> openSheetAtHeader(const QString &path, QStringList &header);
inline constexpr const char *kEmptySheetMessage = "要导入的EXCEL文件中没有数据！";

// Readers over bytes already in memory, for the fuzz targets and tests.
std::unique_ptr<SheetReader> openXlsxBytes(const QByteArray &bytes);

// .xls workbooks are read by FreeXL, which has memory faults on some damaged
// files; the program therefore reads them in the helper qinghe-xlsread (beside
// the executable, or QINGHE_XLSREAD), which runs the function below and sends
// the rows over a pipe. A helper that crashes or hangs makes a message, not a crash.
// The helper's side: writes the rows of `path` to `out` and returns 0, or the
// message to `error` and returns 2.
int writeXlsRows(const QString &path, QIODevice &out, QString *error);

// Text of a spreadsheet number as the sheet shows it in a general cell:
// digits for a whole number, otherwise the shortest exact decimal.
QString sheetNumberText(double value);
// The calendar day of a spreadsheet day number (1900 or 1904 system), with
// its time of day when `withTime` and it is not midnight ("yyyy-MM-dd
// HH:mm:ss"); empty when out of range.
QString sheetDateText(double serial, bool from1904, bool withTime = false);

} // namespace qh
