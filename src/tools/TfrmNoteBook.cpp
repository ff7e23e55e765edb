#include "TfrmNoteBook.h"

#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace qh {

TfrmNoteBook::TfrmNoteBook(DM_Data &data, const RecordKind &kind, QWidget *parent) : TfrmRecordList(data, kind, parent)
{
    // Long texts run over several lines inside their cells (note books stay small).
    m_grid->table()->setWordWrap(true);
    m_grid->table()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace qh
