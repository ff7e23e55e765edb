#include "WorkbookWriter.h"

#include "data/DbError.h"
#include "data/RowBuffer.h"
#include "data/Database.h"
#include "data/OutputFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <future>
#include <memory>
#include <xlsxwriter.h>

namespace qh {

namespace {

QFont songti(bool bold, int pointSize = 9)
{
    QFont font(QStringLiteral("宋体"), pointSize);
    font.setBold(bold);
    return font;
}

void applyFont(lxw_format *format, const QFont &font)
{
    const QByteArray family = font.family().toUtf8();
    format_set_font_name(format, family.constData());
    format_set_font_size(format, font.pointSizeF() > 0 ? font.pointSizeF() : 9.0);
    if (font.bold())
        format_set_bold(format);
    if (font.italic())
        format_set_italic(format);
    if (font.underline())
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (font.strikeOut())
        format_set_font_strikeout(format);
}

// A workbook is a zip archive whose last record says where its directory
// lies; when a write failed on the way (a full disk), the record is missing or
// does not match the file, while the writer itself may still report success.
bool zipLooksComplete(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return false;
    file.seek(file.size() - 22);
    const QByteArray end = file.read(22);
    const auto u32 = [&end](int at) {
        return quint32(quint8(end[at])) | quint32(quint8(end[at + 1])) << 8 | quint32(quint8(end[at + 2])) << 16 |
               quint32(quint8(end[at + 3])) << 24;
    };
    return end.size() == 22 && u32(0) == 0x06054b50u && qint64(u32(16)) + qint64(u32(12)) + 22 == file.size();
}

} // namespace

// What one export writes: columns of the list, header levels and layout.
struct WorkbookWriter::Plan {
    // A merged area of the header, in sheet rows and columns (0-based).
    struct Region {
        int top, left, bottom, right;
    };
    struct Column {
        int source;          // column of the list
        QStringList levels;  // header text per header row
        double width;        // characters
        bool text;           // gets the text format "@"
        enum Shape { Plain, Date, Percent } shape = Plain;
    };
    QVector<Column> columns;
    int headerRows = 1;
    int titleRow = -1; // 0-based sheet row of the title, -1 without
    int titleCol = 0;
    int firstRow = 0;  // 0-based row of the first header row
    int firstCol = 0;
    QVector<Region> merges;
};

namespace {

// Shortens UTF-8 text to the characters a workbook cell holds (counted as the
// spreadsheet counts them, in UTF-16 units, never splitting a character);
// false when it already fits.
bool cutToCellLimit(std::string &text)
{
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (whole.size() <= WorkbookWriter::kCellChars)
        return false;
    qsizetype keep = WorkbookWriter::kCellChars;
    if (whole.at(keep - 1).isHighSurrogate())
        --keep;
    text = whole.left(keep).toStdString();
    return true;
}

// The day a cell of a date column reads as yyyy-mm-dd (a time after it is
// dropped), for the spreadsheet's date cells (from 1900); false for any other text.
bool readDay(const QByteArrayView bytes, lxw_datetime &day)
{
    if (bytes.size() < 10 || bytes[4] != '-' || bytes[7] != '-' || (bytes.size() > 10 && bytes[10] != ' '))
        return false;
    int digits[8];
    int n = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
        digits[n++] = bytes[i] - '0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int dayOfMonth = digits[6] * 10 + digits[7];
    if (year < 1900 || !QDate::isValid(year, month, dayOfMonth))
        return false;
    day = {year, month, dayOfMonth, 0, 0, 0.0};
    return true;
}

// A share as the statistics show it ("12.50%"), as the fraction it stands for.
bool readPercent(const QByteArrayView bytes, double &fraction)
{
    if (bytes.isEmpty() || bytes.back() != '%')
        return false;
    bool ok = false;
    const double value = QByteArray(bytes.data(), bytes.size() - 1).toDouble(&ok);
    fraction = value / 100.0;
    return ok;
}

// A name the spreadsheet accepts for a sheet: none of []:*?/\, at most 31 characters.
QString validSheetName(QString name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar c : forbidden)
        name.remove(c);
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    return name.left(31);
}

} // namespace

QString WorkbookWriter::sheetNameFor(const QString &listCaption)
{
    QString name = listCaption.trimmed();
    for (const QString &suffix : {QStringLiteral("信息管理"), QStringLiteral("管理"), QStringLiteral("信息")}) {
        if (name.endsWith(suffix) && name.size() > suffix.size()) {
            name.chop(suffix.size());
            break;
        }
    }
    return validSheetName(name);
}

QString WorkbookWriter::cutCellsMessage(const QVector<CutCell> &cuts)
{
    if (cuts.isEmpty())
        return {};
    constexpr int kListed = 10;
    QStringList lines;
    for (int i = 0; i < cuts.size() && i < kListed; ++i)
        lines << QStringLiteral("第%1行“%2”").arg(cuts[i].row).arg(cuts[i].column);
    if (cuts.size() > kListed)
        lines << QStringLiteral("……共%1处").arg(cuts.size());
    return QStringLiteral("以下单元格的内容超过了Excel单元格的上限（%1个字符），只导出了前%1个字符：\n")
               .arg(kCellChars) +
           lines.join(QLatin1Char('\n'));
}

QString WorkbookWriter::cannotWriteMessage()
{
    return QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)");
}

WorkbookWriter::WorkbookWriter()
{
    TitleFont = songti(true, 12);
    HeadFont = songti(true);
    DataFont = songti(false);
}

WorkbookWriter::~WorkbookWriter() = default;

void WorkbookWriter::setTitle(const QString &title)
{
    m_title = title;
    if (title.isEmpty()) {
        m_titleRow = 0;
        m_titleCol = 0;
        return;
    }
    if (m_titleRow == 0)
        m_titleRow = 1;
    if (m_titleCol == 0)
        m_titleCol = 1;
}

void WorkbookWriter::setTitleRow(int row)
{
    m_titleRow = m_title.isEmpty() ? 0 : (row > 65533 ? 65533 : (row <= 0 ? 1 : row));
}

void WorkbookWriter::setTitleCol(int column)
{
    m_titleCol = m_title.isEmpty() ? 0 : (column <= 0 || column >= 256 ? 1 : column);
}

int WorkbookWriter::DataBeginRow() const
{
    if (!m_title.isEmpty() && m_titleRow > 0 && m_dataBeginRow <= m_titleRow)
        return m_titleRow + 2;
    return m_dataBeginRow;
}

void WorkbookWriter::setDataBeginRow(int row)
{
    m_dataBeginRow = row <= 0 ? 1 : row;
}

void WorkbookWriter::setDataBeginCol(int column)
{
    m_dataBeginCol = column <= 0 ? 1 : (column >= 256 ? 255 : column);
}

void WorkbookWriter::setMaxVarOnce(int rows)
{
    m_maxVarOnce = rows < 100 || rows > 5000 ? 1000 : rows;
}

WorkbookWriter::Plan WorkbookWriter::plan(const ResultSet &list, const QStringList &fields, const QVector<int> &widths,
                                          const QStringList &captions) const
{
    if (fields.size() + m_dataBeginCol - 1 > kMaxColumns)
        throw AppError(QStringLiteral("字段太多或者字段开始行太大"));
    Plan plan;
    plan.firstRow = DataBeginRow() - 1;
    plan.firstCol = m_dataBeginCol - 1;
    if (!m_title.isEmpty() && m_titleRow > 0 && m_titleCol > 0) {
        plan.titleRow = m_titleRow - 1;
        plan.titleCol = m_titleCol - 1;
    }
    for (int i = 0; i < fields.size(); ++i) {
        const int source = list.columnIndex(fields[i]);
        if (source < 0)
            continue;
        Plan::Column column;
        column.source = source;
        column.levels = captions.value(i).split(QLatin1Char('|'));
        column.width = qBound(0, widths.value(i, 10), 255);
        const QString type = list.declaredType(source);
        if (type.isEmpty()) {
            // A computed column has no declared type: its first value tells.
            const int columnCount = int(list.columns().size());
            const auto first = list.isEmpty() ? RowBuffer::Null : RowBuffer::cellType(list.rawRow(0), columnCount, source);
            column.text = first != RowBuffer::Integer && first != RowBuffer::Real;
        } else {
            column.text = type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR"));
        }
        if (DateFields.contains(fields[i]))
            column.shape = Plan::Column::Date;
        else if (PercentFields.contains(fields[i]))
            column.shape = Plan::Column::Percent;
        plan.headerRows = qMax(plan.headerRows, int(column.levels.size()));
        plan.columns << column;
    }
    if (plan.columns.isEmpty())
        return plan;
    for (Plan::Column &c : plan.columns) {
        while (c.levels.size() < plan.headerRows)
            c.levels << c.levels.last();
    }

    // Equal neighbouring header cells merge: to the right while the higher levels match,
    // downwards while a caption repeats its last level.
    const int n = int(plan.columns.size());
    QVector<QVector<bool>> covered(plan.headerRows, QVector<bool>(n, false));
    for (int k = 0; k < plan.headerRows; ++k) {
        for (int c = 0; c < n; ++c) {
            if (covered[k][c])
                continue;
            auto prefix = [&](int column) { return plan.columns[column].levels.mid(0, k + 1); };
            int right = c;
            while (right + 1 < n && !covered[k][right + 1] && prefix(right + 1) == prefix(c))
                ++right;
            int bottom = k;
            auto repeatsBelow = [&](int row) {
                for (int x = c; x <= right; ++x) {
                    if (covered[row][x] || plan.columns[x].levels[row] != plan.columns[x].levels[k])
                        return false;
                }
                return true;
            };
            while (bottom + 1 < plan.headerRows && repeatsBelow(bottom + 1))
                ++bottom;
            for (int y = k; y <= bottom; ++y) {
                for (int x = c; x <= right; ++x)
                    covered[y][x] = true;
            }
            if (right > c || bottom > k)
                plan.merges.append({plan.firstRow + k, plan.firstCol + c, plan.firstRow + bottom, plan.firstCol + right});
        }
    }

    return plan;
}

int WorkbookWriter::write(const ResultSet &list, const QStringList &fields, const QVector<int> &widths,
                          const QStringList &captions, const QString &file, const std::function<void(int)> &progress,
                          const std::function<void()> &whileSaving)
{
    const Plan layout = plan(list, fields, widths, captions);
    if (layout.columns.isEmpty() || list.isEmpty())
        return 0;
    if (!QFileInfo(file).absoluteDir().exists())
        throw AppError(cannotWriteMessage());
    OutputFile output(file);
    const int written = writeWorkbook(list, layout, output.partialPath(), progress, whileSaving);
    output.commit();
    return written;
}

int WorkbookWriter::writeWorkbook(const ResultSet &list, const Plan &plan, const QString &file,
                                  const std::function<void(int)> &progress, const std::function<void()> &whileSaving)
{
    m_cutCells.clear();
    const QByteArray path = QFile::encodeName(file);
    // The writer's scratch files go where the workbook goes: a disk too full for
    // them is then too full for the workbook as well, and the export fails instead
    // of writing an incomplete file.
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(file).absolutePath());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        throw AppError(cannotWriteMessage());
    // Work stopped on the way (取消, a failure) frees the unfinished workbook and its scratch files.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook *)> unfinished(workbook, lxw_workbook_free);

    lxw_format *titleFormat = workbook_add_format(workbook);
    applyFont(titleFormat, TitleFont);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    lxw_format *headFormat = workbook_add_format(workbook);
    applyFont(headFormat, HeadFont);
    format_set_align(headFormat, LXW_ALIGN_CENTER);
    format_set_align(headFormat, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *textFormat = workbook_add_format(workbook);
    lxw_format *otherFormat = workbook_add_format(workbook);
    for (lxw_format *f : {textFormat, otherFormat})
        applyFont(f, DataFont);
    format_set_num_format(textFormat, "@");
    lxw_format *dateFormat = workbook_add_format(workbook);
    lxw_format *percentFormat = workbook_add_format(workbook);
    for (lxw_format *f : {dateFormat, percentFormat})
        applyFont(f, DataFont);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    format_set_align(dateFormat, LXW_ALIGN_LEFT);
    format_set_num_format(percentFormat, "0.00%");
    if (Grid) {
        for (lxw_format *f : {headFormat, textFormat, otherFormat, dateFormat, percentFormat})
            format_set_border(f, LXW_BORDER_THIN);
    }
    const QString sheetBase = validSheetName(SheetName);

    const int rows = list.rowCount();
    const int columnCount = int(list.columns().size());
    const int n = int(plan.columns.size());
    const int lastCol = plan.firstCol + n - 1;
    std::string text;
    int written = 0;
    int row = 0;
    int sheets = 0;
    while (row < rows) {
        ++sheets;
        QByteArray sheetName;
        if (!sheetBase.isEmpty()) {
            const QString number = sheets > 1 ? QString::number(sheets) : QString();
            sheetName = (sheetBase.left(31 - number.size()) + number).toUtf8();
        }
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.isEmpty() ? nullptr : sheetName.constData());
        if (!sheet)
            throw AppError(cannotWriteMessage());
        for (int c = 0; c < n; ++c) {
            const Plan::Column &column = plan.columns[c];
            worksheet_set_column(sheet, lxw_col_t(plan.firstCol + c), lxw_col_t(plan.firstCol + c), column.width,
                                 column.text ? textFormat : nullptr);
        }
        if (plan.titleRow >= 0) {
            const QByteArray title = m_title.toUtf8();
            worksheet_write_string(sheet, lxw_row_t(plan.titleRow), lxw_col_t(plan.titleCol), title.constData(),
                                   titleFormat);
            if (MergeTitle && qMax(plan.titleCol, lastCol) > plan.titleCol)
                worksheet_merge_range(sheet, lxw_row_t(plan.titleRow), lxw_col_t(plan.titleCol),
                                      lxw_row_t(plan.titleRow), lxw_col_t(qMax(plan.titleCol, lastCol)),
                                      title.constData(), titleFormat);
        }
        // Header rows in order; a merged area is declared once its last row is written,
        // which is what a writer that streams rows allows.
        for (int k = 0; k < plan.headerRows; ++k) {
            const int sheetRow = plan.firstRow + k;
            for (int c = 0; c < n; ++c) {
                const int sheetCol = plan.firstCol + c;
                bool insideMerge = false;
                for (const Plan::Region &r : plan.merges) {
                    if (sheetRow >= r.top && sheetRow <= r.bottom && sheetCol >= r.left && sheetCol <= r.right &&
                        (sheetRow != r.top || sheetCol != r.left))
                        insideMerge = true;
                }
                if (insideMerge) {
                    worksheet_write_blank(sheet, lxw_row_t(sheetRow), lxw_col_t(sheetCol), headFormat);
                } else {
                    const QByteArray caption = plan.columns[c].levels[k].toUtf8();
                    worksheet_write_string(sheet, lxw_row_t(sheetRow), lxw_col_t(sheetCol), caption.constData(),
                                           headFormat);
                }
            }
            for (const Plan::Region &r : plan.merges) {
                if (r.bottom != sheetRow)
                    continue;
                const QByteArray caption = plan.columns[r.left - plan.firstCol].levels[r.top - plan.firstRow].toUtf8();
                worksheet_merge_range(sheet, lxw_row_t(r.top), lxw_col_t(r.left), lxw_row_t(r.bottom),
                                      lxw_col_t(r.right), caption.constData(), headFormat);
            }
        }

        // The header stays in view, and its last row filters the data below.
        const int firstDataRow = plan.firstRow + plan.headerRows;
        worksheet_freeze_panes(sheet, lxw_row_t(firstDataRow), 0);

        // Data until the sheet's 65,536 rows are used.
        int sheetRow = firstDataRow;
        for (; row < rows && sheetRow < kSheetRows; ++row, ++sheetRow) {
            const PackedRow packed = list.rawRow(row);
            for (int c = 0; c < n; ++c) {
                const Plan::Column &column = plan.columns[c];
                const lxw_row_t r = lxw_row_t(sheetRow);
                const lxw_col_t col = lxw_col_t(plan.firstCol + c);
                lxw_format *format = column.text ? textFormat : otherFormat;
                switch (RowBuffer::cellType(packed, columnCount, column.source)) {
                case RowBuffer::Text: {
                    const QByteArrayView bytes = RowBuffer::cellBytes(packed, columnCount, column.source);
                    lxw_datetime day;
                    double fraction;
                    if (column.shape == Plan::Column::Date && readDay(bytes, day)) {
                        worksheet_write_datetime(sheet, r, col, &day, dateFormat);
                        break;
                    }
                    if (column.shape == Plan::Column::Percent && readPercent(bytes, fraction)) {
                        worksheet_write_number(sheet, r, col, fraction, percentFormat);
                        break;
                    }
                    text.assign(bytes.data(), size_t(bytes.size())); // NUL-terminated copy
                    if (bytes.size() > kCellChars && cutToCellLimit(text))
                        m_cutCells.append({row + 1, column.levels.last()});
                    worksheet_write_string(sheet, r, col, text.c_str(), format);
                    break;
                }
                case RowBuffer::Integer:
                case RowBuffer::Real:
                    if (column.text) { // a number stored in a text column stays text
                        text = RowBuffer::cellValue(packed, columnCount, column.source).toString().toStdString();
                        worksheet_write_string(sheet, r, col, text.c_str(), format);
                    } else {
                        worksheet_write_number(sheet, r, col, RowBuffer::cellReal(packed, columnCount, column.source),
                                               format);
                    }
                    break;
                default: // NULL (and pictures): an empty cell, framed when the grid is on
                    if (Grid)
                        worksheet_write_blank(sheet, r, col, format);
                }
            }
            ++written;
            if (progress)
                progress(written);
        }
        worksheet_autofilter(sheet, lxw_row_t(firstDataRow - 1), lxw_col_t(plan.firstCol), lxw_row_t(sheetRow - 1),
                             lxw_col_t(lastCol));
    }
    // The sheets are compressed into the file on a thread of its own, so that
    // the caller's window goes on answering (and may be told to stop) meanwhile.
    std::future<lxw_error> closing =
        std::async(std::launch::async, [book = unfinished.release()] { return workbook_close(book); }); // frees it too
    if (whileSaving) {
        try {
            do
                whileSaving();
            while (closing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
        } catch (...) {
            closing.wait(); // the file is complete or failed before it is removed
            throw;
        }
    }
    const lxw_error closed = closing.get();
    if (closed != LXW_NO_ERROR || !zipLooksComplete(file))
        throw AppError(cannotWriteMessage());
    return written;
}

} // namespace qh
