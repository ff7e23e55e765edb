/*
 * Lets the user pick a workbook, shows what it would change in the personnel records, and writes
 * those changes on confirmation. chooseFile runs the check, keeps the result in m_check and lists
 * it through m_rows; applyChanges later writes that same result without reading the workbook
 * again. The confirm button is enabled only after a check that found no fault and at least one
 * change. Each newly chosen file discards the previous result first.
 */
#include "TfrmUpdateImport.h"

#include "data/DM_Data.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

namespace {

// The list of changes, as the window shows it.
const struct {
    // The order of these columns is also the order of the values in each line that chooseFile
    // builds.
    const char *field;
    const char *caption;
    int width;
} kChangeColumns[] = {
    {"BID", "编号", 80}, {"Name", "姓名", 80}, {"Item", "项目", 110}, {"Old", "原值", 180}, {"New", "新值", 180},
};

} // namespace

TfrmUpdateImport::TfrmUpdateImport(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmUpdateImport"));
    setWindowTitle(QStringLiteral("EXCEL更新导入"));
    setProperty(kResizableWindow, true);

    m_path = readOnlyBox(this, QStringLiteral("FileEdt"));
    m_path->setMinimumWidth(380);
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("选择要据以更新档案的Excel文件"));
    connect(browse, &QToolButton::clicked, this, &TfrmUpdateImport::chooseFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("外部Excel数据文件位置："), this));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browse);

    auto *note = new QLabel(QStringLiteral("提示：工作表1的第一行须有“编号”栏和要更新的项目（导出或导入模板的栏名均可），"
                                           "只更新表中有的栏。"),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #1f4e9c;"));
    m_summary = new QLabel(QStringLiteral("请选择要导入的Excel文件。"), this);
    m_summary->setObjectName(QStringLiteral("SummaryLbl"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("ChangesGrid"));
    QVector<GridColumn> columns;
    for (const auto &c : kChangeColumns)
        columns << GridColumn{QLatin1String(c.field), QString::fromUtf8(c.caption), c.width, ColumnKind::Text, Qt::AlignLeft};
    m_grid->setColumns(columns);
    // The grid shows m_rows directly, so chooseFile changes the display by reopening that list.
    m_grid->setList(&m_rows);
    m_grid->setMinimumSize(640, 260);

    m_ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    // Stays off until chooseFile has a result that can be written.
    m_ok->setEnabled(false);
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    connect(m_ok, &QPushButton::clicked, this, &TfrmUpdateImport::applyChanges);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(note);
    layout->addWidget(m_summary);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({m_ok, cancel}));
}

void TfrmUpdateImport::chooseFile()
{
    const QString file = Dialogs::openFile(this, QStringLiteral("请选择相应的Excel文件"),
                                           FileFilter(QStringLiteral("Excel(*.xls *.xlsx)")));
    // Cancelling the file dialog keeps the earlier path, list and result.
    if (file.isEmpty())
        return;
    m_path->setText(QDir::toNativeSeparators(file));
    // The old result goes before the new check starts. If the check throws, m_check stays empty
    // and applyChanges has nothing from the former workbook to write.
    m_check = {};
    m_ok->setEnabled(false);
    const bool checked = runLongWork({this, QStringLiteral("正在检查工作表中的数据……"), 0}, [&](LongTask &) {
        m_check = checkUpdateImport(m_data.UniCon1(), file);
    }, {QStringLiteral("错误"), {}, this});
    QList<QVariantList> lines;
    // A refused check may already hold changes from the rows before the fault; they are not
    // listed, since none of them will be written.
    if (checked && !m_check.refusal) {
        for (const PersonnelItemChange &change : m_check.changes)
            lines.append({change.bid, change.name, change.caption, change.oldValue, change.newValue});
    }
    QStringList fields;
    for (const auto &c : kChangeColumns)
        fields << QLatin1String(c.field);
    // Runs on every outcome: after a failed or refused check the lines are empty, which clears the
    // former workbook's changes from the grid.
    m_rows.openRows(m_data.UniCon1(), fields, lines);
    if (!checked) {
        m_summary->setText(QStringLiteral("请选择要导入的Excel文件。"));
        return;
    }
    if (m_check.refusal) {
        m_summary->setText(QStringLiteral("工作表中有不符合要求的数据，没有更新任何内容。"));
        Msg::error(*m_check.refusal, QStringLiteral("提示"), this);
        return;
    }
    m_workbookName = QFileInfo(file).fileName();
    m_summary->setText(updateImportSummary(m_check));
    // A sheet that matches the archive is no fault, but it leaves nothing to confirm.
    m_ok->setEnabled(!m_check.changes.empty());
}

bool TfrmUpdateImport::applyChanges()
{
    // Repeats the button's condition, because this method is public and can be called without the
    // button.
    if (m_check.refusal || m_check.changes.empty())
        return false;
    int written = 0;
    // When the write fails the window stays open with its list, and the user can retry or choose
    // the workbook again.
    if (!runCommand([&] { written = applyUpdateImport(m_data.UniCon1(), m_check, m_workbookName); },
                    {QStringLiteral("错误"), {}, this}))
        return false;
    // The number of employees comes from the check, the number of items from the write.
    Msg::info(QStringLiteral("已更新 %1 名员工的 %2 项内容。").arg(m_check.employees).arg(written), QStringLiteral("提示"), this);
    accept();
    return true;
}

} // namespace qh
