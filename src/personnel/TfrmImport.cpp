/*
 * Brings employees from an Excel workbook into the personnel data. chooseFile puts the path into
 * the window and counts the rows; importRows then checks the whole sheet and writes it only if the
 * check finds nothing to refuse. m_rows carries the count from one to the other, with 0 meaning
 * that it is not known and has to be taken again. The long work runs inside runLongWork and leaves
 * its results in local variables, and messages about them are shown after it has returned.
 */
#include "TfrmImport.h"

#include "personnel/ExcelImport.h"
#include "data/AppPaths.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qh {

namespace {

// Used both to find the file and to name it in the message when it is missing.
const char kTemplateName[] = "人事资料导入模板.xls";

} // namespace

// Builds the window in its opening state: no file, an empty bar and the row count hidden until a
// count has succeeded.
TfrmImport::TfrmImport(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Excel数据导入"));

    m_path = readOnlyBox(this, QStringLiteral("FileEdt"));
    m_path->setMinimumWidth(380);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("BrowseBtn"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("查找准备要导入数据的外部EXCEL文件"));
    connect(m_browse, &QToolButton::clicked, this, &TfrmImport::chooseFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("外部Excel数据文件位置："), this));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(m_browse);

    auto *note = new QLabel(QStringLiteral("提示：数据文件须为Excel文件，数据须存放在Excel的工作表1(即Sheet1)"), this);
    auto *required = new QLabel(QStringLiteral("第一行表头中红色所示字段为必填项，数据格式请参照例子。"), this);
    note->setStyleSheet(QStringLiteral("color: #1f4e9c;"));
    required->setStyleSheet(QStringLiteral("color: #c00000;"));

    m_progressLabel = new QLabel(QStringLiteral("导入进度："), this);
    m_progressLabel->setObjectName(QStringLiteral("ProgressLbl"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    // The range is 0 to 1 because QProgressBar takes 0 to 0 as "length unknown" and shows a busy
    // animation. The qMax(1, ...) calls in importRows guard against the same.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_countCaption = new QLabel(QStringLiteral("共有数据(条)："), this);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("CountLbl"));
    m_countCaption->hide();
    m_count->hide();
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressLabel);
    progressRow->addWidget(m_bar, 1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(m_countCaption);
    countRow->addWidget(m_count);
    countRow->addStretch();

    m_ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    m_template = namedButton(this, QStringLiteral("打开模板(&E)"), "TemplateBtn");
    m_template->setToolTip(QStringLiteral("打开例子模板文件"));
    m_exit = namedButton(this, QStringLiteral("退出(&X)"), "ExitBtn");
    connect(m_ok, &QPushButton::clicked, this, &TfrmImport::importRows);
    connect(m_template, &QPushButton::clicked, this, &TfrmImport::openTemplate);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(note);
    layout->addWidget(required);
    layout->addSpacing(6);
    layout->addLayout(progressRow);
    layout->addLayout(countRow);
    layout->addLayout(buttonRow({m_ok, m_template, m_exit}));
}

// Cancelling the file dialog keeps the earlier file and its count. Once a file is chosen its path
// stays, even if counting is cancelled or fails.
void TfrmImport::chooseFile()
{
    const QString file = Dialogs::openFile(this, QStringLiteral("请选择相应的Excel文件"),
                                           FileFilter(QStringLiteral("Excel(*.xls *.xlsx)")));
    if (file.isEmpty())
        return;
    m_path->setText(QDir::toNativeSeparators(file));
    // A sheet of 100,000 rows takes a second or two to count: under the
    // progress window, where 取消 leaves the count to the import itself.
    const bool counted = runLongWork({this, QString::fromUtf8(kCountingRowsText), 0}, [&](LongTask &task) {
        m_rows = countImportRows(file, [&task](int done, int) { task.advance(done); });
    }, {QStringLiteral("错误"), {}, this});
    // Drops the count of a previously chosen file. If that one had 500 rows, the checking pass
    // over the new file would otherwise be scaled to 500; with 0, importRows counts for itself.
    if (!counted) {
        m_rows = 0;
        m_countCaption->hide();
        m_count->hide();
        return;
    }
    m_count->setText(QString::number(m_rows));
    m_countCaption->show();
    m_count->show();
}

// The value is capped because QProgressBar ignores one beyond its range: with a maximum of 100, a
// report of 120 shows as 100 instead of leaving the bar where it was. The observer gets the number
// as reported.
void TfrmImport::showProgress(int done)
{
    m_bar->setValue(qMin(done, m_bar->maximum()));
    if (m_observer)
        m_observer(done);
}

void TfrmImport::resetProgress()
{
    m_bar->setValue(0);
}

// Ends in one of four ways: the work failed or was cancelled, the check refused the sheet, the
// sheet had no rows, or the rows were imported. Only the last returns true and empties the window
// for the next file.
bool TfrmImport::importRows()
{
    // Turns the path back from the display form that chooseFile gave it.
    const QString path = QDir::fromNativeSeparators(m_path->text().trimmed());
    if (path.isEmpty()) {
        Msg::info(QStringLiteral("请选择要导入数据的外部EXCEL文件！"), QStringLiteral("提醒"), this);
        m_path->setFocus();
        return false;
    }
    Database &db = m_data.UniCon1();
    const QString checking = QStringLiteral("正在检查要导入数据的完整性，请耐心等待...");
    ImportCheck check;
    ImportOutcome outcome;
    bool imported = false;
    // Both passes run under the progress window: no other window takes input
    // meanwhile, and 取消 there leaves the archive as it was.
    const bool ran = runLongWork({this, checking, 0}, [&](LongTask &task) {
        // Feeds both bars, the one in this window and the one in the progress window, during
        // either pass.
        auto progress = [this, &task](int done, int) {
            showProgress(done);
            task.advance(done);
        };
        // Checking pass: the whole sheet before the first row is written.
        if (m_rows <= 0)
            m_rows = countImportRows(path);
        m_bar->setRange(0, qMax(1, m_rows));
        m_progressLabel->setText(checking);
        task.beginStage(checking, m_rows);
        check = checkImportFile(db, path, progress);
        // Leaves before anything is written. imported stays false, and check.refusal tells a
        // refused sheet from an empty one afterwards.
        if (check.refusal || check.rows == 0)
            return;
        // Import pass, in one transaction; the main window's list follows once it commits.
        m_progressLabel->setText(QStringLiteral("导入进度："));
        // The bar is scaled anew to the rows the check found, which need not equal the earlier
        // count.
        m_bar->setRange(0, qMax(1, check.rows));
        m_bar->setValue(0);
        task.beginStage(QStringLiteral("正在导入数据……"), check.rows);
        outcome = importChecked(db, check, QFileInfo(path).fileName(), tableInserter(db), progress);
        // Reached only if importChecked did not throw, so the flag stands for a finished import.
        imported = true;
    }, {QStringLiteral("错误"), {}, this});
    // The path and any count taken stay, so 确定 can be pressed again without choosing the file
    // anew.
    if (!ran) {
        resetProgress();
        m_progressLabel->setText(QStringLiteral("导入进度："));
        return false;
    }
    // The label keeps this text after the message is closed, until the next run sets it again;
    // resetProgress touches the bar alone.
    if (check.refusal) {
        m_progressLabel->setText(QStringLiteral("准备导入的数据不正确，请检查..."));
        Msg::warning(*check.refusal, QStringLiteral("提示"), this);
        resetProgress();
        return false;
    }
    if (!imported) {
        // An empty sheet: nothing to do and nothing to say.
        m_progressLabel->setText(QStringLiteral("导入进度："));
        return false;
    }
    // Emitted before the message, so directly connected receivers have already reacted when the
    // operator reads it.
    emit personnelChanged();
    Msg::info(importSuccessMessage(outcome), QStringLiteral("提醒"), this);
    m_countCaption->hide();
    m_count->setText(QStringLiteral("0"));
    m_count->hide();
    m_rows = 0;
    resetProgress();
    // With the path gone, a second press of 确定 asks for a file instead of importing the same
    // workbook twice.
    m_path->clear();
    return true;
}

// Has separate messages for a missing template and for one that no program could be started for.
// In the first case the focus goes to the browse button.
void TfrmImport::openTemplate()
{
    const QString file = paths::inDeliveredDir(QString::fromUtf8(kTemplateName));
    if (!QFileInfo::exists(file)) {
        Msg::error(QStringLiteral("没有找到会员数据导入模板文件“%1”，请核对！").arg(QString::fromUtf8(kTemplateName)),
                   QStringLiteral("错误"), this);
        m_browse->setFocus();
        return;
    }
    if (!openUrl(QUrl::fromLocalFile(file))) {
        Msg::error(QStringLiteral("没有找到可以打开Excel文件的程序，请先安装电子表格软件（例如 LibreOffice）。\n模板文件：%1")
                       .arg(QDir::toNativeSeparators(file)),
                   QStringLiteral("错误"), this);
    }
}

} // namespace qh
