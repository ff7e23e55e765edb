/*
 * Shows the archived records of former employees on top of the shared record list and changes only
 * what differs there: the columns, deletion, the printed card and the access to scanned documents.
 * The constructor asks the base not to load, finishes the grid and the toolbar, and then calls
 * loadList itself. Loading applies the column settings before it reads the rows, so a changed
 * layout appears with the next refresh. The commands act on the current row of m_list and do their
 * work inside runCommand.
 */
#include "Tfrmlizhi_history.h"

#include "ChangeRules.h"
#include "personnel/GridSettings.h"
#include "personnel/PersonnelColumns.h"
#include "admin/CheckPermission.h"
#include "personnel/RecordCard.h"
#include "documents/TfrmAttachments.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/ListModel.h"
#include "records/RecordRules.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <QToolBar>

namespace qh {

Tfrmlizhi_history::Tfrmlizhi_history(DM_Data &data, QWidget *parent)
    : TfrmRecordList(data, formerEmployeeArchive(), Loading::ByCaller, parent)
{
    setObjectName(QStringLiteral("frmlizhi_history"));
    m_grid->setMinimumSize(900, 460);
    openLarge(this); // 47 columns
    applyGridSettings();
    setUpFooter();
    // A former employee's scanned documents stay with the archived record.
    if (auto *bar = findChild<QToolBar *>()) {
        // Beside the list's own commands, ahead of the last one (退出).
        auto *documents = new QAction(QStringLiteral("档案附件"), bar);
        documents->setObjectName(QStringLiteral("DocumentsBtn"));
        documents->setToolTip(QStringLiteral("查看该离职员工的档案附件"));
        // The last action is looked up before anything is inserted, so the new button and its
        // separator both land ahead of it. On an empty bar it is null, and Qt then appends.
        QAction *last = bar->actions().isEmpty() ? nullptr : bar->actions().constLast();
        bar->insertAction(last, documents);
        bar->insertSeparator(last);
        connect(documents, &QAction::triggered, this, &Tfrmlizhi_history::showDocuments);
        m_actions << documents;
    }
    loadList();
}

void Tfrmlizhi_history::showDocuments()
{
    if (!CheckPermission(QStringLiteral("fujian")))
        return;
    if (m_list.isEmpty() || m_list.currentRow() < 0) {
        Msg::info(QStringLiteral("请先在表格中选择一位离职员工！"));
        return;
    }
    const qint64 personId = m_list.integer(m_list.currentRow(), QStringLiteral("id"));
    runCommand([&] {
        TfrmAttachments window(m_data, personId, this);
        runModal(&window);
    });
}

void Tfrmlizhi_history::applyGridSettings()
{
    m_grid->setColumns(applyFieldShow(m_data.UniCon1(), personnelDesignColumns()));
}

void Tfrmlizhi_history::loadList()
{
    runCommand([&] {
        applyGridSettings();
        openRecordList(m_data.UniCon1(), m_list, m_kind);
    });
}

void Tfrmlizhi_history::deleteRecord()
{
    if (!mayActOnCurrent("_delete", m_kind.nothingToDelete))
        return;
    const QString name = m_list.fieldText(QStringLiteral("Name"));
    if (!Msg::ask(QString::fromUtf8(m_kind.deleteQuestion).arg(name)))
        return;
    runCommand([&] {
        // The record goes with what is recorded under its number, unless another
        // personnel row still holds that number.
        removeFormerEmployee(m_data.UniCon1(), m_list.integer(m_list.currentRow(), QStringLiteral("id")),
                             m_list.fieldText(QStringLiteral("BID")));
        // Reading the list again makes the deleted row disappear; a removal that throws never gets
        // here.
        m_list.reload();
    });
}

bool Tfrmlizhi_history::loadTemplate()
{
    if (!TfrmRecordList::loadTemplate())
        return false;
    // The captions and the unit's name as the personnel list printout has them.
    applyRecordCardCaptions(m_engine, m_data.UniCon1());
    // The base has loaded the template by now, and this title is set after the captions, so it is
    // the one that stays in Memo6.
    m_engine.setMemo(QStringLiteral("Memo6"), QStringLiteral("离职人员历史档案信息表"));
    return true;
}

} // namespace qh
