/*
 * Describes the side records kept on employees as data: eight kinds, each filled in by its own
 * function with table, list columns, entry fields, messages, search criteria, printout and, for
 * some, reminders. recordKinds() gathers them on the first call, and the lookup, statement and
 * title functions at the end work on a kind without knowing which one it is. A column is named
 * again in the different parts of its kind, so a rename has to reach all of them. The employee's
 * name, hire date and department are not stored with these records; the select statement joins
 * them from baseinfo.
 */
#include "RecordKinds.h"

#include "data/Database.h"
#include "data/ItemCaptions.h"

namespace qh {

namespace {
// Keys of stored captions: a list column that carries one shows the caption recordColumnTitles
// finds under that key, and its built-in title when there is none.
constexpr const char *kDept = "Department";
constexpr const char *kEmploy = "EmployDate";
} // namespace

namespace {

constexpr ColumnKind kDateColumn = ColumnKind::Date;

// One row holds a whole contract: the first term in StartDate and EndDate, then five renewals in
// the pairs Start1 and End1 to Start5 and End5. A further renewal level would need its two columns
// in the list, the fields and the criteria, and a reminder of its own.
RecordKind contracts()
{
    // Name and EmployDate come from the joined baseinfo row, so the list shows them as they are
    // now, not as they were when the contract was entered.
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
    k.separatorAfterAdd = true;
    k.nothingToEdit = "没有要修改的劳动合同资料！";
    k.nothingToDelete = "没有要删除的劳动合同资料！";
    k.deleteQuestion = "确实要删除〖%1〗的本条劳动合同记录吗？";
    k.exportQuestion = "确实要导出劳动合同信息到EXCEL文件吗？";
    k.entryCaptionAdd = "劳动合同信息录入";
    k.entryCaptionEdit = "劳动合同信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"}, {"EmployDate", "入本单位时间", "InDateEdt", kEmploy}};
    // The message at the end is what makes a field required: the import refuses an empty value
    // with that text. The renewal dates below have none, so a contract never renewed may leave all
    // ten empty. The order counts too, since recordImportHeaders lays out the template's columns
    // in it.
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
    k.pickerCaller = PickerCaller::Contract;
    k.searchGroup = "劳动合同信息查询";
    // The names are qualified because the list statement joins ldht with baseinfo, and both have a
    // BID.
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
    // Each end date has its own reminder because the earlier dates stay in the row beside the
    // later ones: with EndDate past and End1 still ahead, the first renewal's item is the one that
    // matters.
    k.expiryItems = {{"劳动合同到期提醒", "EndDate", "没有即将到期的人员劳动合同！"},
                     {"第一次续签到期提醒", "End1", "没有即将到期的第一次续签合同！"},
                     {"第二次续签到期提醒", "End2", "没有即将到期的第二次续签合同！"},
                     {"第三次续签到期提醒", "End3", "没有即将到期的第三次续签合同！"},
                     {"第四次续签到期提醒", "End4", "没有即将到期的第四次续签合同！"},
                     {"第五次续签到期提醒", "End5", "没有即将到期的第五次续签合同！"}};
    return k;
}

// Px_Score is given no kind in the list, the form or the search, just like the remark, so it is
// treated as the remark is. Px_Money is marked as Money in all three.
RecordKind training()
{
    RecordKind k{"peixun", "peixun", "pexun", "日常培训信息管理", "peixun.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn}, {"Px_Name", "培训名称", nullptr, 150},
                  {"Px_StartDate", "起始时间", nullptr, 90, kDateColumn},
                  {"Px_EndDate", "结束时间", nullptr, 90, kDateColumn}, {"Px_Score", "培训成绩", nullptr, 80},
                  {"Px_Money", "培训费用", nullptr, 80, ColumnKind::Money, true}, {"Px_Memo", "备注", nullptr, 150}}};
    k.nothingToEdit = "没有要修改的日常培训资料！";
    k.nothingToDelete = "没有要删除的日常培训资料！";
    k.deleteQuestion = "确实要删除〖%1〗的本条日常培训记录吗？";
    k.exportQuestion = "确实要导出日常培训信息到EXCEL文件吗？";
    k.entryCaptionAdd = "日常培训信息录入";
    k.entryCaptionEdit = "日常培训信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"},
                        {"Department", "部    门", "DeptEdt", kDept},
                        {"EmployDate", "入本单位时间", "RbdwsjEdit", kEmploy}};
    // The spaces inside "备    注" belong to the form's caption; recordImportHeaders takes them out,
    // so a sheet's header is "备注", the same as the list's title.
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
    k.pickerCaller = PickerCaller::Training;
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
    // Memo names differ between the kinds, even in case: Meo_rbdwsj here, Meo_Rbdwsj in leave()
    // and Meo_Indate elsewhere, all for the hire date.
    k.reportMemos = {{"Meo_Dept1", kDept}, {"Meo_rbdwsj", kEmploy}};
    return k;
}

// G_Date is not handled as a date in spite of its name: the list, the form and the search give it
// no kind, the same as the post's description. Of this kind's columns only the joined EmployDate
// is marked as a date.
RecordKind posts()
{
    RecordKind k{"gangwei", "gangwei", "gangwei", "岗位情况管理", "gangwei.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn}, {"G_XinZhi", "岗位性质", nullptr, 120},
                  {"G_Date", "从事本岗位时间", nullptr, 105}, {"G_Shuming", "岗位说明", nullptr, 150},
                  {"G_Memo", "备注", nullptr, 150}}};
    k.nothingToEdit = "没有要修改的岗位情况资料！";
    k.nothingToDelete = "没有要删除的岗位情况资料！";
    k.deleteQuestion = "确实要删除〖%1〗的本条岗位情况记录吗？";
    k.exportQuestion = "确实要导出岗位情况资料到EXCEL文件吗？";
    k.entryCaptionAdd = "岗位情况信息录入";
    k.entryCaptionEdit = "岗位情况信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"}, {"EmployDate", "入本单位时间", "InDateEdt", kEmploy}};
    k.fields = {{"G_XinZhi", "岗位性质", "GangXinZhiEdt", EntryKind::Text, "请填写岗位性质！"},
                {"G_Date", "从事本岗位时间", "GangDateEdt"},
                {"G_Shuming", "岗位说明", "GangShumingEdt"},
                {"G_Memo", "备    注", "GangMemoEdt"}};
    // The import shows this text too, after the row number, when the sheet's name is not that of
    // the employee. Apart from partyDues(), the other kinds keep the text RecordKind starts with.
    k.mismatchMessage = "该编号与姓名不匹配，请检查！";
    k.addedMessage = "岗位资料录入成功！";
    k.changedMessage = "该人员的岗位资料修改成功！";
    k.pickerCaller = PickerCaller::Post;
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


// The validity period Z_Limit has no date kind anywhere, so nothing can be reckoned from it as a
// date. The reminders run on the four review dates instead, each with its own item, and those are
// dates in the list, the form and the search alike.
RecordKind certificates()
{
    RecordKind k{"zhengjian", "zhengjian", "zhengjian", "证件信息管理", "zhengjian.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Z_Name", "证件名称", nullptr, 120},
                  {"Z_ID", "证件编号", nullptr, 120}, {"Z_Limit", "有效期", nullptr, 90}, {"Z_Fa", "发放部门", nullptr, 120},
                  {"Z_Fu1", "第一次复审时间", nullptr, 105, kDateColumn},
                  {"Z_Fu2", "第二次复审时间", nullptr, 105, kDateColumn},
                  {"Z_Fu3", "第三次复审时间", nullptr, 105, kDateColumn},
                  {"Z_Fu4", "第四次复审时间", nullptr, 105, kDateColumn}, {"Z_GL", "复审说明", nullptr, 150}}};
    k.nothingToEdit = "没有要修改的证件资料！";
    k.nothingToDelete = "没有要删除的证件资料！";
    k.deleteQuestion = "确实要删除〖%1〗的本条证件记录吗？";
    k.exportQuestion = "确实要导出证件信息资料到EXCEL文件吗？";
    k.entryCaptionAdd = "证件信息录入";
    k.entryCaptionEdit = "证件信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"}};
    // Only the certificate's name is required; the review dates are optional, so a certificate can
    // be entered before its first review.
    k.fields = {{"Z_Name", "证件名称", "ZJNameEdt", EntryKind::Text, "请填写证件名称！"},
                {"Z_ID", "证件编号", "ZJIDEdt"},
                {"Z_Limit", "有 效 期", "ZJYouXiaoDateEdt"},
                {"Z_Fa", "发放部门", "ZJFaFangEdt"},
                {"Z_Fu1", "第一次复审时间", "ZJFuSheng1DT", EntryKind::OptionalDate},
                {"Z_Fu2", "第二次复审时间", "ZJFuSheng2DT", EntryKind::OptionalDate},
                {"Z_Fu3", "第三次复审时间", "ZJFuSheng3DT", EntryKind::OptionalDate},
                {"Z_Fu4", "第四次复审时间", "ZJFuSheng4DT", EntryKind::OptionalDate},
                {"Z_GL", "复审说明", "ZJMemoEdt"}};
    k.addedMessage = "证件信息资料录入成功！";
    k.changedMessage = "该人员的证件信息修改成功！";
    k.pickerCaller = PickerCaller::Certificate;
    k.searchCaption = "系统查询";
    k.searchGroup = "证件信息查询";
    k.criteria = {{"编号", "zhengjian.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"证件名称", "zhengjian.Z_Name"},
                  {"证件编号", "zhengjian.Z_ID"},
                  {"有效期", "zhengjian.Z_Limit"},
                  {"发放部门", "zhengjian.Z_Fa"},
                  {"第一次复审时间", "zhengjian.Z_Fu1", CriterionKind::Date},
                  {"第二次复审时间", "zhengjian.Z_Fu2", CriterionKind::Date},
                  {"第三次复审时间", "zhengjian.Z_Fu3", CriterionKind::Date},
                  {"第四次复审时间", "zhengjian.Z_Fu4", CriterionKind::Date},
                  {"复审说明", "zhengjian.Z_GL"}};
    k.expiryButton = "复审提醒";
    k.expiryHint = "证件复审到期提醒";
    k.expiryDaysSetting = "alerzhen";
    k.expiryItems = {{"第一次复审到期提醒", "Z_Fu1", "没有即将到期的要第一次复审证件！"},
                     {"第二次复审到期提醒", "Z_Fu2", "没有即将到期的要第二次复审证件！"},
                     {"第三次复审到期提醒", "Z_Fu3", "没有即将到期的要第三次复审证件！"},
                     {"第四次复审到期提醒", "Z_Fu4", "没有即将到期的要第四次复审证件！"}};
    return k;
}

// One row holds the twelve months side by side in Gz1 to Gz12. No field has a required message, so
// a sheet may fill just some of the months, and the search goes by the employee only, not by
// amounts.
RecordKind salary()
{
    // The list (and its printouts and workbooks) titles the July column "7份工资";
    // the entry form's label reads "7月份工资".
    RecordKind k{"gongzi", "gongzi", "gongzi", "工资收入管理", "gongzi.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn},
                  {"Gz1", "1月份工资", nullptr, 80, ColumnKind::Money}, {"Gz2", "2月份工资", nullptr, 80, ColumnKind::Money},
                  {"Gz3", "3月份工资", nullptr, 80, ColumnKind::Money}, {"Gz4", "4月份工资", nullptr, 80, ColumnKind::Money},
                  {"Gz5", "5月份工资", nullptr, 80, ColumnKind::Money}, {"Gz6", "6月份工资", nullptr, 80, ColumnKind::Money},
                  {"Gz7", "7份工资", nullptr, 80, ColumnKind::Money}, {"Gz8", "8月份工资", nullptr, 80, ColumnKind::Money},
                  {"Gz9", "9月份工资", nullptr, 80, ColumnKind::Money},
                  {"Gz10", "10月份工资", nullptr, 85, ColumnKind::Money},
                  {"Gz11", "11月份工资", nullptr, 85, ColumnKind::Money},
                  {"Gz12", "12月份工资", nullptr, 85, ColumnKind::Money}}};
    k.nothingToEdit = "没有要修改的工资信息数据！";
    k.nothingToDelete = "没有要删除的工资收入信息数据！";
    k.deleteQuestion = "确实要删除〖%1〗的本条工资收入信息记录吗？";
    k.exportQuestion = "确实要导出工资收入信息到EXCEL文件吗？";
    k.entryCaptionAdd = "工资收入信息录入";
    k.entryCaptionEdit = "工资收入信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"},
                        {"EmployDate", "入本单位时间", "InDateEdt", kEmploy},
                        {"Department", "部    门", "DeptEdt", kDept}};
    k.fields = {{"Gz1", "1月份工资", "Gz1Edt", EntryKind::Money},   {"Gz2", "2月份工资", "Gz2Edt", EntryKind::Money},
                {"Gz3", "3月份工资", "Gz3Edt", EntryKind::Money},   {"Gz4", "4月份工资", "Gz4Edt", EntryKind::Money},
                {"Gz5", "5月份工资", "Gz5Edt", EntryKind::Money},   {"Gz6", "6月份工资", "Gz6Edt", EntryKind::Money},
                {"Gz7", "7月份工资", "Gz7Edt", EntryKind::Money},   {"Gz8", "8月份工资", "Gz8Edt", EntryKind::Money},
                {"Gz9", "9月份工资", "Gz9Edt", EntryKind::Money},   {"Gz10", "10月份工资", "Gz10Edt", EntryKind::Money},
                {"Gz11", "11月份工资", "Gz11Edt", EntryKind::Money}, {"Gz12", "12月份工资", "Gz12Edt", EntryKind::Money}};
    k.addedMessage = "工资收入记录录入成功！";
    k.changedMessage = "该人员的工资收入信息修改成功！";
    k.pickerCaller = PickerCaller::Salary;
    // This does not widen the import: checkRecordImport takes only numbers of current employees,
    // whatever the kind says here.
    k.lookupFindsFormer = true;
    k.searchCaption = "系统查询";
    k.searchGroup = "工资信息查询";
    k.criteria = {{"编号", "gongzi.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"入本单位时间", "baseinfo.EmployDate", CriterionKind::Date},
                  {"部门", "baseinfo.Department"}};
    k.reportMemos = {{"Meo_Indate", kEmploy}, {"Meo_Dept1", kDept}};
    return k;
}

// Only the date of the injury is required, so a case can be entered while the recovery and the
// return to work are still open. Xiuyang_Date has no date kind in the list, the form or the
// search, unlike Shang_Date and SG_Date.
RecordKind injuries()
{
    RecordKind k{"gongshang", "gongshang", "gongshang", "工伤情况管理", "gongshang.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn},
                  {"Shang_Date", "受伤时间", nullptr, 90, kDateColumn}, {"Shang_Degree", "受伤程度", nullptr, 100},
                  {"Xiuyang_Date", "休养时间", nullptr, 90}, {"Hui_Degree", "恢复程度", nullptr, 100},
                  {"SG_Date", "上岗时间", nullptr, 90, kDateColumn}}};
    k.nothingToEdit = "没有要修改的工伤情况数据！";
    k.nothingToDelete = "没有要删除的工伤情况数据！";
    k.deleteQuestion = "确实要删除〖%1〗的本条工伤记录吗？";
    k.exportQuestion = "确实要导出工伤情况信息到EXCEL文件吗？";
    k.entryCaptionAdd = "工伤情况录入";
    k.entryCaptionEdit = "工伤情况修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"},
                        {"EmployDate", "入本单位时间", "InDateEdt", kEmploy},
                        {"Department", "部    门", "DeptEdt", kDept}};
    k.fields = {{"Shang_Date", "受伤时间", "ShangDateEdt", EntryKind::DateText, "请填写工伤受伤时间！"},
                {"Shang_Degree", "受伤程度", "ShangDegreeEdt"},
                {"Xiuyang_Date", "休养时间", "XiuYangDateEdt"},
                {"Hui_Degree", "恢复程度", "HuiFuDegreeEdt"},
                {"SG_Date", "上岗时间", "SGDateEdt", EntryKind::DateText}};
    k.addedMessage = "工伤情况资料录入成功！";
    k.changedMessage = "该人员的工伤情况信息修改成功！";
    k.pickerCaller = PickerCaller::Injury;
    k.lookupFindsFormer = true;
    k.searchGroup = "工伤信息查询";
    k.criteria = {{"编号", "gongshang.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"入本单位时间", "baseinfo.EmployDate", CriterionKind::Date},
                  {"部门", "baseinfo.Department"},
                  {"受伤时间", "gongshang.Shang_Date", CriterionKind::Date},
                  {"受伤程度", "gongshang.Shang_Degree"},
                  {"休养时间", "gongshang.Xiuyang_Date"},
                  {"恢复程度", "gongshang.Hui_Degree"},
                  {"上岗时间", "gongshang.SG_Date", CriterionKind::Date}};
    k.reportMemos = {{"Meo_Indate", kEmploy}, {"Meo_Dept1", kDept}};
    return k;
}


// The state stands first in the list but last in the form, so the two orders must not be taken for
// one another. The list has no column for the hire date, yet the select statement still delivers
// it and the printout has a memo for its caption.
RecordKind leave()
{
    RecordKind k{"qingjia", "qingjia", "qingjia", "请销假管理", "qingjia.rmf",
                 {{"Zt", "是否销假", nullptr, 70}, {"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"Department", "部门", kDept, 120}, {"Qjrq", "请假日期", nullptr, 90, kDateColumn},
                  {"Qjts", "请假天数", nullptr, 70, ColumnKind::Number}, {"Yuanyin", "请假原因", nullptr, 150},
                  {"Pizhunren", "批准领导", nullptr, 80}, {"Xjrq", "销假日期", nullptr, 90, kDateColumn}}};
    k.nothingToEdit = "没有要修改的请假情况数据！";
    k.nothingToDelete = "没有要删除的请销假数据！";
    k.deleteQuestion = "确实要删除〖%1〗的本条请销假记录吗？";
    k.exportQuestion = "确实要导出请销假信息到EXCEL文件吗？";
    k.entryCaptionAdd = "请假信息录入";
    k.entryCaptionEdit = "请假信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"}, {"Department", "部    门", "DeptEdt", kDept}};
    RecordField days{"Qjts", "请假天数", "QjtsEdt", EntryKind::Integer};
    // Used in place of a required message: in the import's last check an empty count reads as 0
    // and is refused with this text.
    days.zeroMessage = "请假天数不能为：0！";
    days.groupsDigits = true;
    RecordField state{"Zt", "是否销假", "IsXiaJiaCmb", EntryKind::Choice};
    // The order matters: the import takes the first choice when the sheet leaves the state empty,
    // so "未销假" has to stay in front.
    state.choices = {QStringLiteral("未销假"), QStringLiteral("已销假")};
    RecordField reason{"Yuanyin", "请假原因", "QjyuanyinEdt", EntryKind::Text, "请填写请假原因！"};
    reason.requiredCaption = "提示";
    k.fields = {{"Qjrq", "请假日期", "QJDate", EntryKind::DatePicker}, days, reason,
                {"Pizhunren", "批准领导", "QjpizhunEdt"}, {"Xjrq", "销假日期", "XJDate", EntryKind::DatePicker}, state};
    k.employeeCheckLast = true;
    // First day, days and return date, by column name. All three must be among the fields above,
    // where checkRecordImport looks up their positions; it derives Xjrq only when the sheet leaves
    // it empty.
    k.derivedDate = {"Qjrq", "Qjts", "Xjrq"};
    k.addedMessage = "请假信息资料录入成功！";
    k.changedMessage = "该人员的请假情况信息修改成功！";
    k.keptAfterAdd = {QStringLiteral("Qjrq")};
    k.pickerCaller = PickerCaller::Leave;
    k.lookupFindsFormer = true;
    k.addCaption = "请假";
    k.stateColumn = "Zt";
    // The state's words are compared as text, so this one, the choices, the search criterion and
    // the reminder's condition must be changed together.
    k.returnedState = "已销假";
    k.searchCaption = "系统查询";
    k.searchGroup = "请销假信息查询";
    k.criteria = {{"编号", "qingjia.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"部门", "baseinfo.Department"},
                  {"请假日期", "qingjia.Qjrq", CriterionKind::Date},
                  {"请假天数", "qingjia.Qjts", CriterionKind::Integer},
                  {"请假原因", "qingjia.Yuanyin"},
                  {"批准领导", "qingjia.Pizhunren"},
                  {"销假日期", "qingjia.Xjrq", CriterionKind::Date},
                  {"是否销假", "qingjia.Zt", CriterionKind::Choice, {QStringLiteral("未销假"), QStringLiteral("已销假")}}};
    k.reportMemos = {{"Meo_Dept1", kDept}, {"Meo_Rbdwsj", kEmploy}};
    k.expiryButton = "销假提醒";
    k.expiryHint = "销假到期提醒";
    k.expiryDaysSetting = "alerjia";
    // The last member narrows the reminder to leaves still open, so one already marked "已销假" is
    // left out even if its return date is near.
    k.expiryItems = {{"销假提醒", "Xjrq", "没有销假要到期的请假记录！", "qingjia.Zt='未销假'"}};
    return k;
}

// Each payment is a row that also carries the date of the previous payment and a running count.
// These depend on the employee's other rows, which is why a change to one payment can concern more
// than the row itself.
RecordKind partyDues()
{
    RecordKind k{"dfgl", "dangfei", "dangfei", "党费管理", "dangfei.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
                  {"EmployDate", "入本单位时间", kEmploy, 95, kDateColumn},
                  {"JF_StartDate", "缴费起始时间", nullptr, 95, kDateColumn},
                  {"JF_EndDate", "缴费截止时间", nullptr, 95, kDateColumn},
                  {"JF_Money", "缴费金额", nullptr, 80, ColumnKind::Money, true},
                  {"Pre_Jfsj", "上次缴费时间", nullptr, 95, kDateColumn},
                  {"Ljjfcs", "累计缴费次数", nullptr, 90, ColumnKind::Number}, {"Bz", "备注", nullptr, 150}}};
    k.nothingToEdit = "没有要修改的党费管理资料！";
    k.nothingToDelete = "没有要删除的党员缴费资料！";
    k.deleteQuestion = "确实要删除〖%1〗的本条党费缴费记录吗？";
    k.exportQuestion = nullptr; // exported at once
    k.nothingToExport = "表格内没有要导出到EXCEL的党费缴费数据！";
    k.nothingToPrint = "表格内没有要打印的党费缴费数据！";
    k.entryCaptionAdd = "党费信息录入";
    k.entryCaptionEdit = "党费信息修改";
    k.employeeFields = {{"Name", "姓    名", "NameEdt"},
                        {"EmployDate", "入本单位时间", "InDateEdt", kEmploy},
                        {"Department", "部    门", "DeptEdt", kDept}};
    // The count is captioned "累次缴费次数" here and "累计缴费次数" in the list. The import accepts both as
    // Ljjfcs, while its template uses the wording from this place.
    k.fields = {{"JF_StartDate", "缴费起始时间", "StartDateEdt", EntryKind::DateText, "请填写缴费起始时间！"},
                {"JF_EndDate", "缴费截止时间", "EndDateEdt", EntryKind::DateText, "请填写缴费截止时间！"},
                {"JF_Money", "缴费金额", "JfjeEdt", EntryKind::Money, "请填写缴费金额！"},
                {"Pre_Jfsj", "上次缴费时间", "ScjfsjEdt", EntryKind::DateText},
                {"Ljjfcs", "累次缴费次数", "LjjfcsEdt", EntryKind::Integer, "请填写累计缴费次数！"},
                {"Bz", "备    注", "BzEdt"}};
    k.mismatchMessage = "该编号与姓名不匹配，请检查！";
    k.dateMessage = "请输入正确的日期格式！如：2007-08-08";
    k.addedMessage = "该人员的党费信息录入成功！";
    k.changedMessage = "该人员的党费信息修改成功！";
    k.pickerCaller = PickerCaller::PartyDues;
    k.lookupFindsFormer = true;
    k.lookupFills = {{"df_scjfsj", "Pre_Jfsj"}, {"df_ljjfcs", "Ljjfcs"}};
    // The only kind with a hook. The import calls followRecordsOf for each employee it wrote rows
    // for, inside the same transaction, so payments and what follows from them are committed
    // together.
    k.hook = RecordHook::PartyDuesChain;
    k.searchCaption = "查询";
    k.searchGroup = "党费缴费信息查询";
    k.criteria = {{"编号", "dfgl.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"部门", "baseinfo.Department"},
                  {"入本单位时间", "baseinfo.EmployDate", CriterionKind::Date},
                  {"缴费起始时间", "dfgl.JF_StartDate", CriterionKind::Date},
                  {"缴费截止时间", "dfgl.JF_EndDate", CriterionKind::Date},
                  {"上次缴费时间", "dfgl.Pre_Jfsj", CriterionKind::Date},
                  {"备注", "dfgl.Bz"}};
    k.reportMemos = {{"Meo_Indate", kEmploy}, {"Meo_Dept1", kDept}};
    return k;
}

} // namespace

// Built once, on the first call, and never changed afterwards, so references and pointers into the
// list stay valid while the program runs. The order here is not that of the functions above,
// certificates coming before posts, and printableTemplates returns its names in this order.
const QVector<RecordKind> &recordKinds()
{
    static const QVector<RecordKind> kinds = {contracts(), training(), certificates(), posts(),
                                              salary(),    injuries(), leave(),        partyDues()};
    return kinds;
}

// Ignores case, so "LDHT" finds the contracts too. The pointer leads into the shared list and must
// not be deleted; it is null for a table that no kind has.
const RecordKind *findRecordKind(const QString &table)
{
    for (const RecordKind &kind : recordKinds()) {
        if (table.compare(QLatin1String(kind.table), Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

// The sort is added after the condition because SQL wants where before order by. Printouts use
// recordSelectSql directly, so their statements carry no sort from here.
QString recordListSql(const RecordKind &kind, const QString &condition)
{
    // In the order the rows were entered unless the kind says otherwise, on any engine.
    const QString order = kind.listOrder ? QLatin1String(kind.listOrder)
                                         : QStringLiteral("order by %1.%2").arg(QLatin1String(kind.table),
                                                                               QLatin1String(kind.keyColumn));
    return recordSelectSql(kind, condition) + QLatin1Char(' ') + order;
}

// Builds the select from the kind's own statement if it has one, else from its table joined with
// baseinfo. The condition goes in as SQL text, so it must be a complete expression with its values
// already quoted; an empty one selects all rows.
QString recordSelectSql(const RecordKind &kind, const QString &condition)
{
    if (kind.listStatement) {
        QString sql = QLatin1String(kind.listStatement);
        if (!condition.isEmpty()) {
            // A statement that already filters gets the condition with "and", in parentheses so
            // that an "or" inside cannot loosen the first filter: "where a=0" with "b=1 or c=2"
            // becomes "where a=0 and (b=1 or c=2)". Without them, rows with c=2 would come through
            // whatever a is.
            const bool filtered = sql.contains(QLatin1String(" where "), Qt::CaseInsensitive);
            sql += QStringLiteral(" %1 (%2)").arg(filtered ? QStringLiteral("and") : QStringLiteral("where"), condition);
        }
        return sql;
    }
    const QString table = QLatin1String(kind.table);
    // One holder per row: the current employee with the number when there is one, else the earliest former one.
    const QString holder = kind.holderId
        ? QLatin1String(kind.holderId)
        : QStringLiteral("(select h.id from baseinfo h where h.BID=%1.BID order by h.sflz, h.id limit 1)").arg(table);
    // As an inner join it leaves out a record whose number has no row in baseinfo, because the
    // holder is then null and matches no id.
    QString sql = QStringLiteral("select %1.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from %1 "
                                 "inner join baseinfo on baseinfo.id = %2")
                      .arg(table, holder);
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    return sql;
}

// Gives one title per column in the order of kind.columns, so a title's index is also its
// column's. The captions are read from the database on each call, so a changed caption shows the
// next time the titles are asked for.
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
