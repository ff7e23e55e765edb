/*
 * Lists the documents that expire between today and a set number of days ahead, and leads from a
 * row to that employee's documents or to an Excel export. The constructor reads the number of
 * days, binds the grid to m_list and then fills the list. openDocuments() runs the attachments
 * window and fills the list again with the same day and period, so both fillings follow the same
 * rule. exportList() hands the grid to the exporter.
 */
#include "TfrmDocumentExpiry.h"

#include "DocumentRules.h"
#include "TfrmAttachments.h"
#include "data/BaseSettings.h"
#include "data/DM_Data.h"
#include "export/TDBGridToExcel.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qh {

namespace {

const GridColumn kExpiryColumns[] = {
    {QStringLiteral("BID"), QStringLiteral("编号"), 70},
    {QStringLiteral("Name"), QStringLiteral("姓名"), 70},
    {QStringLiteral("Department"), QStringLiteral("部门"), 110},
    {QStringLiteral("Kind"), QStringLiteral("类别"), 90},
    {QStringLiteral("Title"), QStringLiteral("标题"), 200, ColumnKind::Text, Qt::AlignLeft | Qt::AlignVCenter},
    {QStringLiteral("Expiry"), QStringLiteral("到期日期"), 90, ColumnKind::Date},
    {QStringLiteral("DaysLeft"), QStringLiteral("剩余天数"), 70, ColumnKind::Number},
};

} // namespace

TfrmDocumentExpiry::TfrmDocumentExpiry(DM_Data &data, const QDate &today, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_today(today)
{
    setObjectName(QStringLiteral("frmDocumentExpiry"));
    setWindowTitle(QStringLiteral("证件到期提醒"));
    // The period comes from the base settings once, when the window is built; a setting changed
    // while it is open has no effect on the list.
    m_days = readBaseSettings(data.UniCon1()).alerHetong;

    auto *lead = new QLabel(this);
    lead->setObjectName(QStringLiteral("PeriodLabel"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("ExpiryGrid"));
    m_grid->setHint(QStringLiteral("双击查看该员工的档案附件"));
    m_grid->setColumns(QVector<GridColumn>(std::begin(kExpiryColumns), std::end(kExpiryColumns)));
    m_grid->setList(&m_list);
    m_grid->setMinimumSize(760, 320);
    auto *open = namedButton(this, QStringLiteral("查看附件(&V)"), "OpenBtn");
    auto *exportButton = namedButton(this, QStringLiteral("导出Excel(&E)"), "ExportBtn");
    auto *close = namedButton(this, QStringLiteral("关闭(&X)"), "CloseBtn");
    connect(open, &QPushButton::clicked, this, &TfrmDocumentExpiry::openDocuments);
    connect(exportButton, &QPushButton::clicked, this, &TfrmDocumentExpiry::exportList);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { openDocuments(); });
    setTabOrder(m_grid->table(), open);
    setTabOrder(open, exportButton);
    setTabOrder(exportButton, close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lead);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({open, exportButton, close}));

    documents::openExpiringList(data.UniCon1(), m_list, m_today, m_days);
    // The first arg() call fills both dates in one step and the second the count, so the list must
    // be filled before this. With m_days at 30, the second date is 30 days after today.
    lead->setText(QStringLiteral("%1 至 %2 到期的在职员工证件共 %3 份（提醒天数与劳动合同到期提醒相同）")
                      .arg(m_today.toString(Qt::ISODate), m_today.addDays(m_days).toString(Qt::ISODate))
                      .arg(m_list.rowCount()));
    resize(820, 460);
}

void TfrmDocumentExpiry::openDocuments()
{
    if (m_list.isEmpty() || m_list.currentRow() < 0) {
        Msg::info(QStringLiteral("没有即将到期的证件！"), QStringLiteral("提示"), this);
        return;
    }
    // PID is not a column of the grid; it is read from the list's own row and says whose documents
    // to open.
    const qint64 personId = m_list.integer(m_list.currentRow(), QStringLiteral("PID"));
    // Taken before the list is filled again, so that the highlight can be put back on the same
    // document even if its row number has changed.
    const QVariant key = m_list.currentKey();
    runCommand([&] {
        TfrmAttachments window(m_data, personId, this);
        runModal(&window);
        // The documents may have changed there.
        documents::openExpiringList(m_data.UniCon1(), m_list, m_today, m_days);
        m_list.setCurrentKey(key);
    }, {QStringLiteral("错误"), {}, this});
}

void TfrmDocumentExpiry::exportList()
{
    // The exporter returns 0 without a word for an empty list, so the operator is told here.
    if (m_list.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要导出的数据！"));
        return;
    }
    // The caption becomes the proposed file name, with the day added, and also the source of the
    // sheet name.
    exportShownGrid(this, m_grid, QStringLiteral("证件到期提醒"));
}

} // namespace qh
