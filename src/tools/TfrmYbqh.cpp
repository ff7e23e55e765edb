#include "TfrmYbqh.h"

#include "data/DM_Data.h"
#include "data/SqlDialect.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

namespace {

// Search criteria in list order and the column each searches.
const std::pair<const char *, const char *> kCriteria[] = {
    {"省份", "province"}, {"城市", "city"}, {"区号", "tel_id"}, {"邮编", "post_id"}};

// Counts exact matches of both names, so a city name may recur under another province. It does not
// leave out the row being edited; saveClicked() has to do that.
bool pairExists(Database &db, const QString &province, const QString &city)
{
    return db.scalar(QStringLiteral("select count(province) as YB_Sum from ybqh where province=? and city=?"),
                       {province, city})
               .toInt() > 0;
}

} // namespace

// The list is opened here with the whole table in id order, so the window starts filled; search()
// later opens the same list with a filter, and the grid stays attached to it.
TfrmYbqh::TfrmYbqh(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_list(data.UniQuery8()), m_data(data)
{
    setObjectName(QStringLiteral("frmYbqh"));
    setWindowTitle(QStringLiteral("邮编区号查询"));
    releaseOnClose(m_list);

    auto *group = new QGroupBox(this);
    m_criterion = new QComboBox(group);
    m_criterion->setObjectName(QStringLiteral("CmbTiaoJian"));
    // Items are added in the order of kCriteria, because search() uses the combo index directly as
    // an index into that array.
    for (const auto &[caption, column] : kCriteria)
        m_criterion->addItem(QString::fromUtf8(caption));
    m_criterion->setCurrentIndex(0);
    m_text = new QLineEdit(group);
    m_text->setObjectName(QStringLiteral("TxtSearch"));
    auto *search = namedButton(group, QStringLiteral("查询(&S)"), "SearchBtn");
    auto *add = namedButton(group, QStringLiteral("添加(&A)"), "AddBtn");
    auto *edit = namedButton(group, QStringLiteral("修改(&E)"), "EditBtn");
    auto *remove = namedButton(group, QStringLiteral("删除(&D)"), "DelBtn");
    auto *exit = namedButton(group, QStringLiteral("退出(&X)"), "ExitBtn");
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("查询条件："), group));
    row->addWidget(m_criterion);
    row->addWidget(m_text, 1);
    for (QPushButton *b : {search, add, edit, remove, exit})
        row->addWidget(b);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setHint(QStringLiteral("双击鼠标修改选中记录！"));
    m_grid->setColumns({{QStringLiteral("province"), QStringLiteral("省份"), 140},
                        {QStringLiteral("city"), QStringLiteral("城市"), 160},
                        {QStringLiteral("tel_id"), QStringLiteral("区号"), 90},
                        {QStringLiteral("post_id"), QStringLiteral("邮编"), 90}});
    m_grid->setMinimumSize(560, 380);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_grid, 1);

    new EnterChain({m_text}, search, this); // Enter in the box moves to 查询
    connect(search, &QPushButton::clicked, this, &TfrmYbqh::search);
    connect(add, &QPushButton::clicked, this, &TfrmYbqh::addRecord);
    connect(edit, &QPushButton::clicked, this, &TfrmYbqh::editRecord);
    connect(remove, &QPushButton::clicked, this, &TfrmYbqh::deleteRecord);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &TfrmYbqh::editRecord);

    m_list.open(m_data.UniCon1(), QStringLiteral("select * from ybqh order by id"));
    // search() repeats this call after its own open(). Both places must name the same table and
    // key, since edit and delete take currentKey() as the id.
    m_list.setWriteTarget(QStringLiteral("ybqh"), QStringLiteral("id"));
    m_grid->setList(&m_list);
}

void TfrmYbqh::search()
{
    const QString column = QString::fromLatin1(kCriteria[qMax(0, m_criterion->currentIndex())].second);
    m_list.open(m_data.UniCon1(), QStringLiteral("select * from ybqh where ") + sql::likeIgnoringCase(column),
                {QLatin1Char('%') + m_text->text().trimmed() + QLatin1Char('%')});
    m_list.setWriteTarget(QStringLiteral("ybqh"), QStringLiteral("id"));
}

void TfrmYbqh::addRecord()
{
    // Two empty names put the dialog into adding mode.
    TfrmYbqhEdit dialog(m_list, QString(), QString(), this);
    runModal(&dialog);
}

void TfrmYbqh::editRecord()
{
    // Tested before the fields are read, because without a current row there is no pair to hand to
    // the dialog.
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(QStringLiteral("没有要修改的数据！"));
        return;
    }
    TfrmYbqhEdit dialog(m_list, m_list.fieldText(QStringLiteral("province")), m_list.fieldText(QStringLiteral("city")),
                        this);
    runModal(&dialog);
}

void TfrmYbqh::deleteRecord()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(QStringLiteral("没有要删除的数据！"));
        return;
    }
    if (!Msg::ask(QStringLiteral("确实要删除【") + m_list.fieldText(QStringLiteral("province")) +
                  QStringLiteral("】省，城市为〖") + m_list.fieldText(QStringLiteral("city")) +
                  QStringLiteral("〗的记录吗？")))
        return;
    // The row is deleted by its id rather than by the names shown in the question, so another row
    // with the same names would stay.
    runCommand([&] {
        deleteRow(m_list.database(), QStringLiteral("ybqh"), QStringLiteral("id"), m_list.currentKey());
    });
}

// One non-empty name is enough for editing mode. The original pair is kept so that saveClicked()
// can tell whether the names were changed.
TfrmYbqhEdit::TfrmYbqhEdit(ListModel &list, const QString &province, const QString &city, QWidget *parent)
    : ModalWindow(parent), m_list(list), m_editing(!province.isEmpty() || !city.isEmpty()), m_oldProvince(province),
      m_oldCity(city)
{
    setObjectName(QStringLiteral("frmYbqhEdit"));
    setWindowTitle(m_editing ? QStringLiteral("修改邮编区号信息") : QStringLiteral("添加邮编区号信息"));
    auto *form = new QGridLayout;
    // Holds the addresses of the member pointers, so the loop can create the boxes and store them
    // in the members. The order must match names[] below, since one index serves both.
    const QList<QPair<const char *, QLineEdit **>> fields = {
        {"省份：", &m_province}, {"城市：", &m_city}, {"区号：", &m_area}, {"邮编：", &m_post}};
    const char *names[] = {"ShengEdt", "CityEdt", "QuhaoEdt", "YoubianEdt"};
    for (int i = 0; i < fields.size(); ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setMinimumWidth(180);
        *fields[i].second = edit;
        form->addWidget(new QLabel(QString::fromUtf8(fields[i].first), this), i, 0);
        form->addWidget(edit, i, 1);
    }
    auto *save = namedButton(this, QStringLiteral("保存(&S)"), "SaveBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    auto *buttons = buttonRow({save, cancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    new EnterChain({m_province, m_city, m_area, m_post}, save, this);
    connect(save, &QPushButton::clicked, this, &TfrmYbqhEdit::saveClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (m_editing) {
        m_province->setText(province);
        m_city->setText(city);
        // The caller passes only the two names, so the codes are read from the table by that pair.
        const ResultSet rs = m_list.database().query(QStringLiteral("select tel_id,post_id from ybqh where province=? and city=?"),
                                        {province, city});
        m_area->setText(rs.text(0, QStringLiteral("tel_id")));
        m_post->setText(rs.text(0, QStringLiteral("post_id")));
    }
    m_province->setFocus();
}

// Checks the input, writes inside runCommand() and reports afterwards. Each refusal or failure
// leaves the dialog open with the typed text intact.
void TfrmYbqhEdit::saveClicked()
{
    const QString province = m_province->text().trimmed();
    const QString city = m_city->text().trimmed();
    if (province.isEmpty()) {
        Msg::info(QStringLiteral("请填写省份名称！"));
        m_province->setFocus();
        return;
    }
    if (city.isEmpty()) {
        Msg::info(QStringLiteral("请填写城市名称！"));
        m_city->setFocus();
        return;
    }
    // Without this exception, changing only the area code of a row would be refused, as
    // pairExists() would find that very row.
    const bool samePair = m_editing && province == m_oldProvince && city == m_oldCity;
    // Carried out of the lambda, because the return in there leaves only the lambda and
    // runCommand() does not count it as a failure. The warning is thus shown after the command has
    // ended.
    bool duplicate = false;
    if (!runCommand([&] {
        duplicate = !samePair && pairExists(m_list.database(), province, city);
        if (duplicate)
            return;
        const Record values = {{QStringLiteral("province"), province},
                               {QStringLiteral("city"), city},
                               {QStringLiteral("tel_id"), m_area->text().trimmed()},
                               {QStringLiteral("post_id"), m_post->text().trimmed()}};
        Database &db = m_list.database();
        // An edit writes to the list's current key, so the current row must still be the one the
        // dialog was opened on. An insert makes the new row's key the current one.
        if (m_editing) {
            updateRow(db, QStringLiteral("ybqh"), QStringLiteral("id"), m_list.currentKey(), values);
        } else {
            m_list.setCurrentKey(insertRow(db, QStringLiteral("ybqh"), QStringLiteral("id"), values));
        }
    }))
        return;
    if (duplicate) {
        Msg::warning(m_editing ? QStringLiteral("修改后的省份和城市名与数据库中已有记录重复！")
                               : QStringLiteral("要保存的省份和城市名与数据库中已有记录重复！"),
                     QStringLiteral("记录重复"));
        m_province->setFocus();
        return;
    }
    Msg::info(QStringLiteral("保存成功！"), QStringLiteral("成功"));
    // An edit is finished after one save. Adding keeps the dialog open with empty boxes, ready for
    // the next entry.
    if (m_editing) {
        accept();
        return;
    }
    for (QLineEdit *e : {m_province, m_city, m_area, m_post})
        e->clear();
    m_province->setFocus();
}

} // namespace qh
