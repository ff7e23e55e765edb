/*
 * Shows one code table in a grid and lets the user add, rename, delete and export its values, with
 * wording, columns and window names taken from the kind it is given. The list window opens the
 * rows into a list borrowed from the data module and shares that list with the entry window, which
 * runs modally on top of it. The entry window checks the typed text and then calls the code table
 * functions through runCommand. Its outcome flags are set inside the command and turned into
 * messages afterwards.
 */
#include "TfrmCodeSet.h"

#include "admin/CheckPermission.h"
#include "export/TDBGridToExcel.h"
#include "data/DM_Data.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/QuoteGuard.h"
#include "ui/WidgetKit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace qh {

namespace {


} // namespace

// Kind and list are held by reference and must outlive the window. The kinds in codeTableKinds()
// last as long as the program, and the list is the data module's own.
TfrmCodeSet::TfrmCodeSet(DM_Data &data, const CodeTableKind &kind, QWidget *parent) : ModalWindow(parent), m_kind(kind), m_list(data.UniQuery8()), m_data(data)
{
    // The object name drops the leading T of the window name: TfrmGZSet becomes frmGZSet.
    setObjectName(QString::fromLatin1(kind.listWindow).mid(1));
    setWindowTitle(word("", "设置"));
    releaseOnClose(m_list);

    auto *bar = new QToolBar(this);
    const QList<QAction *> actions = addToolButtons(bar, {
        {"新增(&N)", "AddBtn"}, {"修改(&M)", "EditBtn"}, {"删除(&D)", "DelBtn"}, {"导出(&E)", "ExportBtn"},
        {"关闭(&X)", "CloseBtn"}});
    // The indexes follow the order of the buttons listed above, so inserting or moving a button
    // means renumbering these connections.
    connect(actions[0], &QAction::triggered, this, &TfrmCodeSet::addClicked);
    connect(actions[1], &QAction::triggered, this, &TfrmCodeSet::editClicked);
    connect(actions[2], &QAction::triggered, this, &TfrmCodeSet::deleteClicked);
    connect(actions[3], &QAction::triggered, this, &TfrmCodeSet::exportClicked);
    connect(actions[4], &QAction::triggered, this, &QDialog::reject);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns({{QLatin1String(kind.valueColumn), word("", "名称"), 250}});
    m_grid->setHint(QStringLiteral("双击修改，单击列表头进行排序"));
    m_grid->setMinimumSize(280, 360);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &TfrmCodeSet::editClicked);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);

    // The rows must be open before the footer is filled, because it shows their count.
    openCodeList(m_data.UniCon1(), m_list, kind);
    m_grid->setList(&m_list);
    updateFooter();
}

// Puts the item word between two pieces of text, so for 工种类型 the pieces 表格内没有要修改的 and 数据！ give
// 表格内没有要修改的工种类型数据！.
QString TfrmCodeSet::word(const char *before, const char *after) const
{
    return QString::fromUtf8(before) + QString::fromUtf8(m_kind.itemWord) + QString::fromUtf8(after);
}

void TfrmCodeSet::updateFooter()
{
    // The count is written as text and does not follow the list by itself. Adding and deleting
    // therefore call this again; a rename leaves the count as it was.
    m_grid->setFooter(0, {FooterCell::Text, QStringLiteral("共%1条记录").arg(m_list.rowCount())});
}

void TfrmCodeSet::addClicked()
{
    // The entry window lives on the stack and is gone when this method returns. It receives this
    // window as its owner so that it can refresh the footer after a value is added.
    TfrmCodeSetAdd entry(m_kind, TfrmCodeSetAdd::Mode::Add, m_list, this);
    runModal(&entry);
}

void TfrmCodeSet::editClicked()
{
    // Double-clicking a row also leads here. The entry window takes its text from the current row,
    // so a closed or empty list is turned away first.
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(word("表格内没有要修改的", "数据！"));
        return;
    }
    TfrmCodeSetAdd entry(m_kind, TfrmCodeSetAdd::Mode::Rename, m_list, this);
    runModal(&entry);
}

void TfrmCodeSet::deleteClicked()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(word("表格内没有要删除的", "数据！"));
        return;
    }
    // Read before the question is asked, so that the user sees which value is about to go.
    const QString value = m_list.fieldText(QLatin1String(m_kind.valueColumn));
    if (!Msg::ask(word("确实要删除", "〖") + value + QStringLiteral("〗吗？")))
        return;
    // The footer is refreshed whether or not the command succeeded, since it just recounts the
    // rows the list now holds.
    runCommand([&] {
        deleteCodeValue(m_list.database(), m_kind, m_list.currentKey().toLongLong());
    });
    updateFooter();
}

void TfrmCodeSet::exportClicked()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(word("表格内没有要导出的", "数据！"));
        return;
    }
    // Exports the grid as it is shown, with the item word passed along.
    exportShownGrid(this, m_grid, word("", ""));
}

TfrmCodeSetAdd::TfrmCodeSetAdd(const CodeTableKind &kind, Mode mode, ListModel &list, TfrmCodeSet *owner)
    : ModalWindow(owner), m_kind(kind), m_mode(mode), m_list(list), m_owner(owner)
{
    setObjectName(QString::fromLatin1(kind.entryWindow).mid(1));
    const QString item = QString::fromUtf8(kind.itemWord);
    setWindowTitle((mode == Mode::Add ? QStringLiteral("新增") : QStringLiteral("修改")) + item);

    auto *group = new QGroupBox(this);
    m_value = new QLineEdit(group);
    m_value->setObjectName(QStringLiteral("ValueEdt"));
    m_value->setMinimumWidth(200);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(item + QStringLiteral("："), group));
    row->addWidget(m_value, 1);
    auto *save = namedButton(this, QStringLiteral("保存(&S)"), "SaveBtn");
    save->setDefault(true);
    auto *exit = namedButton(this, QStringLiteral("退出(&X)"), "ExitBtn");
    auto *buttons = buttonRow({save, exit});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    new EnterChain({m_value}, save, this);
    connect(save, &QPushButton::clicked, this, &TfrmCodeSetAdd::saveClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The value is remembered as it was when the window opened. Saving compares it with the stored
    // one to notice a rename made elsewhere in the meantime.
    if (mode == Mode::Rename) {
        m_shownValue = list.fieldText(QLatin1String(kind.valueColumn));
        m_value->setText(m_shownValue);
    }
    m_value->setFocus();
}

void TfrmCodeSetAdd::saveClicked()
{
    const QString item = QString::fromUtf8(m_kind.itemWord);
    // Trimmed first, so a name made of spaces counts as empty and outer spaces are not saved.
    const QString value = m_value->text().trimmed();
    if (value.isEmpty()) {
        Msg::info(QStringLiteral("请填写") + item + QStringLiteral("名称！"));
        m_value->setFocus();
        return;
    }
    // One single quote anywhere in the name is enough to refuse it.
    if (CountOccurrences(value, QStringLiteral("'")) > 0) {
        Msg::info(item + QStringLiteral("名称中不能出现引号！"));
        m_value->setFocus();
        return;
    }
    Database &database = m_list.database();
    if (m_mode == Mode::Add) {
        // runCommand reports just whether the command went through, so the duplicate case travels
        // out of the lambda in this flag.
        bool exists = false;
        if (!runCommand([&] {
                const std::optional<qint64> added = addCodeValue(database, m_kind, value);
                exists = !added;
                // Makes the new row the current one in the shared list, so the list window behind
                // stands on it.
                if (added)
                    m_list.setCurrentKey(*added);
            }))
            return;
        if (exists) {
            Msg::error(QStringLiteral("您添加的") + item + QStringLiteral("名称〖") + value + QStringLiteral("〗已经存在，请核对！"),
                       QStringLiteral("提醒"));
            m_value->setFocus();
            return;
        }
        // Done before the message, so the count behind it already includes the new value.
        m_owner->updateFooter();
        Msg::remind(QStringLiteral("保存成功！"));
        // The window stays open with an empty field, ready for the next value. A rename closes it
        // instead.
        m_value->clear();
        m_value->setFocus();
        return;
    }
    bool renamed = false;
    bool changedMeanwhile = false;
    if (!runCommand([&] {
            // Caught inside the command so that this case gets its own message below and
            // runCommand sees an ordinary end.
            try {
                renamed = renameCodeValue(database, m_kind, m_list.currentKey().toLongLong(), value, m_shownValue);
            } catch (const StaleRowError &) {
                changedMeanwhile = true;
            }
        }))
        return;
    // Must be tested before renamed, which is still false here too; the other order would report a
    // change made elsewhere as a duplicate name.
    if (changedMeanwhile) {
        Msg::warning(QStringLiteral("这个") + item + QStringLiteral("在打开之后已被其他操作员或程序改动，这次没有保存。请关闭窗口后重新修改。"),
                     QStringLiteral("已被改动"));
        return;
    }
    // False now means that another row already has the name. The window stays open so that the
    // text can be corrected.
    if (!renamed) {
        Msg::error(QStringLiteral("所修改的") + item + QStringLiteral("名称重复！"), QStringLiteral("提醒"));
        m_value->setFocus();
        return;
    }
    Msg::remind(QStringLiteral("修改成功！"));
    accept();
}

} // namespace qh
