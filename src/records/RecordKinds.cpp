#include "RecordKinds.h"

#include "data/Database.h"
#include "data/ItemCaptions.h"

namespace qh {

namespace {
constexpr const char *kDept = "Department";
constexpr const char *kEmploy = "EmployDate";
} // namespace

namespace {

constexpr ColumnKind kDateColumn = ColumnKind::Date;

RecordKind contracts()
{
    RecordKind k{"ldht", "hetong", "hetong", "劳动合同管理", "ldht.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn},
                  {"StartDate", "签订劳动合同时间", nullptr, 115, kDateColumn},
                  {"EndDate", "劳动合同终止时间", nullptr, 115, kDateColumn},
                  {"Start1", "第一次续签时间", nullptr, 105, kDateColumn},
                  {"End1", "第一次续签终止时间", nullptr, 125, kDateColumn},
                  {"Start2", "第二次续签时间", nullptr, 105, kDateColumn},
                  {"End2", "第二次续签终止时间", nullptr, 125, kDateColumn},
                  {"Start3", "第三次续签时间", nullptr, 105, kDateColumn},
                  {"End3", "第三次续签终止时间", nullptr, 125, kDateColumn},
                  {"Start4", "第四次续签时间", nullptr, 105, kDateColumn},
                  {"End4", "第四次续签终止时间", nullptr, 125, kDateColumn},
                  {"Start5", "第五次续签时间", nullptr, 105, kDateColumn},
                  {"End5", "第五次续签终止时间", nullptr, 125, kDateColumn},
                  {"Cizhi", "辞职说明", nullptr, 150}}};
    k.recordWord = "劳动合同";
    k.exportQuestion = "确实要导出劳动合同信息到EXCEL文件吗？";
    k.entryCaptionAdd = "劳动合同信息录入";
    k.entryCaptionEdit = "劳动合同信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"}, {"EmployDate", "入本单位时间", "InDateEdt", kEmploy}};
    k.fields = {{"StartDate", "签订劳动合同时间", "StartDateEdt", EntryKind::DateText, "请填写签订劳动合同时间！"},
                {"EndDate", "劳动合同终止时间", "EndDateEdt", EntryKind::DateText, "请填写劳动合同终止时间！"}};
    k.fields += {{"Start1", "第一次续签时间", "Start1Edt", EntryKind::DateText},
                 {"End1", "第一次续签终止时间", "End1Edt", EntryKind::DateText},
                 {"Start2", "第二次续签时间", "Start2Edt", EntryKind::DateText},
                 {"End2", "第二次续签终止时间", "End2Edt", EntryKind::DateText},
                 {"Start3", "第三次续签时间", "Start3Edt", EntryKind::DateText},
                 {"End3", "第三次续签终止时间", "End3Edt", EntryKind::DateText},
                 {"Start4", "第四次续签时间", "Start4Edt", EntryKind::DateText},
                 {"End4", "第四次续签终止时间", "End4Edt", EntryKind::DateText},
                 {"Start5", "第五次续签时间", "Start5Edt", EntryKind::DateText},
                 {"End5", "第五次续签终止时间", "End5Edt", EntryKind::DateText}};
    k.fields += RecordField{"Cizhi", "辞职说明", "CizhiEdt"};
    k.addedMessage = "劳动合同资料录入成功！";
    k.changedMessage = "该人员的劳动合同信息修改成功！";
    k.pickerCaller = 0;
    k.searchGroup = "劳动合同信息查询";
    k.criteria = {{"编号", "ldht.BID"}, {"姓名", "baseinfo.Name"},
                  {"入本单位时间", "baseinfo.EmployDate", CriterionKind::Date},
                  {"签订劳动合同时间", "ldht.StartDate", CriterionKind::Date},
                  {"劳动合同终止时间", "ldht.EndDate", CriterionKind::Date}};
    k.criteria += {{"第一次续签时间", "ldht.Start1", CriterionKind::Date},
                   {"第一次续签终止时间", "ldht.End1", CriterionKind::Date},
                   {"第二次续签时间", "ldht.Start2", CriterionKind::Date},
                   {"第二次续签终止时间", "ldht.End2", CriterionKind::Date},
                   {"第三次续签时间", "ldht.Start3", CriterionKind::Date},
                   {"第三次续签终止时间", "ldht.End3", CriterionKind::Date},
                   {"第四次续签时间", "ldht.Start4", CriterionKind::Date},
                   {"第四次续签终止时间", "ldht.End4", CriterionKind::Date},
                   {"第五次续签时间", "ldht.Start5", CriterionKind::Date},
                   {"第五次续签终止时间", "ldht.End5", CriterionKind::Date}};
    k.criteria += RecordCriterion{"辞职说明", "ldht.Cizhi"};
    k.reportMemos = {{"Meo_Indate", kEmploy}};
    k.expiryButton = "到期提醒";
    k.expiryHint = "合同到期提醒";
    k.expiryDaysSetting = "alerhetong";
    k.expiryItems = {{"劳动合同到期提醒", "EndDate", "没有即将到期的人员劳动合同！"},
                     {"第一次续签到期提醒", "End1", "没有即将到期的第一次续签合同！"},
                     {"第二次续签到期提醒", "End2", "没有即将到期的第二次续签合同！"},
                     {"第三次续签到期提醒", "End3", "没有即将到期的第三次续签合同！"},
                     {"第四次续签到期提醒", "End4", "没有即将到期的第四次续签合同！"},
                     {"第五次续签到期提醒", "End5", "没有即将到期的第五次续签合同！"}};
    return k;
}

RecordKind training()
{
    RecordKind k{"peixun", "peixun", "pexun", "日常培训信息管理", "peixun.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn}, {"Px_Name", "培训名称", nullptr, 150},
                  {"Px_StartDate", "起始时间", nullptr, 90, kDateColumn},
                  {"Px_EndDate", "结束时间", nullptr, 90, kDateColumn}, {"Px_Score", "培训成绩", nullptr, 80},
                  {"Px_Money", "培训费用", nullptr, 80, ColumnKind::Money, true}, {"Px_Memo", "备注", nullptr, 150}}};
    k.recordWord = "日常培训";
    k.exportQuestion = "确实要导出日常培训信息到EXCEL文件吗？";
    k.entryCaptionAdd = "日常培训信息录入";
    k.entryCaptionEdit = "日常培训信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"},
                        {"Department", "部    门", "DeptEdt", kDept},
                        {"EmployDate", "入本单位时间", "RbdwsjEdit", kEmploy}};
    k.fields = {{"Px_Name", "培训名称", "Px_NameEdt", EntryKind::Text, "请填写培训名称！"},
                {"Px_StartDate", "起始时间", "Px_StartDate", EntryKind::DatePicker, nullptr, -30},
                {"Px_EndDate", "结束时间", "Px_EndDate", EntryKind::DatePicker},
                {"Px_Score", "培训成绩", "Px_ScoreEdt"},
                {"Px_Money", "培训费用", "Px_MoneyEdt", EntryKind::Money},
                {"Px_Memo", "备    注", "Px_MemoEdt"}};
    k.addedMessage = "日常培训资料录入成功！";
    k.changedMessage = "该人员的日常培训信息修改成功！";
    k.editLeavesEmpty = {QStringLiteral("EmployDate")};
    k.keptAfterAdd = {QStringLiteral("Px_StartDate"), QStringLiteral("Px_EndDate")};
    k.pickerCaller = 1;
    k.searchCaption = "系统查询";
    k.searchGroup = "日常培训信息查询";
    k.criteria = {{"编号", "peixun.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"部门", "baseinfo.Department"},
                  {"培训名称", "peixun.Px_Name"},
                  {"起始时间", "peixun.Px_StartDate", CriterionKind::Date},
                  {"结束时间", "peixun.Px_EndDate", CriterionKind::Date},
                  {"培训成绩", "peixun.Px_Score"},
                  {"培训费用", "peixun.Px_Money", CriterionKind::Money},
                  {"备注", "peixun.Px_Memo"}};
    k.reportMemos = {{"Meo_Dept1", kDept}, {"Meo_rbdwsj", kEmploy}};
    return k;
}

RecordKind posts()
{
    RecordKind k{"gangwei", "gangwei", "gangwei", "岗位情况管理", "gangwei.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn}, {"G_XinZhi", "岗位性质", nullptr, 120},
                  {"G_Date", "从事本岗位时间", nullptr, 105}, {"G_Shuming", "岗位说明", nullptr, 150},
                  {"G_Memo", "备注", nullptr, 150}}};
    k.recordWord = "岗位情况";
    k.exportQuestion = "确实要导出岗位情况资料到EXCEL文件吗？";
    k.entryCaptionAdd = "岗位情况信息录入";
    k.entryCaptionEdit = "岗位情况信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"}, {"EmployDate", "入本单位时间", "InDateEdt", kEmploy}};
    k.fields = {{"G_XinZhi", "岗位性质", "GangXinZhiEdt", EntryKind::Text, "请填写岗位性质！"},
                {"G_Date", "从事本岗位时间", "GangDateEdt"},
                {"G_Shuming", "岗位说明", "GangShumingEdt"},
                {"G_Memo", "备    注", "GangMemoEdt"}};
    k.mismatchMessage = "该编号与姓名不匹配，请检查！";
    k.addedMessage = "岗位资料录入成功！";
    k.changedMessage = "该人员的岗位资料修改成功！";
    k.pickerCaller = 3;
    k.searchCaption = "系统查询";
    k.searchGroup = "岗位信息查询";
    k.criteria = {{"编号", "gangwei.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"入本单位时间", "baseinfo.EmployDate", CriterionKind::Date},
                  {"岗位性质", "gangwei.G_XinZhi"},
                  {"从事本岗位时间", "gangwei.G_Date"},
                  {"岗位说明", "gangwei.G_Shuming"},
                  {"备注", "gangwei.G_Memo"}};
    k.reportMemos = {{"Meo_Indate", kEmploy}};
    return k;
}

} // namespace

const QVector<RecordKind> &recordKinds()
{
    static const QVector<RecordKind> kinds = {
        contracts(),
        training(),
        RecordKind{"zhengjian", "zhengjian", "zhengjian", "证件信息管理", "zhengjian.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Z_Name", "证件名称", nullptr, 120},
          {"Z_ID", "证件编号", nullptr, 120}, {"Z_Limit", "有效期", nullptr, 90}, {"Z_Fa", "发放部门", nullptr, 120},
          {"Z_Fu1", "第一次复审时间", nullptr, 105}, {"Z_Fu2", "第二次复审时间", nullptr, 105},
          {"Z_Fu3", "第三次复审时间", nullptr, 105}, {"Z_Fu4", "第四次复审时间", nullptr, 105},
          {"Z_GL", "复审说明", nullptr, 150}}},
        posts(),
        RecordKind{"gongzi", "gongzi", "gongzi", "工资收入管理", "gongzi.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
          {"EmployDate", "入本单位时间", kEmploy, 95}, {"Gz1", "1月份工资", nullptr, 80},
          {"Gz2", "2月份工资", nullptr, 80}, {"Gz3", "3月份工资", nullptr, 80}, {"Gz4", "4月份工资", nullptr, 80},
          {"Gz5", "5月份工资", nullptr, 80}, {"Gz6", "6月份工资", nullptr, 80}, {"Gz7", "7份工资", nullptr, 80},
          {"Gz8", "8月份工资", nullptr, 80}, {"Gz9", "9月份工资", nullptr, 80}, {"Gz10", "10月份工资", nullptr, 85},
          {"Gz11", "11月份工资", nullptr, 85}, {"Gz12", "12月份工资", nullptr, 85}}},
        RecordKind{"gongshang", "gongshang", "gongshang", "工伤情况管理", "gongshang.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
          {"EmployDate", "入本单位时间", kEmploy, 95}, {"Shang_Date", "受伤时间", nullptr, 90},
          {"Shang_Degree", "受伤程度", nullptr, 100}, {"Xiuyang_Date", "休养时间", nullptr, 90},
          {"Hui_Degree", "恢复程度", nullptr, 100}, {"SG_Date", "上岗时间", nullptr, 90}}},
        RecordKind{"qingjia", "qingjia", "qingjia", "请销假管理", "qingjia.rmf",
         {{"Zt", "是否销假", nullptr, 70}, {"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
          {"Department", "部门", kDept, 120}, {"Qjrq", "请假日期", nullptr, 90}, {"Qjts", "请假天数", nullptr, 70},
          {"Yuanyin", "请假原因", nullptr, 150}, {"Pizhunren", "批准领导", nullptr, 80},
          {"Xjrq", "销假日期", nullptr, 90}}},
        RecordKind{"dfgl", "dangfei", "dangfei", "党费管理", "dangfei.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
          {"EmployDate", "入本单位时间", kEmploy, 95}, {"JF_StartDate", "缴费起始时间", nullptr, 95},
          {"JF_EndDate", "缴费截止时间", nullptr, 95}, {"JF_Money", "缴费金额", nullptr, 80},
          {"Pre_Jfsj", "上次缴费时间", nullptr, 95}, {"Ljjfcs", "累计缴费次数", nullptr, 90},
          {"Bz", "备注", nullptr, 150}}},
    };
    return kinds;
}

const RecordKind *findRecordKindByCommand(const QString &commandId)
{
    for (const RecordKind &kind : recordKinds()) {
        if (commandId == QLatin1String(kind.commandId))
            return &kind;
    }
    return nullptr;
}

const RecordKind *findRecordKind(const QString &table)
{
    for (const RecordKind &kind : recordKinds()) {
        if (table.compare(QLatin1String(kind.table), Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

QString recordListSql(const RecordKind &kind, const QString &condition)
{
    const QString table = QLatin1String(kind.table);
    // One holder per number: the current employee when there is one, else the earliest former one.
    QString sql = QStringLiteral("select %1.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from %1 "
                                 "inner join baseinfo on baseinfo.id = (select h.id from baseinfo h where h.BID=%1.BID "
                                 "order by h.sflz, h.id limit 1)")
                      .arg(table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    return sql;
}

QStringList recordColumnTitles(Database &db, const RecordKind &kind)
{
    const auto captions = readItemCaptions(db);
    QStringList titles;
    for (const RecordColumn &column : kind.columns) {
        QString title = QString::fromUtf8(column.title);
        if (column.captionKey && captions.contains(QLatin1String(column.captionKey)))
            title = captions.value(QLatin1String(column.captionKey)).caption;
        titles << title;
    }
    return titles;
}

} // namespace qh
