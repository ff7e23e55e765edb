#include "TfrmExportInfo.h"

#include "export/TDBGridToExcel.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/ItemCaptions.h"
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

namespace {

struct ExportItem {
    const char *field;
    const char *caption;
    const char *captionKey; // nullptr: 编号, 姓名 and 性别, which are required
};

// One check box per column of the hidden personnel grid, in its order.
const ExportItem kItems[] = {
    {"BID", "编    号", nullptr},           {"Name", "姓    名", nullptr},
    {"Cym", "曾 用 名", "Cym"},              {"Sex", "性    别", nullptr},
    {"Nation", "民    族", "Nation"},        {"BirthDate", "出生日期", "BirthDate"},
    {"NativePlace", "籍    贯", "NativePlace"}, {"Polity", "政治面貌", "Polity"},
    {"PolityDate", "入党团时间", "PolityDate"}, {"Marriage", "婚姻状况", "Marriage"},
    {"Address", "家庭住址", "Address"},      {"Hukou", "户口所在地", "Hukou"},
    {"Literacy", "文化程度", "Literacy"},    {"Specialty", "所学专业", "Specialty"},
    {"School", "毕业学校", "School"},        {"Bysj", "毕业时间", "Bysj"},
    {"CodeID", "身份证号码", "CodeID"},      {"Phone1", "联系电话", "Phone1"},
    {"Mobile", "手机号码", "Mobile"},        {"Email", "电子邮件", "Email"},
    {"Interest", "兴趣爱好", "Interest"},    {"JobDate", "参加工作时间", "JobDate"},
    {"gl", "工    龄", "gl"},                {"EmployDate", "入本单位时间", "EmployDate"},
    {"bdwgl", "本单位工龄", "bdwgl"},        {"Hkgk", "户口是否挂靠", "Hkgk"},
    {"hkgksj", "户口挂靠时间", "Hkgksj"},    {"hkqcsj", "户口迁出时间", "Hkqcsj"},
    {"WorkType", "工    种", "WorkType"},    {"Department", "部    门", "Department"},
    {"Technical", "职    称", "Technical"},  {"TechnicalDate", "职称聘任时间", "TechnicalDate"},
    {"Business", "职    务", "Business"},    {"BusinessDate", "职务任职时间", "BusinessDate"},
    {"zzdjqk", "转正定级情况", "Zzdjqk"},    {"jhsyqk", "计划生育情况", "Jhsyqk"},
    {"ndkhqk", "年度考核情况", "Ndkhqk"},    {"Gongzi", "工资银行帐号", "Gongzi"},
    {"Yiliao", "医疗保险帐号", "Yiliao"},    {"Yanglao", "养老保险帐号", "Yanglao"},
    {"Zhufang", "住房公积金帐号", "Zhufang"}, {"grjl", "个人简历", "grjl"},
    {"jtcy", "家庭成员", "jtcy"},            {"xljy", "学历教育", "xljy"},
    {"jckh", "奖惩考核", "jckh"},            {"gzjl", "工作经历", "gzjl"},
    {"dah", "档 案 号", "Dah"},
};

} // namespace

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
    for (const ExportItem &item : kItems) {
        auto *check = new QCheckBox(QString::fromUtf8(item.caption), group);
        check->setObjectName(QStringLiteral("chk_") + QLatin1String(item.field));
        grid->addWidget(check, at / kPerRow, at % kPerRow);
        m_checks.insert(QLatin1String(item.field), check);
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
    all->setChecked(true);
}

void TfrmExportInfo::tickAll(bool ticked)
{
    for (QCheckBox *check : std::as_const(m_checks))
        check->setChecked(ticked);
}

int TfrmExportInfo::exportTicked()
{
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
        if (check)
            header->setSectionHidden(c, !check->isChecked());
    }
    int rows = 0;
    m_progressLabel->show();
    m_progress->show();
    m_progress->setValue(100);
    runCommand([&] {
        TDBGridToExcel exporter(this);
        exporter.Grid = true; // cells framed, as the main window's export does
        rows = exporter.ExportGrid(m_grid);
    }, {QStringLiteral("错误"), {}, this});
    m_progressLabel->hide();
    m_progress->hide();
    return rows;
}

} // namespace qh
