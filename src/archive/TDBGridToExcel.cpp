/*
 * Turns a grid or an open list into a workbook file and keeps the operator informed meanwhile.
 * ExportGrid only picks columns and hands them to ExportDataSet, which checks the limits, settles
 * the file name, runs the writer and reports the outcome. The writer calls back with its row
 * count, which drives the signals, the progress bar and the event loop. A result of 0 covers an
 * empty list, a refusal, a cancelled dialog and a failure alike.
 */
#include "TDBGridToExcel.h"

#include "data/DbError.h"
#include "data/ListModel.h"
#include "ui/BusyCursor.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QUrl>

namespace qh {

TDBGridToExcel::TDBGridToExcel(QWidget *owner) : QObject(owner), m_owner(owner)
{
    // Without an owner both pointers stay null and the export runs without a panel; the later uses
    // test for that. The panel is the owner's child, so Qt deletes it with the owner.
    if (owner) {
        m_panel = new QFrame(owner);
        m_panel->setObjectName(QStringLiteral("ExportProgressPanel"));
        m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        m_panel->setFixedSize(200, 30);
        m_progress = new QProgressBar(m_panel);
        m_progress->setTextVisible(false);
        m_progress->setGeometry(10, 10, 180, 10);
        m_panel->hide();
    }
}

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
        // Walking visual positions and mapping each to its logical index keeps the order the
        // operator dragged the columns into; `columns` is indexed logically.
        const int c = header->logicalIndex(position);
        if (header->isSectionHidden(c) || columns[c].field.isEmpty() || !list->hasField(columns[c].field))
            continue;
        fields << columns[c].field;
        captions << columns[c].caption;
        // Integer division: a section 140 pixels wide gives 20 characters, one of 146 also 20.
        widths << header->sectionSize(c) / 7;
    }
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
    // The last column used must not pass 255: starting at column 3, 253 fields fit (253 + 3 - 1 =
    // 255) and 254 are refused.
    if (fields.size() + m_dataBeginCol - 1 > kMaxColumns) {
        Msg::error(QStringLiteral("字段太多或者字段开始行太大"));
        return 0;
    }
    // Asked before OnWorkBegin, so a cancelled dialog emits no signals.
    const QString file = FileName.isEmpty() ? chooseFile() : FileName;
    if (file.isEmpty())
        return 0; // cancelled: nothing written

    emit OnWorkBegin(list.rowCount());
    showProgress(list.rowCount());
    int written = 0;
    QString failure;
    {
        BusyCursor busy;
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        try {
            written = write(list, fields, widths, captions, file, [&](int count) {
                emit OnWork(count);
                // Repaints at multiples of the block size, or sooner once 100 ms have passed, so
                // slow rows do not freeze the window.
                if (count % m_maxVarOnce == 0 || sinceEvents.elapsed() > 100) {
                    if (m_progress)
                        m_progress->setValue(count);
                    QApplication::processEvents(); // the window stays responsive
                    sinceEvents.restart();
                }
            });
        } catch (const AppError &e) {
            // Held back until the panel is hidden and OnWorkEnd sent, so listeners see the end
            // before the message box blocks.
            failure = e.message();
        }
    }
    hideProgress();
    emit OnWorkEnd();
    if (!failure.isEmpty()) {
        Msg::error(failure);
        return 0;
    }
    // A text too long for its cell was cut: the operator must hear of it before going on.
    if (!cutCells().isEmpty())
        Msg::warning(cutCellsMessage(cutCells()), QStringLiteral("提醒"));
    // The operator goes on in the spreadsheet program; without one, at least knows where the file is.
    if (written > 0 && FileName.isEmpty() && !openUrl(QUrl::fromLocalFile(file)))
        Msg::info(QStringLiteral("已导出%1行数据到文件：\n%2").arg(written).arg(QDir::toNativeSeparators(file)));
    return written;
}

void TDBGridToExcel::showProgress(int maximum)
{
    if (!m_panel || !m_owner)
        return;
    m_progress->setRange(0, maximum);
    m_progress->setValue(0);
    m_panel->move((m_owner->width() - m_panel->width()) / 2, (m_owner->height() - m_panel->height()) / 2);
    m_panel->raise();
    m_panel->show();
}

void TDBGridToExcel::hideProgress()
{
    if (m_panel)
        m_panel->hide();
}

} // namespace qh
