#include "PersonFields.h"

namespace qh {

using K = PersonFieldKind;

const QVector<PersonField> &basicInfoFields()
{
    static const QVector<PersonField> fields = {
        {"BID", "编    号", nullptr, K::Number},
        {"Name", "姓    名", nullptr, K::Text},
        {"Sex", "性    别", nullptr, K::Sex},
        {"BirthDate", "出生日期", "BirthDate", K::Date},
        {"NativePlace", "籍    贯", "NativePlace", K::Text},
        {"Nation", "民    族", "Nation", K::Code, "nation_set", "nation"},
        {"Polity", "政治面貌", "Polity", K::Code, "polity_set", "polity"},
        {"PolityDate", "入党团时间", "PolityDate", K::Text},
        {"Marriage", "婚姻状况", "Marriage", K::Code, "marriage_set", "hyzk"},
        {"Literacy", "文化程度", "Literacy", K::Code, "literacy_set", "literacy"},
        {"School", "毕业学校", "School", K::Text},
        {"Specialty", "所学专业", "Specialty", K::Code, "specialty_set", "specialty"},
        {"Hukou", "户口所在地", "Hukou", K::Text},
        {"JobDate", "参加工作时间", "JobDate", K::Date},
        {"Phone1", "联系电话", "Phone1", K::Text},
        {"Mobile", "手机号码", "Mobile", K::Text},
        {"CodeID", "身份证号码", "CodeID", K::Text},
        {"Email", "电子邮件", "Email", K::Text},
        {"regdate", "登记日期", "regdate", K::Date},
        {"reguser", "登 记 人", "reguser", K::Operator},
        {"Address", "家庭住址", "Address", K::Text},
        {"gl", "工    龄", "gl", K::Seniority},
        {"Interest", "兴趣爱好", "Interest", K::Text},
        {"Cym", "曾 用 名", "Cym", K::Text},
        {"Bysj", "毕业时间", "Bysj", K::Text},
        {"dah", "档 案 号", "Dah", K::Text},
    };
    return fields;
}

const QVector<PersonField> &unitInfoFields()
{
    static const QVector<PersonField> fields = {
        {"Department", "部    门", "Department", K::Department},
        {"Technical", "职    称", "Technical", K::Code, "technical_set", "technical"},
        {"TechnicalDate", "职称聘任时间", "TechnicalDate", K::Text},
        {"Business", "职    务", "Business", K::Code, "business_set", "business"},
        {"BusinessDate", "职务任职时间", "BusinessDate", K::Text},
        {"WorkType", "工    种", "WorkType", K::Code, "worktype_set", "worktype"},
        {"EmployDate", "入本单位时间", "EmployDate", K::Date},
        {"bdwgl", "本单位工龄", "bdwgl", K::Seniority},
        {"Gongzi", "工资银行帐号", "Gongzi", K::Text},
        {"Zhufang", "住房公积金帐号", "Zhufang", K::Text},
        {"Yanglao", "养老保险帐号", "Yanglao", K::Text},
        {"Yiliao", "医疗保险帐号", "Yiliao", K::Text},
        {"Hkgk", "户口是否挂靠", "Hkgk", K::YesNo},
        {"hkgksj", "户口挂靠时间", "Hkgksj", K::Text},
        {"zzdjqk", "转正定级情况", "Zzdjqk", K::Text},
        {"jhsyqk", "计划生育情况", "Jhsyqk", K::Text},
        {"hkqcsj", "户口迁出时间", "Hkqcsj", K::Text},
        {"ndkhqk", "年度考核情况", "Ndkhqk", K::Text},
    };
    return fields;
}

const QVector<PersonField> &memoFields()
{
    static const QVector<PersonField> fields = {
        {"grjl", "个人简历", "grjl", K::Memo}, {"jtcy", "家庭成员", "jtcy", K::Memo},
        {"xljy", "学历教育", "xljy", K::Memo}, {"jckh", "奖惩考核", "jckh", K::Memo},
        {"gzjl", "工作经历", "gzjl", K::Memo},
    };
    return fields;
}

const char *fieldObjectPrefix()
{
    return "fld_";
}

} // namespace qh
