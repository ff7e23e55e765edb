/*
 * Shows one employee's documents in a grid and lets the operator add, view, save, change and
 * remove them. Buttons, double clicks and dropped files lead to the methods below, which check
 * permission where needed, find the current row and call the document rules. Database work started
 * by the operator runs through attempt or runLongWork, which are given the error texts to show.
 * After each attempted write the list is read again, whether it succeeded or not, so the window
 * shows what is stored.
 */
#include "TfrmAttachments.h"

#include "TfrmDocumentDetails.h"
#include "admin/CheckPermission.h"
#include "admin/Session.h"
#include "codes/CodeTables.h"
#include "data/DM_Data.h"
#include "data/DocumentTables.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LargePicture.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace qh {

namespace {

// The first text of each entry must be a column that openDocumentList selects. The size is the
// ready-made SizeText, so it is aligned right by hand.
const GridColumn kDocumentColumns[] = {
    {QStringLiteral("Kind"), QStringLiteral("类别"), 90},
    {QStringLiteral("Title"), QStringLiteral("标题"), 200, ColumnKind::Text, Qt::AlignLeft | Qt::AlignVCenter},
    {QStringLiteral("Expiry"), QStringLiteral("到期日期"), 90, ColumnKind::Date},
    {QStringLiteral("SizeText"), QStringLiteral("大小"), 75, ColumnKind::Text, Qt::AlignRight | Qt::AlignVCenter},
    {QStringLiteral("AddedBy"), QStringLiteral("添加人"), 70},
    {QStringLiteral("AddedDate"), QStringLiteral("添加日期"), 90, ColumnKind::Date},
    {QStringLiteral("FileName"), QStringLiteral("文件名"), 180, ColumnKind::Text, Qt::AlignLeft | Qt::AlignVCenter},
};

// Keeps only files on this computer; web links in the same drag are skipped. Both drag handlers
// use it, so what is accepted on entering is what the drop delivers.
QStringList localFiles(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

// Looking up the holder throws when the employee is gone, and the first reload below is not
// wrapped either, so whoever creates the window has to handle the exception. The holder is read
// once and not refreshed while the window is open.
TfrmAttachments::TfrmAttachments(DM_Data &data, qint64 personId, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_holder(documents::holderOf(data.UniCon1(), personId))
{
    setObjectName(QStringLiteral("frmAttachments"));
    setWindowTitle(QStringLiteral("档案附件 — %1 %2").arg(m_holder.number, m_holder.name));
    setAcceptDrops(true);

    auto *who = new QLabel(QStringLiteral("员工：%1　%2%3")
                               .arg(m_holder.number, m_holder.name,
                                    m_holder.former ? QStringLiteral("（已离职）") : QString()),
                           this);
    who->setObjectName(QStringLiteral("HolderLabel"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DocumentGrid"));
    m_grid->setHint(QStringLiteral("双击查看附件；可以把文件拖到本窗口中添加"));
    m_grid->setColumns(QVector<GridColumn>(std::begin(kDocumentColumns), std::end(kDocumentColumns)));
    m_grid->setList(&m_list);
    m_grid->setMinimumSize(820, 300);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SummaryLabel"));

    const std::pair<const char *, const char *> buttons[] = {
        {"添加(&A)", "AddBtn"},   {"查看(&V)", "ViewBtn"}, {"另存为(&S)", "SaveAsBtn"},
        {"修改(&M)", "EditBtn"},  {"删除(&D)", "DeleteBtn"}, {"关闭(&X)", "CloseBtn"},
    };
    // Matched to the buttons by position: a new button needs its action at the same index.
    const std::function<void()> actions[] = {
        [this] { chooseFiles(); },    [this] { viewCurrent(); },   [this] { saveCurrentAs(); },
        [this] { changeCurrent(); },  [this] { removeCurrent(); }, [this] { reject(); },
    };
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    QList<QWidget *> tabOrder;
    tabOrder << m_grid->table();
    for (size_t i = 0; i < std::size(buttons); ++i) {
        QPushButton *button = namedButton(this, QString::fromUtf8(buttons[i].first), buttons[i].second);
        connect(button, &QPushButton::clicked, this, actions[i]);
        bottom->addWidget(button);
        tabOrder << button;
    }
    // Links each widget to the one before it, starting from the grid's table, so the tab key
    // follows the order of the buttons.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { viewCurrent(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(who);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // Comes after the grid and the summary label are made, as it fills both.
    reload();
    resize(900, 480);
}

// Callers go on only when this returns true; otherwise they stop without a message of their own.
bool TfrmAttachments::attempt(const std::function<void()> &work, const QString &lead)
{
    return runCommand(work, {QStringLiteral("错误"), lead, this});
}

// An invalid key leaves the choice of row to the list.
void TfrmAttachments::reload(const QVariant &keepKey)
{
    documents::openDocumentList(m_data.UniCon1(), m_list, m_holder.personId);
    if (keepKey.isValid())
        m_list.setCurrentKey(keepKey);
    // Adds the exact bytes and rounds once: three files of 1 byte each show "1 KB" in their rows,
    // and the total is also "1 KB", not 3.
    qint64 bytes = 0;
    for (int r = 0; r < m_list.rowCount(); ++r)
        bytes += m_list.integer(r, QStringLiteral("FileSize"));
    m_summary->setText(QStringLiteral("共 %1 份附件，%2").arg(m_list.rowCount()).arg(documents::sizeText(bytes)));
}

// Reads the database on every call and can throw, so callers run it inside attempt.
QStringList TfrmAttachments::kinds()
{
    return codeValues(m_data.UniCon1(), QLatin1String(documents::kKindTable), QLatin1String(documents::kKindColumn));
}

// Returns 0 when no row is current, after telling the operator; callers then simply leave.
qint64 TfrmAttachments::currentDocument(const QString &action)
{
    if (m_list.isEmpty() || m_list.currentRow() < 0) {
        Msg::info(QStringLiteral("没有可%1的附件！").arg(action), QStringLiteral("提示"), this);
        return 0;
    }
    return m_list.currentKey().toLongLong();
}

void TfrmAttachments::chooseFiles()
{
    // Asked before the chooser opens, so nobody picks files in vain. addFiles asks again because
    // dropped files reach it directly.
    if (!CheckPermission(QStringLiteral("fujian_add")))
        return;
    const QStringList paths = Dialogs::openFiles(this, QStringLiteral("选择要添加的附件"), FileFilter(documents::fileFilter()));
    if (!paths.isEmpty())
        addFiles(paths);
}

void TfrmAttachments::addFiles(const QStringList &paths)
{
    if (!CheckPermission(QStringLiteral("fujian_add")))
        return;
    // Refused files do not hold up the others: their reasons are shown together, and the rest go
    // on.
    QStringList accepted;
    QStringList refusals;
    for (const QString &path : paths) {
        if (const auto refusal = documents::fileRefusal(path))
            refusals << *refusal;
        else
            accepted << path;
    }
    if (!refusals.isEmpty())
        Msg::warning(refusals.join(QLatin1Char('\n')), QStringLiteral("提醒"), this);
    if (accepted.isEmpty())
        return;

    QStringList kindList;
    if (!attempt([&] { kindList = kinds(); }))
        return;
    documents::Details start;
    // An empty list of kinds gives an empty start value. The title drops only the last suffix:
    // "contract.v2.pdf" becomes "contract.v2".
    start.kind = kindList.value(0);
    start.title = QFileInfo(accepted.first()).completeBaseName();
    TfrmDocumentDetails details(kindList,
                                accepted.size() == 1 ? TfrmDocumentDetails::Purpose::Add
                                                     : TfrmDocumentDetails::Purpose::AddSeveral,
                                start, this);
    if (runModal(&details) != QDialog::Accepted)
        return;
    const documents::Details chosen = details.details();

    qint64 total = 0;
    for (const QString &path : std::as_const(accepted))
        total += QFileInfo(path).size();
    // Set only once a file is completely added, so after a cancel or an error it still names the
    // last one that was. It stays invalid if there was none.
    QVariant lastAdded;
    // Each file is one write of its own: 取消 keeps those already added and takes back the one under way.
    runLongWork({this, QStringLiteral("正在添加附件……"), int((total + 1023) / 1024), true},
                [&](LongTask &task) {
                    // Progress counts kilobytes over all files. With files of 3 MB and 2 MB the
                    // whole is 5120 steps, and 1 MB into the second gives (3145728 + 1048576) /
                    // 1024 = 4096.
                    qint64 before = 0;
                    for (const QString &path : std::as_const(accepted)) {
                        documents::Details one = chosen;
                        // With several files each takes its own name as title, while the kind and
                        // expiry from the window apply to all.
                        if (accepted.size() > 1)
                            one.title = QFileInfo(path).completeBaseName();
                        lastAdded = documents::addDocument(m_data.UniCon1(), m_holder.personId, path, one,
                                                           session().currentOperator, QDate::currentDate(),
                                                           [&](qint64 done) { task.advance(int((before + done) / 1024)); });
                        before += QFileInfo(path).size();
                    }
                },
                {QStringLiteral("错误"), QStringLiteral("添加附件失败！"), this});
    // Runs after a cancel or an error too, so files added before it appear in the list.
    attempt([&] { reload(lastAdded); });
}

void TfrmAttachments::viewCurrent()
{
    const qint64 id = currentDocument(QStringLiteral("查看"));
    if (id == 0)
        return;
    const QString fileName = m_list.fieldText(QStringLiteral("FileName"));
    const QString title = m_list.fieldText(QStringLiteral("Title"));
    QImage picture;
    // A failed read ends here with its message. Bytes that cannot be decoded are no error: the
    // picture stays null and the document goes to the desktop's viewer.
    if (documents::isPicture(fileName) &&
        !attempt([&] { picture = documents::documentPicture(m_data.UniCon1(), id); }))
        return;
    if (!picture.isNull()) {
        TfrmLargePhoto window(picture, this, QStringLiteral("附件：%1").arg(title));
        runModal(&window);
        return;
    }
    // Other files (and pictures this program cannot read) open with the desktop's viewer.
    QString copy;
    if (!attempt([&] { copy = documents::viewingCopy(m_data.UniCon1(), id); }))
        return;
    // The copy is not deleted here, because the viewer may still be reading it after this returns.
    if (!openUrl(QUrl::fromLocalFile(copy)))
        Msg::info(QStringLiteral("没有找到可以打开“%1”的程序。可以用“另存为”把附件保存下来再打开。").arg(fileName),
                  QStringLiteral("提示"), this);
}

void TfrmAttachments::saveCurrentAs()
{
    const qint64 id = currentDocument(QStringLiteral("保存"));
    if (id == 0)
        return;
    const QString fileName = m_list.fieldText(QStringLiteral("FileName"));
    const QString suffix = QFileInfo(fileName).suffix();
    // The filter offers only the stored file's own suffix, as the bytes are written unchanged and
    // not converted.
    const QString target = Dialogs::saveFileInDocuments(
        this, QStringLiteral("附件另存为"), FileFilter(QStringLiteral("原文件类型 (*.%1)").arg(suffix)), fileName);
    if (target.isEmpty())
        return;
    if (attempt([&] { documents::saveDocumentAs(m_data.UniCon1(), id, target); }, QStringLiteral("附件保存失败！")))
        Msg::info(QStringLiteral("附件已保存到“%1”。").arg(QDir::toNativeSeparators(target)), QStringLiteral("提示"), this);
}

void TfrmAttachments::changeCurrent()
{
    if (!CheckPermission(QStringLiteral("fujian_add")))
        return;
    const qint64 id = currentDocument(QStringLiteral("修改"));
    if (id == 0)
        return;
    // Read fresh from the database, not from the list. The same values fill the window and later
    // serve changeDocument as what was shown, so they must stay unaltered while the window is
    // open.
    documents::Details before;
    QStringList kindList;
    if (!attempt([&] {
            before = documents::detailsOf(m_data.UniCon1(), id);
            kindList = kinds();
        }))
        return;
    TfrmDocumentDetails details(kindList, TfrmDocumentDetails::Purpose::Change, before, this);
    if (runModal(&details) != QDialog::Accepted)
        return;
    attempt([&] { documents::changeDocument(m_data.UniCon1(), id, before, details.details()); }, QStringLiteral("附件修改失败！"));
    // Also after a refused change, so the operator sees the values another user has stored
    // meanwhile.
    attempt([&] { reload(id); });
}

void TfrmAttachments::removeCurrent()
{
    if (!CheckPermission(QStringLiteral("fujian_delete")))
        return;
    const qint64 id = currentDocument(QStringLiteral("删除"));
    if (id == 0)
        return;
    if (!Msg::ask(QStringLiteral("确定要删除附件“%1”吗？删除后不能恢复。").arg(m_list.fieldText(QStringLiteral("Title"))),
                  QStringLiteral("提示"), this))
        return;
    // Remembered before the delete: afterwards the same index holds the next document. Removing
    // the last of five (row 4) leaves four rows, and the smaller of 4 and 3 selects row 3.
    const int row = m_list.currentRow();
    attempt([&] { documents::removeDocument(m_data.UniCon1(), id); }, QStringLiteral("附件删除失败！"));
    attempt([&] { reload(); });
    if (!m_list.isEmpty())
        m_list.setCurrentRow(qMin(row, m_list.rowCount() - 1));
}

void TfrmAttachments::dragEnterEvent(QDragEnterEvent *event)
{
    // Without accepting here, Qt would not deliver the drop to this window.
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmAttachments::dropEvent(QDropEvent *event)
{
    // The paths are copied out now because the mime data is valid only during the event, while
    // addFiles runs later. With this window as context, the queued call is discarded if the window
    // is destroyed first.
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The drop finishes first; the details window then opens from the event loop.
    QMetaObject::invokeMethod(this, [this, paths] { addFiles(paths); }, Qt::QueuedConnection);
}

} // namespace qh
