/*
 * Keeps one constant table that describes the fields of a personnel record and answers look-ups
 * and derived texts from it. A column name goes through findPersonnelItem, which scans the table;
 * personnelItem puts a throw on top of that scan for callers that take the item for granted. The
 * text functions take an item already found and choose between its special spelling and a general
 * one, and gridColumnOf builds on gridCaptionOf. The table is built on first use and never changes
 * afterwards, so calls may come in any order and the pointers and references handed out stay good
 * until the program's statics are destroyed.
 */
#include "PersonnelItems.h"

#include <stdexcept>

namespace qh {

using K = PersonFieldKind;
using C = ColumnKind;

// Designated initializers must follow the order in which PersonnelItem declares its fields, and a
// field left out takes its default there: NativePlace names no width and gets 80. The entry kind,
// gridKind and dated are set separately and none implies another: PolityDate is dated, yet keeps a
// plain text box and a text column in the grid. An item of kind Code needs both codeTable and
// codeColumn, and the latter may differ from the item's own column, as hyzk does for Marriage.
// Column names must stay plain ASCII, because they are read as Latin-1, while the captions are
// read as UTF-8.
const QVector<PersonnelItem> &personnelItems()
{
    // clang-format off
    static const QVector<PersonnelItem> items = {
        {.column = "BID", .caption = "编号", .label = "编    号", .captionKey = nullptr, .entry = K::Number, .width = 70},
        {.column = "Name", .caption = "姓名", .label = "姓    名", .captionKey = nullptr, .width = 70, .searchLabel = "姓　　名"},
        {.column = "Cym", .caption = "曾用名", .label = "曾 用 名", .captionKey = "Cym", .width = 70},
        {.column = "Sex", .caption = "性别", .label = "性    别", .captionKey = nullptr, .entry = K::Sex, .width = 45,
         .searchLabel = "性　　别"},
        {.column = "Nation", .caption = "民族", .label = "民    族", .captionKey = "Nation", .entry = K::Code,
         .codeTable = "nation_set", .codeColumn = "nation", .width = 60, .searchLabel = "民　　族"},
        {.column = "BirthDate", .caption = "出生日期", .label = "出生日期", .captionKey = "BirthDate", .entry = K::Date,
         .width = 90, .gridKind = C::Date, .dated = true},
        {.column = "NativePlace", .caption = "籍贯", .label = "籍    贯", .captionKey = "NativePlace", .searchLabel = "籍　　贯"},
        {.column = "Polity", .caption = "政治面貌", .label = "政治面貌", .captionKey = "Polity", .entry = K::Code,
         .codeTable = "polity_set", .codeColumn = "polity"},
        {.column = "PolityDate", .caption = "入党团时间", .label = "入党团时间", .captionKey = "PolityDate", .width = 90,
         .dated = true},
        {.column = "Marriage", .caption = "婚姻状况", .label = "婚姻状况", .captionKey = "Marriage", .entry = K::Code,
         .codeTable = "marriage_set", .codeColumn = "hyzk", .width = 70},
        {.column = "Address", .caption = "家庭住址", .label = "家庭住址", .captionKey = "Address", .width = 160, .gridLeft = true,
         .importHeader = "家族住址"},
        {.column = "Hukou", .caption = "户口所在地", .label = "户口所在地", .captionKey = "Hukou", .width = 120},
        {.column = "Literacy", .caption = "文化程度", .label = "文化程度", .captionKey = "Literacy", .entry = K::Code,
         .codeTable = "literacy_set", .codeColumn = "literacy"},
        {.column = "Specialty", .caption = "所学专业", .label = "所学专业", .captionKey = "Specialty", .entry = K::Code,
         .codeTable = "specialty_set", .codeColumn = "specialty", .width = 110},
        {.column = "School", .caption = "毕业学校", .label = "毕业学校", .captionKey = "School", .width = 120},
        {.column = "Bysj", .caption = "毕业时间", .label = "毕业时间", .captionKey = "Bysj", .width = 90, .dated = true},
        {.column = "CodeID", .caption = "身份证号码", .label = "身份证号码", .captionKey = "CodeID", .width = 150},
        {.column = "Phone1", .caption = "联系电话", .label = "联系电话", .captionKey = "Phone1", .width = 100},
        {.column = "Mobile", .caption = "手机号码", .label = "手机号码", .captionKey = "Mobile", .width = 100},
        {.column = "Email", .caption = "电子邮件", .label = "电子邮件", .captionKey = "Email", .width = 130},
        {.column = "Interest", .caption = "兴趣爱好", .label = "兴趣爱好", .captionKey = "Interest", .width = 90},
        {.column = "JobDate", .caption = "参加工作时间", .label = "参加工作时间", .captionKey = "JobDate", .entry = K::Date,
         .width = 90, .gridKind = C::Date, .dated = true},
        {.column = "gl", .caption = "工龄", .label = "工    龄", .captionKey = "gl", .entry = K::Seniority, .width = 45,
         .gridKind = C::Number},
        {.column = "EmployDate", .caption = "入本单位时间", .label = "入本单位时间", .captionKey = "EmployDate", .entry = K::Date,
         .width = 90, .gridKind = C::Date, .dated = true},
        {.column = "bdwgl", .caption = "本单位工龄", .label = "本单位工龄", .captionKey = "bdwgl", .entry = K::Seniority,
         .width = 70, .gridKind = C::Number},
        {.column = "Hkgk", .caption = "户口是否挂靠", .label = "户口是否挂靠", .captionKey = "Hkgk", .entry = K::YesNo},
        {.column = "hkgksj", .caption = "户口挂靠时间", .label = "户口挂靠时间", .captionKey = "Hkgksj", .width = 90, .dated = true},
        {.column = "hkqcsj", .caption = "户口迁出时间", .label = "户口迁出时间", .captionKey = "Hkqcsj", .width = 90, .dated = true},
        {.column = "WorkType", .caption = "工种", .label = "工    种", .captionKey = "WorkType", .entry = K::Code,
         .codeTable = "worktype_set", .codeColumn = "worktype", .searchLabel = "工　　种"},
        {.column = "Department", .caption = "部门", .label = "部    门", .captionKey = "Department", .entry = K::Department,
         .width = 150, .gridLeft = true},
        {.column = "Technical", .caption = "职称", .label = "职    称", .captionKey = "Technical", .entry = K::Code,
         .codeTable = "technical_set", .codeColumn = "technical", .width = 90, .searchLabel = "职　　称"},
        {.column = "TechnicalDate", .caption = "职称聘任时间", .label = "职称聘任时间", .captionKey = "TechnicalDate", .width = 90,
         .dated = true},
        {.column = "Business", .caption = "职务", .label = "职    务", .captionKey = "Business", .entry = K::Code,
         .codeTable = "business_set", .codeColumn = "business", .searchLabel = "职　　务"},
        {.column = "BusinessDate", .caption = "职务任职时间", .label = "职务任职时间", .captionKey = "BusinessDate", .width = 90,
         .dated = true},
        {.column = "zzdjqk", .caption = "转正定级情况", .label = "转正定级情况", .captionKey = "Zzdjqk", .width = 100},
        {.column = "jhsyqk", .caption = "计划生育情况", .label = "计划生育情况", .captionKey = "Jhsyqk", .width = 100},
        {.column = "ndkhqk", .caption = "年度考核情况", .label = "年度考核情况", .captionKey = "Ndkhqk", .width = 100},
        {.column = "Gongzi", .caption = "工资银行帐号", .label = "工资银行帐号", .captionKey = "Gongzi", .width = 130,
         .gridCaption = "工资银行账号"},
        {.column = "Yiliao", .caption = "医疗保险帐号", .label = "医疗保险帐号", .captionKey = "Yiliao", .width = 130,
         .gridCaption = "医疗保险账号"},
        {.column = "Yanglao", .caption = "养老保险帐号", .label = "养老保险帐号", .captionKey = "Yanglao", .width = 130,
         .gridCaption = "养老保险账号"},
        {.column = "Zhufang", .caption = "住房公积金帐号", .label = "住房公积金帐号", .captionKey = "Zhufang", .width = 130,
         .gridCaption = "住房公积金账号"},
        {.column = "grjl", .caption = "个人简历", .label = "个人简历", .captionKey = "grjl", .entry = K::Memo, .width = 220,
         .gridKind = C::Memo, .gridLeft = true},
        {.column = "jtcy", .caption = "家庭成员", .label = "家庭成员", .captionKey = "jtcy", .entry = K::Memo, .width = 220,
         .gridKind = C::Memo, .gridLeft = true},
        {.column = "xljy", .caption = "学历教育", .label = "学历教育", .captionKey = "xljy", .entry = K::Memo, .width = 220,
         .gridKind = C::Memo, .gridLeft = true},
        {.column = "jckh", .caption = "奖惩考核", .label = "奖惩考核", .captionKey = "jckh", .entry = K::Memo, .width = 220,
         .gridKind = C::Memo, .gridLeft = true},
        {.column = "gzjl", .caption = "工作经历", .label = "工作经历", .captionKey = "gzjl", .entry = K::Memo, .width = 220,
         .gridKind = C::Memo, .gridLeft = true},
        {.column = "dah", .caption = "档案号", .label = "档 案 号", .captionKey = "Dah"},
        // Not columns of the grid.
        {.column = "regdate", .caption = "登记日期", .label = "登记日期", .captionKey = "regdate", .entry = K::Date, .width = 0,
         .dated = true},
        {.column = "reguser", .caption = "登记人", .label = "登 记 人", .captionKey = "reguser", .entry = K::Operator, .width = 0},
    };
    // clang-format on
    return items;
}

// Returns a pointer into the static table, which the caller must not delete; null is an ordinary
// answer here, so it has to be tested before use.
const PersonnelItem *findPersonnelItem(const QString &column)
{
    for (const PersonnelItem &item : personnelItems()) {
        // The whole name must match, so "business" finds Business and not BusinessDate. The first
        // match wins, which means a new item must not differ from an existing one by case alone.
        if (column.compare(QLatin1String(item.column), Qt::CaseInsensitive) == 0)
            return &item;
    }
    // An empty or null name ends up here too, as no item has an empty column.
    return nullptr;
}

// For names written in the code, where a miss is a programming mistake and not a matter of input;
// names from outside belong in findPersonnelItem. The argument must point to a string, since a
// miss appends it to the exception's message.
const PersonnelItem &personnelItem(const char *column)
{
    if (const PersonnelItem *item = findPersonnelItem(QLatin1String(column)))
        return *item;
    throw std::out_of_range(std::string("not a personnel item: ") + column);
}

// Gongzi, for example, is titled 工资银行账号 in the grid while its plain caption keeps 帐号.
QString gridCaptionOf(const PersonnelItem &item)
{
    // The test is for a null pointer, not for empty text: an item given "" would get an empty
    // title instead of its caption.
    return QString::fromUtf8(item.gridCaption ? item.gridCaption : item.caption);
}

// Falls back to the spaced label and not to the caption as the other two texts do: Cym gives "曾 用
// 名". Name has a search label of its own, spaced with full-width blanks where the entry label has
// ordinary ones.
QString searchLabelOf(const PersonnelItem &item)
{
    return QString::fromUtf8(item.searchLabel ? item.searchLabel : item.label);
}

// The sheet's header can differ from what the windows show: Address gives 家族住址 here but 家庭住址 in
// the grid. The account items have only a gridCaption, so their import header remains the plain
// caption with 帐号.
QString importHeaderOf(const PersonnelItem &item)
{
    return QString::fromUtf8(item.importHeader ? item.importHeader : item.caption);
}

// Does not look at whether the item belongs in the grid: regdate and reguser come back with width
// 0, so a caller listing grid columns has to leave those out itself.
GridColumn gridColumnOf(const PersonnelItem &item)
{
    // The texts are copied into QStrings, so the result does not depend on the item. Address
    // becomes a text column 160 wide drawn from the left; Cym, without gridLeft, is 70 wide and
    // centred.
    return GridColumn{QString::fromLatin1(item.column), gridCaptionOf(item), item.width, item.gridKind,
                      item.gridLeft ? Qt::AlignLeft : Qt::AlignCenter, true};
}

} // namespace qh
