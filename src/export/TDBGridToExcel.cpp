#include "TDBGridToExcel.h"

#include "data/DbError.h"
#include "data/ListModel.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/RunCommand.h"
#include "ui/Msg.h"

#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

namespace qh {

TDBGridToExcel::TDBGridToExcel(QWidget *owner) : QObject(owner), m_owner(owner) {}

TDBGridToExcel::~TDBGridToExcel() = default;

int TDBGridToExcel::ExportGrid(DataGrid *grid)
{
    ListModel *list = grid ? grid->list() : nullptr;
    if (!list)
        return 0;
    const QHeaderView *header = grid->table()->horizontalHeader();
    const auto &columns = grid->gridModel()->columns();
    QStringList fields, captions;
    QVector<int> widths;
    for (int position = 0; position < header->count(); ++position) {
        const int c = header->logicalIndex(position);
        if (header->isSectionHidden(c) || columns[c].field.isEmpty() || !list->hasField(columns[c].field))
            continue;
        fields << columns[c].field;
        captions << columns[c].caption;
        widths << header->sectionSize(c) / 7;
        if (columns[c].kind == ColumnKind::Date)
            DateFields.insert(columns[c].field);
    }
    if (SheetName.isEmpty())
        SheetName = sheetNameFor(DefaultName);
    return ExportDataSet(*list, fields, widths, captions);
}

QString TDBGridToExcel::chooseFile()
{
    QString name = DefaultName.isEmpty() ? (m_title.isEmpty() ? QStringLiteral("导出数据") : m_title) : DefaultName;
    name += QDate::currentDate().toString(QStringLiteral("_yyyyMMdd")) + QStringLiteral(".xlsx");
    return Dialogs::saveFileInDocuments(m_owner, QStringLiteral("导出到Excel"),
                                        FileFilter(QStringLiteral("Excel 工作簿 (*.xlsx)")), name);
}

int TDBGridToExcel::ExportDataSet(ListModel &list, const QStringList &fields, const QVector<int> &widths,
                                  const QStringList &captions)
{
    if (!list.isOpen() || list.isEmpty())
        return 0;
    if (fields.size() + m_dataBeginCol - 1 > kMaxColumns) {
        Msg::error(QStringLiteral("字段太多或者字段开始行太大"));
        return 0;
    }
    const QString file = FileName.isEmpty() ? chooseFile() : FileName;
    if (file.isEmpty())
        return 0; // cancelled: nothing written

    // The rows as they stand now: a sort, a reload or a closed window cannot change what is written.
    const ResultSet rows = list.rows();
    emit OnWorkBegin(rows.rowCount());
    int written = 0;
    // A stopped or failed export leaves no partial file, and an earlier file as it was.
    const bool done = runLongWork({m_owner, QStringLiteral("正在导出数据到Excel……"), rows.rowCount()}, [&](LongTask &task) {
        bool saving = false;
        written = write(
            rows, fields, widths, captions, file,
            [&](int count) {
                emit OnWork(count);
                task.advance(count);
            },
            [&] {
                if (!saving)
                    task.beginStage(QString::fromUtf8(kSavingWorkbookText), 0);
                saving = true;
                task.advance(0);
            });
    });
    emit OnWorkEnd();
    if (!done)
        return 0;
    // A text too long for its cell was cut: the operator must hear of it before going on.
    if (!cutCells().isEmpty())
        Msg::warning(cutCellsMessage(cutCells()), QStringLiteral("提醒"));
    // The operator goes on in the spreadsheet program; without one, at least knows where the file is.
    if (written > 0 && FileName.isEmpty() && !openUrl(QUrl::fromLocalFile(file)))
        Msg::info(QStringLiteral("已导出%1行数据到文件：\n%2").arg(written).arg(QDir::toNativeSeparators(file)));
    return written;
}

void exportShownGrid(QWidget *owner, DataGrid *grid, const QString &defaultName)
{
    TDBGridToExcel exporter(owner);
    exporter.Grid = true;
    exporter.DefaultName = defaultName;
    exporter.ExportGrid(grid);
}

} // namespace qh
