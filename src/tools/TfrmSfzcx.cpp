#include "TfrmSfzcx.h"

#include "data/AppPaths.h"
#include "ui/Msg.h"
#include "ui/WidgetKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

TfrmSfzcx::TfrmSfzcx(QWidget *parent, const QString &regionFile) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmSfzcx"));
    setWindowTitle(QStringLiteral("身份证号码查询"));

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("IDNumEdt"));
    m_number->setMaxLength(18);
    m_number->setMinimumWidth(220);
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_number->cursorPosition();
        m_number->setText(text.toUpper());
        m_number->setCursorPosition(cursor);
    });
    auto *search = namedButton(this, QStringLiteral("查询(&S)"), "SearchBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");

    auto *group = new QGroupBox(QStringLiteral("身份证号码信息"), this);
    auto *form = new QGridLayout(group);
    const QList<QPair<const char *, QLineEdit **>> fields = {
        {"地区代码", &m_code}, {"地区名称", &m_name}, {"生日", &m_birth},
        {"性别", &m_sex},       {"类型", &m_type},    {"校验", &m_check}};
    const char *names[] = {"AreaCodeEdt", "AreaNameEdt", "BirthEdt", "SexEdt", "TypeEdt", "CheckEdt"};
    for (int i = 0; i < fields.size(); ++i) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        *fields[i].second = edit;
        form->addWidget(new QLabel(QString::fromUtf8(fields[i].first) + QStringLiteral("："), group), i / 2, (i % 2) * 2);
        form->addWidget(edit, i / 2, (i % 2) * 2 + 1);
    }
    m_name->setMinimumWidth(200);

    auto *input = new QHBoxLayout;
    input->addWidget(new QLabel(QStringLiteral("请输入15位或18位身份证号码"), this));
    input->addWidget(m_number, 1);
    auto *buttons = buttonRow({search, cancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(input);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Enter in the number box looks the number up once: the buttons must not also take it as their default.
    search->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &TfrmSfzcx::searchClicked);
    connect(m_number, &QLineEdit::returnPressed, this, &TfrmSfzcx::searchClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const QString file = regionFile.isEmpty() ? paths::inDeliveredDir(QStringLiteral("regioncode.dat")) : regionFile;
    if (!m_regions.LoadRegionTable(file))
        Msg::info(QStringLiteral("找不到身份证数据文件。"), QStringLiteral("身份证号码查询"));
}

void TfrmSfzcx::clearResults()
{
    for (QLineEdit *e : {m_code, m_name, m_birth, m_sex, m_type, m_check})
        e->clear();
}

void TfrmSfzcx::searchClicked()
{
    TIDNumInfo info;
    if (!ParseIDNumber(m_number->text(), info)) {
        Msg::info(QStringLiteral("输入的身份证号码不正确！"));
        clearResults();
        return;
    }
    info.regionName = m_regions.RegionName(info.regionCode);
    m_type->setText(info.kind == 0 ? QStringLiteral("15位号码") : QStringLiteral("18位号码"));
    m_code->setText(info.regionCode);
    m_name->setText(info.regionName.isEmpty() ? QStringLiteral("未知") : info.regionName);
    m_birth->setText(idBirthText(info.birthDate));
    m_sex->setText(info.sex == 1 ? QStringLiteral("男") : info.sex == 2 ? QStringLiteral("女") : QStringLiteral("未知"));
    m_check->setText(info.kind == 0 ? QStringLiteral("无校验") : QStringLiteral("校验正确"));
}

} // namespace qh
