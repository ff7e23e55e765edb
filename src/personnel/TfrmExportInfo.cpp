/*
 * Lets the operator tick personnel columns and exports the hidden grid with them to Excel. The
 * constructor builds one check box per design column and files it under its field name; that name
 * later links the box to the grid column. exportTicked checks the required boxes, asks for
 * confirmation, hides the unticked columns and runs the exporter. The window stays open
 * afterwards, so another selection can be exported.
 */
#include "TfrmExportInfo.h"

#include "export/TDBGridToExcel.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/ItemCaptions.h"
#include "data/PersonnelItems.h"
#include "personnel/PersonnelColumns.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qh {

TfrmExportInfo::TfrmExportInfo(DM_Data &data, DataGrid *hiddenGrid, QWidget *parent) : ModalWindow(parent), m_grid(hiddenGrid), m_data(data)
{
    setObjectName(QStringLiteral("frmExportInfo"));
    setWindowTitle(QStringLiteral("导出到Excel"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("选择准备导出的项目"), this);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(16);
    constexpr int kPerRow = 5;
    int at = 0;
    QHash<QString, CaptionSetter> holders;
    // One check box per column of the hidden personnel grid, in its order;
    // 编号, 姓名 and 性别 are required and keep their captions.
    for (const GridColumn &column : personnelDesignColumns()) {
        // The label comes from the personnel item of the same field, so a column added to the
        // design list needs such an item too.
        const PersonnelItem &item = *findPersonnelItem(column.field);
        auto *check = new QCheckBox(QString::fromUtf8(item.label), group);
        check->setObjectName(QStringLiteral("chk_") + column.field);
        // Five boxes to a row: the box with index 7 lands in row 1, column 2.
        grid->addWidget(check, at / kPerRow, at % kPerRow);
        m_checks.insert(column.field, check);
        if (item.captionKey)
            holders.insert(QLatin1String(item.captionKey), [check](const QString &caption) { check->setText(caption); });
        ++at;
    }
    ApplyItemCaptions(m_data.UniCon1(), holders);

    auto *all = new QRadioButton(QStringLiteral("全部选中"), group);
    all->setObjectName(QStringLiteral("rbAll"));
    auto *none = new QRadioButton(QStringLiteral("全部取消"), group);
    none->setObjectName(QStringLiteral("rbNone"));
    auto *choice = new QHBoxLayout;
    choice->addWidget(all);
    choice->addWidget(none);
    choice->addStretch();
    // Always below the last box: 12 boxes fill rows 0 to 2, and 12 / 5 + 1 puts the choice in row
    // 3.
    grid->addLayout(choice, at / kPerRow + 1, 0, 1, kPerRow);
    layout->addWidget(group);

    m_progressLabel = new QLabel(QStringLiteral("导出进度:"), this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressLabel);
    progressRow->addWidget(m_progress, 1);
    layout->addLayout(progressRow);
    m_progressLabel->hide();
    m_progress->hide();

    QPushButton *exportButton = namedButton(this, QStringLiteral("导出(&E)"), "btnExport");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    layout->addLayout(buttonRow({exportButton, cancel}));
    // Switching from one radio button to the other makes both emit toggled, so each handler acts
    // only when its own button goes on.
    connect(all, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            tickAll(true);
    });
    connect(none, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            tickAll(false);
    });
    connect(exportButton, &QPushButton::clicked, this, &TfrmExportInfo::exportTicked);
    connect(cancel, &QPushButton::clicked, this, &TfrmExportInfo::reject);
    // Must follow the connects: it is this toggle that ticks every box when the window opens.
    all->setChecked(true);
}

// Clears the required boxes as well; the export then refuses until they are ticked again.
void TfrmExportInfo::tickAll(bool ticked)
{
    for (QCheckBox *check : std::as_const(m_checks))
        check->setChecked(ticked);
}

int TfrmExportInfo::exportTicked()
{
    // These three fields must be among the design columns, since their boxes are looked up by
    // name.
    const QStringList required{QStringLiteral("BID"), QStringLiteral("Name"), QStringLiteral("Sex")};
    for (const QString &field : required) {
        if (!m_checks.value(field)->isChecked()) {
            Msg::warning(QStringLiteral("编号、姓名、性别 三项为必选项！请选择。"), QStringLiteral("提示"), this);
            return 0;
        }
    }
    if (!Msg::ask(QStringLiteral("确实要导出所选项目的档案资料到EXCEL文件吗？"), QStringLiteral("提示"), this))
        return 0;
    // The hidden grid shows exactly the ticked columns.
    QHeaderView *header = m_grid->table()->horizontalHeader();
    const auto &columns = m_grid->gridModel()->columns();
    for (int c = 0; c < columns.size(); ++c) {
        const QCheckBox *check = m_checks.value(columns[c].field);
        // Sets shown as well as hidden, so columns left out of an earlier export come back. A grid
        // column without a check box keeps its present state.
        if (check)
            header->setSectionHidden(c, !check->isChecked());
    }
    // Stays 0 when the export fails before the count is assigned, which is how the caller learns
    // of a failure.
    int rows = 0;
    m_progressLabel->show();
    m_progress->show();
    m_progress->setValue(100);
    runCommand([&] {
        TDBGridToExcel exporter(this);
        exporter.Grid = true; // cells framed, as the main window's export does
        exporter.SheetName = QStringLiteral("人事档案");
        rows = exporter.ExportGrid(m_grid);
    }, {QStringLiteral("错误"), {}, this});
    // Placed after runCommand, whose result is not tested, so the progress row is hidden after a
    // reported failure too.
    m_progressLabel->hide();
    m_progress->hide();
    return rows;
}

} // namespace qh
