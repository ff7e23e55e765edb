#include "PersonnelSearch.h"

#include "data/Values.h"

namespace qh {

const QVector<SearchCriterion> &simpleSearchCriteria()
{
    static const QVector<SearchCriterion> criteria = {
        {"编号", "BID"},           {"姓名", "Name"},           {"曾用名", "Cym"},
        {"性别", "Sex"},           {"出生日期", "BirthDate", true}, {"籍贯", "NativePlace"},
        {"民族", "Nation"},        {"政治面貌", "Polity"},      {"入党团时间", "PolityDate", true},
        {"婚姻状况", "Marriage"},  {"文化程度", "Literacy"},    {"毕业学校", "School"},
        {"所学专业", "Specialty"}, {"毕业时间", "Bysj", true},   {"户口所在地", "Hukou"},
        {"参加工作时间", "JobDate", true}, {"联系电话", "Phone1"}, {"手机号码", "Mobile"},
        {"身份证号码", "CodeID"},  {"电子邮件", "Email"},       {"家庭住址", "Address"},
        {"兴趣爱好", "Interest"},  {"档案号", "dah"},           {"登记日期", "regdate", true},
        {"登记人", "reguser"},     {"部门", "Department"},      {"职称", "Technical"},
        {"职称聘任时间", "TechnicalDate", true}, {"职务", "Business"}, {"职务任职时间", "BusinessDate", true},
        {"工种", "WorkType"},      {"入本单位时间", "EmployDate", true}, {"户口是否挂靠", "Hkgk"},
        {"户口挂靠时间", "Hkgksj", true}, {"户口迁出时间", "Hkqcsj", true}, {"转正定级情况", "Zzdjqk"},
        {"计划生育情况", "Jhsyqk"}, {"年度考核情况", "Ndkhqk"},  {"工资银行帐号", "Gongzi"},
        {"住房公积金帐号", "Zhufang"}, {"养老保险帐号", "Yanglao"}, {"医疗保险帐号", "Yiliao"},
        {"个人简历", "grjl"},      {"家庭成员", "jtcy"},        {"学历教育", "xljy"},
        {"奖惩考核", "jckh"},      {"工作经历", "gzjl"},
    };
    return criteria;
}

const QVector<AdvancedCriterion> &advancedSearchCriteria()
{
    using I = SearchInput;
    static const QVector<AdvancedCriterion> criteria = {
        {"编    号", "BID", I::Text},
        {"姓　　名", "Name", I::Text},
        {"曾 用 名", "Cym", I::Text},
        {"性　　别", "Sex", I::Sex},
        {"籍　　贯", "NativePlace", I::Text},
        {"民　　族", "Nation", I::Code, "nation_set", "nation"},
        {"政治面貌", "Polity", I::Code, "polity_set", "polity"},
        {"婚姻状况", "Marriage", I::Code, "marriage_set", "hyzk"},
        {"文化程度", "Literacy", I::Code, "literacy_set", "literacy"},
        {"毕业学校", "School", I::Text},
        {"所学专业", "Specialty", I::Code, "specialty_set", "specialty"},
        {"户口所在地", "Hukou", I::Text},
        {"身份证号码", "CodeID", I::Text},
        {"联系电话", "Phone1", I::Text},
        {"手机号码", "Mobile", I::Text},
        {"电子邮件", "Email", I::Text},
        {"兴趣爱好", "Interest", I::Text},
        {"家庭住址", "Address", I::Text},
        {"档 案 号", "dah", I::Text},
        {"登 记 人", "reguser", I::Operator},
        {"部    门", "Department", I::Department},
        {"职　　称", "Technical", I::Code, "technical_set", "technical"},
        {"职　　务", "Business", I::Code, "business_set", "business"},
        {"工　　种", "WorkType", I::Code, "worktype_set", "worktype"},
        {"户口是否挂靠", "Hkgk", I::YesNo},
        {"转正定级情况", "Zzdjqk", I::Text},
        {"计划生育情况", "Jhsyqk", I::Text},
        {"年度考核情况", "Ndkhqk", I::Text},
        {"工资银行帐号", "Gongzi", I::Text},
        {"住房公积金帐号", "Zhufang", I::Text},
        {"养老保险帐号", "Yanglao", I::Text},
        {"医疗保险帐号", "Yiliao", I::Text},
        {"个人简历", "grjl", I::Text},
        {"家庭成员", "jtcy", I::Text},
        {"学历教育", "xljy", I::Text},
        {"奖惩考核", "jckh", I::Text},
        {"工作经历", "gzjl", I::Text},
        {"出生日期", "BirthDate", I::DateRange},
        {"毕业时间", "Bysj", I::DateRange},
        {"参加工作时间", "JobDate", I::DateRange},
        {"入本单位时间", "EmployDate", I::DateRange},
        {"职称聘任时间", "TechnicalDate", I::DateRange},
        {"职务任职时间", "BusinessDate", I::DateRange},
        {"户口挂靠时间", "Hkgksj", I::DateRange},
        {"户口迁出时间", "Hkqcsj", I::DateRange},
        {"登记日期", "regdate", I::DateRange},
    };
    return criteria;
}

PersonnelFilter searchCondition(const QString &column, bool isDate, SearchMode mode, const SearchValue &value)
{
    // Column names come from the fixed criterion tables above, never from input.
    if (isDate)
        return {QStringLiteral("(%1 between ? and ?)").arg(column),
                {values::dateText(value.from), values::dateText(value.to)}};
    const QString text = value.text.trimmed();
    if (mode == SearchMode::Fuzzy)
        return {QStringLiteral("%1 like ?").arg(column), {QLatin1Char('%') + text + QLatin1Char('%')}};
    return {QStringLiteral("%1=?").arg(column), {text}};
}

PersonnelFilter advancedSearchFilter(const QList<TickedCriterion> &ticked, SearchMode mode)
{
    PersonnelFilter filter;
    QStringList parts;
    for (const TickedCriterion &t : ticked) {
        const PersonnelFilter one = searchCondition(t.column, t.isDate, mode, t.value);
        parts << one.condition;
        filter.params += one.params;
    }
    filter.condition = parts.join(QStringLiteral(" and "));
    return filter;
}

} // namespace qh
