/*
 * Lists the current employees whose birthday falls between two picked dates, exports and prints
 * that list, and edits the settings behind it. The constructor takes the days ahead from the
 * settings, sets the period from today to that many days on and loads the list at once. After that
 * only a search reads the database again, so export and print work on the rows last loaded, even
 * if the pickers have moved since. The settings dialog saves on its own and signals the new number
 * of days, which changes the group's caption but neither the period nor the rows.
 */
#include "TfrmBirthday.h"

#include "StartupReminders.h"
#include "export/TDBGridToExcel.h"
#include "data/AppPaths.h"
#include "data/BaseSettings.h"
#include "data/ChangeLog.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "report/ReportEngine.h"
#include "report/TfrmPreview.h"
#include "ui/DataGrid.h"
#include "ui/BusyCursor.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace qh {

namespace {

QString daysCaption(int days)
{
    return QStringLiteral("提前 %1 天提醒").arg(days);
}

} // namespace

// The year is left out because the search compares month and day only; nothing is padded, so 7
// March gives "3 月7 日".
QString TfrmBirthday::monthDayText(const QDate &day)
{
    return QStringLiteral("%1 月%2 日").arg(day.month()).arg(day.day());
}

TfrmBirthday::TfrmBirthday(DM_Data &data, QWidget *parent) : QFrame(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmBirthday"));
    setWindowTitle(QStringLiteral("生日提醒"));
    setFrameShape(QFrame::StyledPanel);
    // Stays 0 when the settings cannot be read; the period is then today alone.
    int days = 0;
    runCommand([&] {
        days = readBaseSettings(data.UniCon1()).alerDays;
    });

    auto *bar = new QToolBar(this);
    // The connections below pick these actions by position, so the order here and the indexes
    // there must change together.
    const QList<QAction *> actions = addToolButtons(bar, {{"导出EXCEL", "ExportBtn"}, {"打印", "PrintBtn"},
                                                          {"设置", "SetBtn"}, {"关闭", "CloseBtn"}});
    auto *title = new QLabel(QStringLiteral("生日提醒"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_group = new QGroupBox(daysCaption(days), this);
    auto *row = new QHBoxLayout(m_group);
    m_from = datePicker(m_group, QDate::currentDate(), QStringLiteral("DTP1"));
    m_to = datePicker(m_group, QDate::currentDate().addDays(days), QStringLiteral("DTP2"));
    m_fromText = new QLineEdit(m_group);
    m_toText = new QLineEdit(m_group);
    for (QLineEdit *text : {m_fromText, m_toText}) {
        text->setReadOnly(true);
        // These fields only mirror the pickers, so the keyboard skips them.
        text->setFocusPolicy(Qt::NoFocus);
        text->setMaximumWidth(90);
    }
    m_fromText->setObjectName(QStringLiteral("FromEdt"));
    m_toText->setObjectName(QStringLiteral("ToEdt"));
    QPushButton *searchButton = namedButton(m_group, QStringLiteral("查询(&S)"), "btnSearch");
    row->addWidget(new QLabel(QStringLiteral("查询从："), m_group));
    row->addWidget(m_from);
    row->addWidget(m_fromText);
    row->addWidget(new QLabel(QStringLiteral("到"), m_group));
    row->addWidget(m_to);
    row->addWidget(m_toText);
    row->addWidget(searchButton);
    row->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns({{QStringLiteral("BID"), QStringLiteral("编号"), 80},
                        {QStringLiteral("Name"), QStringLiteral("姓名"), 80},
                        {QStringLiteral("Sex"), QStringLiteral("性别"), 50},
                        {QStringLiteral("BirthDate"), QStringLiteral("出生日期"), 100, ColumnKind::Date},
                        {QStringLiteral("Department"), QStringLiteral("部门"), 220}});
    // The grid is handed the address of m_rows; load() refills that same object and does not touch
    // the grid.
    m_grid->setList(&m_rows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title);
    layout->addWidget(bar);
    layout->addWidget(m_group);
    layout->addWidget(m_grid, 1);

    // Closing a calendar writes its text; the list is read again only by 查询.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate &d) { m_fromText->setText(monthDayText(d)); });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate &d) { m_toText->setText(monthDayText(d)); });
    connect(searchButton, &QPushButton::clicked, this, &TfrmBirthday::search);
    connect(actions[0], &QAction::triggered, this, &TfrmBirthday::exportList);
    connect(actions[1], &QAction::triggered, this, &TfrmBirthday::printList);
    connect(actions[2], &QAction::triggered, this, &TfrmBirthday::openSettings);
    // The settings dialog is a child of the main window, not of this frame, so it would stay open
    // unless closed here. The frame does not hide itself; it leaves that to whoever receives
    // closed().
    connect(actions[3], &QAction::triggered, this, [this] {
        if (m_settings)
            m_settings->close();
        emit closed();
    });
    // The pickers got their dates before the signals were connected, so the first texts are
    // written by hand.
    m_fromText->setText(monthDayText(m_from->date()));
    m_toText->setText(monthDayText(m_to->date()));
    // Calls load() and not search(), so opening on a period without birthdays brings no message.
    load();
}

bool TfrmBirthday::load()
{
    try {
        BusyCursor busy;
        // The dates are taken as they stand; checking their order is left to search(). Rows are
        // sorted by month and day whatever the birth year, with id settling ties.
        const BirthdayFilter f = birthdayRowsFilter(m_from->date(), m_to->date());
        m_rows.open(m_data.UniCon1(),
                    QStringLiteral("select BID, Name, Sex, BirthDate, Department from baseinfo where %1 and sflz=0 "
                                   "order by substr(BirthDate, 6, 5), id")
                        .arg(f.condition),
                    f.params);
    } catch (const AppError &) {
        // The busy cursor went out of scope with the try block, so it is gone before the message
        // appears.
        QApplication::beep();
        Msg::error(QStringLiteral("打开人员表失败，请检查数据库文件是否完整！"));
        return false;
    }
    return true;
}

bool TfrmBirthday::search()
{
    // Reversed dates must stop here, since birthdayFilter would take them as a period over the new
    // year: 10 May to 1 May would match all but the days between. Equal dates are allowed and
    // search a single day.
    if (m_to->date() < m_from->date()) {
        Msg::info(QStringLiteral("起始日期不能大于结束日期！"), QStringLiteral("提醒"));
        m_from->setFocus();
        return false;
    }
    if (!load())
        return false;
    // The load itself succeeded, so the grid is now empty as well; false tells the caller that
    // there is nothing to show.
    if (m_rows.isEmpty()) {
        Msg::info(QStringLiteral("指定时间段内没有过生日的人员！"), QStringLiteral("提醒"));
        return false;
    }
    return true;
}

void TfrmBirthday::exportList()
{
    if (m_rows.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要导出数据记录！"));
        return;
    }
    if (!Msg::ask(QStringLiteral("确实要导出表格中人员生日信息到EXCEL文件吗？")))
        return;
    exportShownGrid(this, m_grid, QStringLiteral("员工生日提醒"));
}

void TfrmBirthday::printList()
{
    // The list may never have opened if the load in the constructor failed, so that is tested
    // before its rows.
    if (!m_rows.isOpen() || m_rows.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要打印的人员生日提醒资料！"));
        return;
    }
    const QString file = QDir(paths::reportFolder()).filePath(QStringLiteral("birthalert.rmf"));
    if (!templateAvailable(file))
        return;
    ReportEngine engine;
    {
        // The inner block ends the busy cursor before the preview opens. The engine keeps the
        // address of m_rows and lives only until this method returns.
        BusyCursor busy;
        if (!engine.load(file)) {
            Msg::error(engine.error());
            return;
        }
        engine.setMemo(QStringLiteral("Meo_hj"), QStringLiteral("生日提醒人员数：%1").arg(m_rows.rowCount()));
        engine.bindList(&m_rows);
    }
    showReportPreview(engine, this);
}

TfrmBirthdaySet *TfrmBirthday::openSettings()
{
    // The dialog deletes itself on closing, which empties the guarded pointer; the next call then
    // builds a new one.
    if (m_settings)
        return m_settings; // at most one
    m_settings = new TfrmBirthdaySet(m_data, window());
    m_settings->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_settings, &TfrmBirthdaySet::daysSaved, this, &TfrmBirthday::setDays);
    // Shown without waiting for an answer, so the result comes back later through daysSaved.
    m_settings->show();
    return m_settings;
}

void TfrmBirthday::setDays(int days)
{
    m_group->setTitle(daysCaption(days));
}

TfrmBirthdaySet::TfrmBirthdaySet(DM_Data &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmBirthdaySet"));
    setWindowTitle(QStringLiteral("生日提醒设置"));
    auto *group = new QGroupBox(QStringLiteral("生日提醒设置"), this);
    auto *column = new QVBoxLayout(group);
    m_onStart = new QCheckBox(QStringLiteral("软件启动时启用生日提醒"), group);
    m_onStart->setObjectName(QStringLiteral("chkOnStart"));
    m_days = new QSpinBox(group);
    m_days->setObjectName(QStringLiteral("DaysEdt"));
    // Set before the stored value is put in, because the box clamps to its range: a stored 150
    // would show as 100, and saving would write 100. Zero can be entered, but save() accepts it
    // only with the start-up switch off.
    m_days->setRange(0, 100);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("生日提前"), group));
    row->addWidget(m_days);
    row->addWidget(new QLabel(QStringLiteral("天提醒"), group));
    row->addStretch();
    column->addWidget(m_onStart);
    column->addLayout(row);
    QPushButton *ok = namedButton(this, QStringLiteral("确定(&O)"), "btnOk");
    ok->setDefault(true);
    QPushButton *cancel = namedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TfrmBirthdaySet::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it fills both widgets. If the read fails, the box stays unticked and the
    // days stay at 0.
    runCommand([&] {
        const BaseSettings settings = readBaseSettings(data.UniCon1());
        m_onStart->setChecked(settings.isBirth);
        m_days->setValue(settings.alerDays);
    });
}

bool TfrmBirthdaySet::save()
{
    if (m_onStart->isChecked() && m_days->value() == 0) {
        Msg::info(QStringLiteral("设置的提前提醒天数至少为1天！"), QStringLiteral("提醒"), this);
        m_days->setFocus();
        return false;
    }
    // Both settings go in one write. If it fails, the dialog stays open with the entries kept, and
    // daysSaved is not sent.
    if (!runCommand([&] {
        changelog::CommandScope command(QStringLiteral("生日提醒设置"));
        writeBaseSettings(m_data.UniCon1(), {{QStringLiteral("IsBirth"), m_onStart->isChecked() ? 1 : 0},
                                             {QStringLiteral("AlerDays"), m_days->value()}});
    }))
        return false;
    Msg::info(QStringLiteral("生日提醒参数保存成功！"), QStringLiteral("提示"), this);
    // Sent only after a successful write, and before accept() closes the dialog and so leads to
    // its deletion.
    emit daysSaved(m_days->value());
    accept();
    return true;
}

} // namespace qh
