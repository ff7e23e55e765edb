/*
 * Holds the windows for the unit's details, for the custom item names with their rename dialog,
 * and for the background picture and other parameters. The settings windows read the stored values
 * into m_before, fill their boxes, and then take the boxes' own contents as the shown state, so
 * that a later save can tell a user's change from a mere difference in display. Saving checks the
 * entries first, writes through runCommand, and reports success only when that returns true. The
 * item list is reloaded after a rename or a restore, since those write to the database and not to
 * the list.
 */
#include "TfrmUnitSettings.h"

#include "UnitSettings.h"
#include "data/AppPaths.h"
#include "data/BaseSettings.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/LargePicture.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qh {

// ---------------------------------------------------------------- 单位信息修改

namespace {

// Describes one box of the unit window. The member pointer serves both directions: the constructor
// reads the setting through it and entered() writes the box's text back, so a new row here needs
// no further code for either.
struct UnitInfoBox {
    const char *label;
    const char *column;
    const char *objectName;
    QString BaseSettings::*value;
};

// The boxes below the name, in the window's order (also the Enter order).
const UnitInfoBox kUnitInfoBoxes[] = {
    {"法人代表：", "fr", "frEdt", &BaseSettings::fr},       {"电子邮箱：", "yx", "yxEdt", &BaseSettings::yx},
    {"联系电话：", "dh", "dhEdt", &BaseSettings::dh},       {"传    真：", "cz", "czEdt", &BaseSettings::cz},
    {"详细地址：", "dz", "dzEdt", &BaseSettings::dz},       {"单位简介：", "jj", "jjMemo", &BaseSettings::jj},
};

// The cast relies on a box being either a QPlainTextEdit or a QLineEdit, which are the two kinds
// the constructor makes.
QString boxText(QWidget *box)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        return memo->toPlainText();
    return static_cast<QLineEdit *>(box)->text();
}

} // namespace

TfrmDwxx::TfrmDwxx(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmDwxx"));
    setWindowTitle(QStringLiteral("单位信息修改"));
    // The result is not looked at: the window is built in any case, from whatever m_before holds
    // afterwards.
    runCommand([&] {
        m_before = readShownSettings(data.UniCon1());
    });
    const BaseSettings &info = m_before.shown;

    auto *form = new QFormLayout;
    m_title = new QLineEdit(info.title, this);
    m_title->setObjectName(QStringLiteral("TitleEdt"));
    // Without a stored name the box is the only way to give one.
    m_title->setEnabled(info.title.trimmed().isEmpty());
    m_title->setMinimumWidth(360);
    form->addRow(QStringLiteral("单位名称："), m_title);
    QList<QWidget *> chain;
    for (const UnitInfoBox &spec : kUnitInfoBoxes) {
        QWidget *box;
        // The introduction takes several lines and stays out of the Enter chain; the other five
        // boxes are single lines and join it in table order.
        if (qstrcmp(spec.column, "jj") == 0) {
            auto *memo = new QPlainTextEdit(info.*spec.value, this);
            memo->setFixedHeight(110);
            box = memo;
        } else {
            box = new QLineEdit(info.*spec.value, this);
            chain << box;
        }
        box->setObjectName(QLatin1String(spec.objectName));
        // Keyed by column name, which is how entered() finds the box again for each table row.
        m_boxes.insert(QLatin1String(spec.column), box);
        form->addRow(QString::fromUtf8(spec.label), box);
    }
    QPushButton *ok = namedButton(this, QStringLiteral("确定(&O)"), "btnOk");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TfrmDwxx::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter goes down the boxes; from the address on to the introduction,
    // where Enter makes a new line.
    auto *enter = new EnterChain(chain, ok, this);
    QWidget *memo = m_boxes.value(QStringLiteral("jj"));
    // The last box in the chain is the address (dz), because the introduction was not added to it.
    // The jump leads from there to the introduction instead of straight to 确定.
    enter->jump(chain.last(), [memo] { return memo; });
    setTabOrder(m_title, chain.first());
    // A box may give back a text that differs from the one put in: a stored introduction with CR
    // LF line ends comes back with plain LF. Taking the shown state from the boxes keeps such a
    // text from looking edited when nobody touched it.
    m_before.shown = entered(); // as the boxes hold it
}

// Starts from the shown settings, so the fields that have no box in this window keep their values.
BaseSettings TfrmDwxx::entered() const
{
    BaseSettings info = m_before.shown;
    info.title = m_title->text();
    for (const UnitInfoBox &spec : kUnitInfoBoxes)
        info.*spec.value = boxText(m_boxes.value(QLatin1String(spec.column)));
    return info;
}

bool TfrmDwxx::save()
{
    const BaseSettings info = entered();
    if (const auto refusal = checkUnitInfo(info)) {
        Msg::info(*refusal, QStringLiteral("提示"), this);
        m_title->setFocus();
        return false;
    }
    if (!runCommand([&] {
        // The last argument tells whether the name box was open for input, which is the case only
        // when no name was stored at opening.
        saveUnitInfo(m_data.UniCon1(), m_before, info, m_title->isEnabled());
    }, {QStringLiteral("错误"), {}, this}))
        return false;
    Msg::info(QStringLiteral("保存成功！"), QStringLiteral("提示"), this);
    accept();
    return true;
}

// ---------------------------------------------------------------- 自定义项目名称

TfrmZdyxm::TfrmZdyxm(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data), m_list(data.UniQuery8())
{
    setObjectName(QStringLiteral("frmZdyxm"));
    setWindowTitle(QStringLiteral("自定义项目名称"));
    releaseOnClose(m_list);

    auto *bar = new QToolBar(this);
    // The actions come back in the order of this list, and the connections below pick them by
    // index: 0 edits, 1 restores, 2 closes.
    const QList<QAction *> actions = addToolButtons(
        bar, {{"修改(&E)", "EditBtn"}, {" 恢复默认值 ", "RestoreBtn"}, {"  关闭(&X)  ", "CloseBtn"}});
    connect(actions[0], &QAction::triggered, this, &TfrmZdyxm::editClicked);
    connect(actions[1], &QAction::triggered, this, &TfrmZdyxm::restoreClicked);
    connect(actions[2], &QAction::triggered, this, &QDialog::reject);

    auto *group = new QGroupBox(QStringLiteral("自定义项目名称设置"), this);
    m_grid = new DataGrid(group);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns({{QStringLiteral("id"), QStringLiteral("序号"), 60},
                        {QStringLiteral("zd_name"), QStringLiteral("项目名称"), 200},
                        {QStringLiteral("sm"), QStringLiteral("可否修改"), 90}});
    m_grid->setHint(QStringLiteral("双击修改"));
    m_grid->setMinimumSize(400, 460);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &TfrmZdyxm::editClicked);
    auto *inGroup = new QVBoxLayout(group);
    inGroup->addWidget(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(group, 1);

    // The open and the write target share one runCommand, so a failed open skips the write target
    // too. The grid is attached afterwards either way, and the handlers test isOpen() before they
    // touch the list.
    runCommand([&] {
        m_list.open(data.UniCon1(), QStringLiteral("select * from zdsz where biao='baseinfo' order by id"));
        m_list.setWriteTarget(QStringLiteral("zdsz"), QStringLiteral("id"));
    });
    m_grid->setList(&m_list);
}

void TfrmZdyxm::editClicked()
{
    if (!m_list.isOpen() || m_list.isEmpty() || m_list.currentRow() < 0) {
        Msg::info(QStringLiteral("表格内没有要修改的项目数据！"), QStringLiteral("提示"), this);
        return;
    }
    // The row's own sm text decides whether it can be renamed, and the same text is what the grid
    // shows under 可否修改.
    if (m_list.fieldText(QStringLiteral("sm")) == QStringLiteral("不可修改")) {
        Msg::info(QStringLiteral("此项目不可以修改！"), QStringLiteral("提示"), this);
        return;
    }
    // zd identifies the item, old_name is shown as the initial name, and zd_name is the present
    // name that fills the input box.
    TfrmXgxm edit(m_data, m_list.fieldText(QStringLiteral("zd")), m_list.fieldText(QStringLiteral("old_name")),
                  m_list.fieldText(QStringLiteral("zd_name")), this);
    // Reloads only after an accepted dialog, that is, after a rename that succeeded; a cancelled
    // one leaves the list and its current row alone.
    if (runModal(&edit) == QDialog::Accepted)
        m_list.reload();
}

void TfrmZdyxm::restoreClicked()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有可恢复默认值的项目数据！"), QStringLiteral("提示"), this);
        return;
    }
    // The reload is part of the command, so the success message appears only when the names were
    // restored and the list shows them.
    if (!runCommand([&] {
            restoreDefaultItemNames(m_data.UniCon1());
            m_list.reload();
        }, {QStringLiteral("错误"), {}, this}))
        return;
    Msg::info(QStringLiteral("所有的项目名称已恢复为默认值！"), QStringLiteral("提示"), this);
}

// ---------------------------------------------------------------- 修改项目名称

TfrmXgxm::TfrmXgxm(DM_Data &data, const QString &key, const QString &defaultCaption, const QString &caption,
                   QWidget *parent)
    : QDialog(parent), m_data(data), m_key(key), m_shownName(caption)
{
    setObjectName(QStringLiteral("frmXgxm"));
    setWindowTitle(QStringLiteral("修改项目名称"));
    auto *form = new QFormLayout;
    auto *initial = new QLabel(defaultCaption, this);
    initial->setObjectName(QStringLiteral("OldNameLbl"));
    form->addRow(QStringLiteral("项目初始名称："), initial);
    m_name = new QLineEdit(caption, this);
    m_name->setObjectName(QStringLiteral("NameEdt"));
    m_name->setMinimumWidth(240);
    form->addRow(QStringLiteral("输入新项目名称："), m_name);
    QPushButton *ok = namedButton(this, QStringLiteral("确定(&O)"), "btnOk");
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TfrmXgxm::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    new EnterChain({m_name}, ok, this); // Enter hands the focus to 确定
}

// The dialog closes only on success. A blank name or a failed rename returns false and leaves it
// open with the typed text still there.
bool TfrmXgxm::save()
{
    if (m_name->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请输入新修改的项目名称！"), QStringLiteral("提示"), this);
        m_name->setFocus();
        return false;
    }
    // The name shown at opening goes along with the new one, so the rename has both the state the
    // user saw and the state wanted. Trimming serves only the test above; the text is passed on as
    // typed.
    if (!runCommand([&] { renameItem(m_data.UniCon1(), m_key, m_shownName, m_name->text()); }, {QStringLiteral("错误"), {}, this}))
        return false;
    Msg::info(QStringLiteral("项目名称修改成功！"), QStringLiteral("提示"), this);
    accept();
    return true;
}

// ---------------------------------------------------------------- 其它参数设置

PicturePreview::PicturePreview(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // The picture is stretched to the label's size, so its proportions in the preview follow the
    // window and not the file.
    setScaledContents(true);
    setToolTip(QStringLiteral("双击查看大图"));
    setMinimumSize(360, 240);
    // With the size hint ignored, a large photo does not push the window wider; the layout decides
    // the size, down to the 360 by 240 minimum set above.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

// Keeps the full image beside the label's pixmap, because the large view is opened from picture().
// A null image clears the label.
void PicturePreview::setPicture(const QImage &picture)
{
    m_picture = picture;
    setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void PicturePreview::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}

namespace {

// A click selects the whole number so that typing replaces it.
class SelectAllOnClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the release before the line edit handles it. Selecting at once could be
        // undone by that handling, so it is put off until the event loop runs again. The box is
        // the timer's context, so nothing happens if it is gone by then.
        if (event->type() == QEvent::MouseButtonRelease) {
            if (auto *box = qobject_cast<QSpinBox *>(watched->parent()))
                QTimer::singleShot(0, box, &QSpinBox::selectAll);
        }
        // The event is only watched and must go on to the line edit, or the click would not be
        // completed there.
        return false;
    }
};

} // namespace

TfrmQtcs::TfrmQtcs(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmQtcs"));
    setWindowTitle(QStringLiteral("其它参数设置"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->addTab(buildPictureTab(), QStringLiteral("背景图片设置"));
    m_tabs->addTab(buildParametersTab(), QStringLiteral("其它配置"));
    m_tabs->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // Must come after both tabs are built, since it fills their boxes.
    load();
}

QWidget *TfrmQtcs::buildPictureTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabPicture"));
    m_picturePath = readOnlyBox(page, QStringLiteral("PicPathEdt"));
    m_picturePath->setMinimumWidth(360);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("背景图片位置："), page));
    pathRow->addWidget(m_picturePath, 1);

    auto *group = new QGroupBox(QStringLiteral("背景图片预览"), page);
    m_preview = new PicturePreview(group);
    m_preview->setObjectName(QStringLiteral("PreviewImg"));
    auto *inGroup = new QVBoxLayout(group);
    inGroup->addWidget(m_preview);
    connect(m_preview, &PicturePreview::doubleClicked, this, &TfrmQtcs::showLargePicture);

    QPushButton *choose = namedButton(page, QStringLiteral("选择图片"), "btnChoosePic");
    QPushButton *save = namedButton(page, QStringLiteral("保存"), "btnSavePic");
    QPushButton *cancel = namedButton(page, QStringLiteral("取消"), "btnCancelPic");
    connect(choose, &QPushButton::clicked, this, &TfrmQtcs::choosePicture);
    connect(save, &QPushButton::clicked, this, &TfrmQtcs::savePicture);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(pathRow);
    layout->addWidget(group, 1);
    layout->addLayout(buttonRow({choose, save, cancel}));
    return page;
}

QSpinBox *TfrmQtcs::numberBox(const char *objectName)
{
    auto *box = new QSpinBox(this);
    box->setObjectName(QLatin1String(objectName));
    // Whole numbers only and never below zero: the box refuses anything else as it is typed.
    box->setRange(0, 99999);
    box->setGroupSeparatorShown(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setMinimumWidth(70);
    // Clicks on the number land on the spin box's inner line edit, so the filter is installed
    // there and finds the spin box as its parent. The box owns the filter object.
    box->findChild<QLineEdit *>()->installEventFilter(new SelectAllOnClick(box));
    return box;
}

// Lays out the second tab and creates the boxes that load() fills and enteredParameters() reads.
QWidget *TfrmQtcs::buildParametersTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabOther"));
    m_backPath = readOnlyBox(page, QStringLiteral("BackPathEdt"));
    QPushButton *chooseFolderButton = namedButton(page, QStringLiteral("选择位置"), "btnChooseFolder");
    connect(chooseFolderButton, &QPushButton::clicked, this, &TfrmQtcs::chooseFolder);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("数据默认保存位置："), page));
    pathRow->addWidget(m_backPath, 1);
    pathRow->addWidget(chooseFolderButton);

    m_onExit = new QCheckBox(QStringLiteral("退出软件时，自动存盘。"), page);
    m_onExit->setObjectName(QStringLiteral("chkExit"));

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(pathRow);
    layout->addWidget(m_onExit);

    // Each row points at the two members that receive its widgets, so one loop can create all
    // three reminders. The pointers are used only within this function.
    const struct {
        const char *text;
        const char *checkName;
        const char *boxName;
        QCheckBox **check;
        QSpinBox **box;
    } reminders[] = {
        {"劳动合同到期提前", "chkHetong", "HetongEdt", &m_contract, &m_contractDays},
        {"证件复审到期提前", "chkZhen", "ZhenEdt", &m_certificate, &m_certificateDays},
        {"销假到期提前", "chkJia", "JiaEdt", &m_leave, &m_leaveDays},
    };
    // One grid for the reminders and the digits, so that the number boxes line up.
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &reminder : reminders) {
        *reminder.check = new QCheckBox(QString::fromUtf8(reminder.text), page);
        (*reminder.check)->setObjectName(QLatin1String(reminder.checkName));
        *reminder.box = numberBox(reminder.boxName);
        grid->addWidget(*reminder.check, row, 0);
        grid->addWidget(*reminder.box, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("天，软件启动时自动提醒"), page), row, 2);
        ++row;
    }
    // After the three reminders row is 3, which puts the digits box right below them in the same
    // column.
    m_digits = numberBox("DigitsEdt");
    grid->addWidget(new QLabel(QStringLiteral("编号位数："), page), row, 0);
    grid->addWidget(m_digits, row, 1);
    // Column 3 holds nothing and takes the spare width, so the boxes and their texts stay together
    // on the left.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    m_autoNumber = new QCheckBox(QStringLiteral("添加档案信息时自动生成编号 "), page);
    m_autoNumber->setObjectName(QStringLiteral("chkAdd"));
    layout->addWidget(m_autoNumber);
    layout->addStretch();

    QPushButton *save = namedButton(page, QStringLiteral("保存"), "btnSave");
    QPushButton *cancel = namedButton(page, QStringLiteral("取消"), "btnCancel");
    connect(save, &QPushButton::clicked, this, &TfrmQtcs::saveParameters);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttonRow({save, cancel}));
    return page;
}

void TfrmQtcs::load()
{
    runCommand([&] {
        m_before = readShownSettings(m_data.UniCon1());
        const BaseSettings &settings = m_before.shown;
        // The stored path is resolved against the program's folder before it is shown. An empty
        // result means there is no picture, and the preview is then cleared.
        const QString picture = shownBackgroundPicture(settings.picPath, paths::appDir());
        m_picturePath->setText(QDir::toNativeSeparators(picture));
        m_preview->setPicture(picture.isEmpty() ? QImage() : QImage(picture));
        m_backPath->setText(QDir::toNativeSeparators(backupFolder(settings.backPath, paths::appDir())));
        m_onExit->setChecked(settings.isExit);
        m_contract->setChecked(settings.isHetong);
        m_certificate->setChecked(settings.isZhen);
        m_leave->setChecked(settings.isJia);
        m_autoNumber->setChecked(settings.isAdd);
        // A number box holds 0 to 99999 and pulls a value outside into that range: a stored 100000
        // shows as 99999, a stored -1 as 0.
        m_contractDays->setValue(settings.alerHetong);
        m_certificateDays->setValue(settings.alerZhen);
        m_leaveDays->setValue(settings.alerJia);
        m_digits->setValue(settings.idLength);
    });
    // Taken again from the boxes because of that limiting and the path conversions. Otherwise a
    // stored 100000 shown as 99999 would count as a change the user made.
    m_before.shown = enteredParameters(); // as the boxes hold it
}

// Changes only the preview and the path box; the choice is stored when 保存 is pressed.
void TfrmQtcs::choosePicture()
{
    const QString file = Dialogs::openFile(
        this, QStringLiteral("打开"), FileFilter(QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)")),
        StartPlace(QDir::fromNativeSeparators(m_picturePath->text())));
    if (file.isEmpty())
        return;
    const QImage picture(file, "JPEG");
    // Tested before anything is replaced, so an unreadable file leaves the former picture and its
    // path in place.
    if (picture.isNull()) {
        Msg::error(QStringLiteral("“%1”不是可以读取的JPEG图片文件！").arg(QDir::toNativeSeparators(file)), QStringLiteral("错误"), this);
        return;
    }
    m_preview->setPicture(picture);
    m_picturePath->setText(QDir::toNativeSeparators(file));
}

void TfrmQtcs::showLargePicture()
{
    if (m_preview->picture().isNull()) {
        Msg::info(QStringLiteral("暂时还没有选好图片文件！"), QStringLiteral("提醒"), this);
        return;
    }
    // Shows the image held by the preview, so a picture just chosen can be viewed large before it
    // is saved.
    TfrmLargePhoto large(m_preview->picture(), this, QStringLiteral("大图"));
    runModal(&large);
}

// Stores the path from the box and not the image. An empty box returns false without a message.
bool TfrmQtcs::savePicture()
{
    const QString path = m_picturePath->text().trimmed();
    if (path.isEmpty())
        return false;
    if (!runCommand([&] {
        // The box shows native separators and the setting is kept with forward slashes: on Windows
        // C:\pic\a.jpg is passed on as C:/pic/a.jpg.
        saveBackgroundPicture(m_data.UniCon1(), QDir::fromNativeSeparators(path));
    }, {QStringLiteral("错误"), {}, this}))
        return false;
    Msg::info(QStringLiteral("背景图片设置成功！"), QStringLiteral("成功"), this);
    return true;
}

void TfrmQtcs::chooseFolder()
{
    const QString folder = Dialogs::chooseFolder(this, QStringLiteral("选择备份路径"),
                                                 StartPlace(QDir::fromNativeSeparators(m_backPath->text())));
    // A cancelled dialog gives an empty name and leaves the box as it is. The folder is first
    // brought into its stored form, so the box shows what saveParameters will write.
    if (!folder.isEmpty())
        m_backPath->setText(QDir::toNativeSeparators(storedFolder(folder)));
}

// Serves twice: load() uses it for the shown state and saveParameters() for the new one, so both
// pass through the same conversions. Settings without a box on this tab, such as the picture path,
// are carried over from m_before.
BaseSettings TfrmQtcs::enteredParameters() const
{
    BaseSettings p = m_before.shown;
    p.isExit = m_onExit->isChecked();
    p.isHetong = m_contract->isChecked();
    p.alerHetong = m_contractDays->value();
    p.isZhen = m_certificate->isChecked();
    p.alerZhen = m_certificateDays->value();
    p.isJia = m_leave->isChecked();
    p.alerJia = m_leaveDays->value();
    p.idLength = m_digits->value();
    p.isAdd = m_autoNumber->isChecked();
    p.backPath = QDir::fromNativeSeparators(m_backPath->text());
    return p;
}

bool TfrmQtcs::saveParameters()
{
    const BaseSettings p = enteredParameters();
    if (const auto refusal = checkOtherParameters(p)) {
        Msg::info(refusal->message, QStringLiteral("提醒"), this);
        // Leads from the refused parameter to its box. A new ParameterBox value needs an entry
        // here, since value() gives null for a missing key and the next line uses the result
        // directly.
        const QHash<ParameterBox, QSpinBox *> boxes{{ParameterBox::ContractDays, m_contractDays},
                                                     {ParameterBox::CertificateDays, m_certificateDays},
                                                     {ParameterBox::LeaveDays, m_leaveDays},
                                                     {ParameterBox::Digits, m_digits}};
        boxes.value(refusal->box)->setFocus();
        return false;
    }
    if (!runCommand([&] {
        // Both the shown state and the entered one are passed, so the save can compare them field
        // by field. The window stays open afterwards.
        saveOtherParameters(m_data.UniCon1(), m_before, p);
    }, {QStringLiteral("错误"), {}, this}))
        return false;
    Msg::info(QStringLiteral("各参数保存成功！"), QStringLiteral("提示"), this);
    return true;
}

} // namespace qh
