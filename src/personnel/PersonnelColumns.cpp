#include "PersonnelColumns.h"

#include "data/Database.h"
#include "data/ListModel.h"

namespace qh {

namespace {

GridColumn column(const char *field, const char *caption, int width, ColumnKind kind = ColumnKind::Text,
                  Qt::Alignment alignment = Qt::AlignCenter)
{
    return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width, kind, alignment, true};
}

constexpr Qt::Alignment kLeft = Qt::AlignLeft;

} // namespace

const QVector<GridColumn> &personnelDesignColumns()
{
    static const QVector<GridColumn> columns = {
        column("BID", "编号", 70),
        column("Name", "姓名", 70),
        column("Cym", "曾用名", 70),
        column("Sex", "性别", 45),
        column("Nation", "民族", 60),
        column("BirthDate", "出生日期", 90, ColumnKind::Date),
        column("NativePlace", "籍贯", 80),
        column("Polity", "政治面貌", 80),
        column("PolityDate", "入党团时间", 90),
        column("Marriage", "婚姻状况", 70),
        column("Address", "家庭住址", 160, ColumnKind::Text, kLeft),
        column("Hukou", "户口所在地", 120),
        column("Literacy", "文化程度", 80),
        column("Specialty", "所学专业", 110),
        column("School", "毕业学校", 120),
        column("Bysj", "毕业时间", 90),
        column("CodeID", "身份证号码", 150),
        column("Phone1", "联系电话", 100),
        column("Mobile", "手机号码", 100),
        column("Email", "电子邮件", 130),
        column("Interest", "兴趣爱好", 90),
        column("JobDate", "参加工作时间", 90, ColumnKind::Date),
        column("gl", "工龄", 45, ColumnKind::Number),
        column("EmployDate", "入本单位时间", 90, ColumnKind::Date),
        column("bdwgl", "本单位工龄", 70, ColumnKind::Number),
        column("Hkgk", "户口是否挂靠", 80),
        column("hkgksj", "户口挂靠时间", 90),
        column("hkqcsj", "户口迁出时间", 90),
        column("WorkType", "工种", 80),
        column("Department", "部门", 150, ColumnKind::Text, kLeft),
        column("Technical", "职称", 90),
        column("TechnicalDate", "职称聘任时间", 90),
        column("Business", "职务", 80),
        column("BusinessDate", "职务任职时间", 90),
        column("zzdjqk", "转正定级情况", 100),
        column("jhsyqk", "计划生育情况", 100),
        column("ndkhqk", "年度考核情况", 100),
        column("Gongzi", "工资银行账号", 130),
        column("Yiliao", "医疗保险账号", 130),
        column("Yanglao", "养老保险账号", 130),
        column("Zhufang", "住房公积金账号", 130),
        column("grjl", "个人简历", 220, ColumnKind::Memo, kLeft),
        column("jtcy", "家庭成员", 220, ColumnKind::Memo, kLeft),
        column("xljy", "学历教育", 220, ColumnKind::Memo, kLeft),
        column("jckh", "奖惩考核", 220, ColumnKind::Memo, kLeft),
        column("gzjl", "工作经历", 220, ColumnKind::Memo, kLeft),
        column("dah", "档案号", 80),
    };
    return columns;
}

const GridColumn *personnelDesignColumn(const QString &field)
{
    for (const GridColumn &c : personnelDesignColumns()) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace qh
