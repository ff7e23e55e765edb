/*
 * Lets the user sort the fields of the archive grid into a shown and a hidden list and stores
 * both. The lists themselves are the only working state: captions are read from the database when
 * the window opens, moved between the lists by the buttons or a double click, and written back
 * only on confirmation. Fields leave the shown list by selection and the hidden list by their
 * tick, so the two moves work differently.
 */
#include "TfrmGridSet.h"

#include "personnel/GridSettings.h"
#include "data/DM_Data.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

namespace {
// Giving the list as parent already appends the item. The explicit state is needed as well as the
// flag, because Qt draws a check box only for an item that has a check state.
void addUnticked(QListWidget *list, const QString &caption)
{
    auto *item = new QListWidgetItem(caption, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}
} // namespace

TfrmGridSet::TfrmGridSet(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmGridSet"));
    setWindowTitle(QStringLiteral("档案资料表格显示设置"));

    m_shown = new QListWidget(this);
    m_shown->setObjectName(QStringLiteral("ShownList"));
    m_shown->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_shown->setToolTip(QStringLiteral("双击移除已显示的字段\n可按Shift或Ctrl键配合鼠标进行连续选取"));
    m_hidden = new QListWidget(this);
    m_hidden->setObjectName(QStringLiteral("HiddenList"));
    m_hidden->setToolTip(QStringLiteral("鼠标右键，可弹出高级菜单"));
    // With this policy the list shows no menu of its own but emits the signal that opens the one
    // built below.
    m_hidden->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QListWidget *list : {m_shown, m_hidden})
        list->setMinimumSize(170, 320);

    auto *toShown = new QToolButton(this);
    toShown->setObjectName(QStringLiteral("ToShownBtn"));
    toShown->setArrowType(Qt::LeftArrow);
    toShown->setToolTip(QStringLiteral("移除不显示的字段，移除后该字段将在表格中显示"));
    auto *toHidden = new QToolButton(this);
    toHidden->setObjectName(QStringLiteral("ToHiddenBtn"));
    toHidden->setArrowType(Qt::RightArrow);
    toHidden->setToolTip(QStringLiteral("移除已显示的字段，移除后该字段将在表格中不显示"));
    auto *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("已显示的字段："), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("不显示的字段："), this), 0, 2);
    grid->addWidget(m_shown, 1, 0);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(toHidden);
    arrows->addWidget(toShown);
    arrows->addStretch();
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(m_hidden, 1, 2);
    auto *buttons = buttonRow({ok, cancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("全部选中"), this, [this] { tickAll(true); });
    menu->addAction(QStringLiteral("全部取消"), this, [this] { tickAll(false); });
    // The position is relative to the viewport, so that is the widget that must map it to the
    // screen.
    connect(m_hidden, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->popup(m_hidden->viewport()->mapToGlobal(pos)); });
    connect(m_shown, &QListWidget::itemDoubleClicked, this, &TfrmGridSet::moveToHidden);
    connect(toHidden, &QToolButton::clicked, this, &TfrmGridSet::moveToHidden);
    connect(toShown, &QToolButton::clicked, this, &TfrmGridSet::moveToShown);
    connect(ok, &QPushButton::clicked, this, &TfrmGridSet::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    Database &db = m_data.UniCon1();
    m_shown->addItems(shownFieldCaptions(db));
    for (const QString &caption : hiddenFieldCaptions(db))
        addUnticked(m_hidden, caption);
}

// Moves every selected field, also when called by a double click. With nothing selected both loops
// are empty and nothing happens.
void TfrmGridSet::moveToHidden()
{
    if (m_shown->count() == 0) {
        Msg::info(QStringLiteral("没有选择已显示的字段！"));
        return;
    }
    // The items are gathered first because deleting one shifts the rows after it and would upset a
    // loop by index.
    QList<QListWidgetItem *> chosen;
    for (int i = 0; i < m_shown->count(); ++i) {
        if (m_shown->item(i)->isSelected())
            chosen << m_shown->item(i);
    }
    // All chosen fields are checked before the first one moves. If 姓名 is among three chosen
    // fields, the other two stay as well, so a refusal never leaves half a move behind.
    for (QListWidgetItem *item : std::as_const(chosen)) {
        if (isMandatoryCaption(item->text())) {
            Msg::warning(QStringLiteral("编号、姓名、性别 此三项为必须显示项，不能设置成不显示！"), QStringLiteral("提醒"));
            return;
        }
    }
    for (QListWidgetItem *item : std::as_const(chosen)) {
        addUnticked(m_hidden, item->text());
        // Deleting the item also takes it out of the list widget; its text has been copied to the
        // other list before.
        delete item;
    }
}

void TfrmGridSet::moveToShown()
{
    if (m_hidden->count() == 0) {
        Msg::info(QStringLiteral("没有待选的不显示字段！"));
        return;
    }
    // Runs from the bottom so that a deletion shifts only rows already visited. Going upwards with
    // rows 1 and 2 ticked, deleting row 1 would move row 2 into its place and the loop would skip
    // it.
    for (int i = m_hidden->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = m_hidden->item(i);
        if (item->checkState() == Qt::Checked) {
            m_shown->addItem(item->text());
            delete item;
        }
    }
}

// Changes only the ticks; the fields move when the arrow button calls moveToShown.
void TfrmGridSet::tickAll(bool ticked)
{
    if (m_hidden->count() == 0) {
        Msg::info(QStringLiteral("没有待选的不显示字段！"));
        return;
    }
    for (int i = 0; i < m_hidden->count(); ++i)
        m_hidden->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Collects both lists from top to bottom and hands them over in one call. If storing fails, the
// window stays open and the arrangement is kept for another try.
void TfrmGridSet::okClicked()
{
    QStringList shown, hidden;
    for (int i = 0; i < m_shown->count(); ++i)
        shown << m_shown->item(i)->text();
    for (int i = 0; i < m_hidden->count(); ++i)
        hidden << m_hidden->item(i)->text();
    if (!runCommand([&] {
        storeShownFields(m_data.UniCon1(), shown, hidden);
    }))
        return;
    Msg::info(QStringLiteral("档案表格显示字段显示设置成功，需要重新登陆软件才能生效！"));
    accept();
}

} // namespace qh
