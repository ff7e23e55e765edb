#include "RecordKinds.h"

#include "data/Database.h"
#include "data/ItemCaptions.h"

namespace qh {

namespace {
constexpr const char *kDept = "Department";
constexpr const char *kEmploy = "EmployDate";
} // namespace

const QVector<RecordKind> &recordKinds()
{
    static const QVector<RecordKind> kinds = {
        {"ldht", "hetong", "hetong", "劳动合同管理", "ldht.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"EmployDate", "入本单位时间", kEmploy, 95},
          {"StartDate", "签订劳动合同时间", nullptr, 115}, {"EndDate", "劳动合同终止时间", nullptr, 115},
          {"Start1", "第一次续签时间", nullptr, 105}, {"End1", "第一次续签终止时间", nullptr, 125},
          {"Start2", "第二次续签时间", nullptr, 105}, {"End2", "第二次续签终止时间", nullptr, 125},
          {"Start3", "第三次续签时间", nullptr, 105}, {"End3", "第三次续签终止时间", nullptr, 125},
          {"Start4", "第四次续签时间", nullptr, 105}, {"End4", "第四次续签终止时间", nullptr, 125},
          {"Start5", "第五次续签时间", nullptr, 105}, {"End5", "第五次续签终止时间", nullptr, 125},
          {"Cizhi", "辞职说明", nullptr, 150}}},
        {"peixun", "peixun", "pexun", "日常培训信息管理", "peixun.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
          {"EmployDate", "入本单位时间", kEmploy, 95}, {"Px_Name", "培训名称", nullptr, 150},
          {"Px_StartDate", "起始时间", nullptr, 90}, {"Px_EndDate", "结束时间", nullptr, 90},
          {"Px_Score", "培训成绩", nullptr, 80}, {"Px_Money", "培训费用", nullptr, 80},
          {"Px_Memo", "备注", nullptr, 150}}},
        {"zhengjian", "zhengjian", "zhengjian", "证件信息管理", "zhengjian.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Z_Name", "证件名称", nullptr, 120},
          {"Z_ID", "证件编号", nullptr, 120}, {"Z_Limit", "有效期", nullptr, 90}, {"Z_Fa", "发放部门", nullptr, 120},
          {"Z_Fu1", "第一次复审时间", nullptr, 105}, {"Z_Fu2", "第二次复审时间", nullptr, 105},
          {"Z_Fu3", "第三次复审时间", nullptr, 105}, {"Z_Fu4", "第四次复审时间", nullptr, 105},
          {"Z_GL", "复审说明", nullptr, 150}}},
        {"gangwei", "gangwei", "gangwei", "岗位情况管理", "gangwei.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"EmployDate", "入本单位时间", kEmploy, 95},
          {"G_XinZhi", "岗位性质", nullptr, 120}, {"G_Date", "从事本岗位时间", nullptr, 105},
          {"G_Shuming", "岗位说明", nullptr, 150}, {"G_Memo", "备注", nullptr, 150}}},
        {"gongzi", "gongzi", "gongzi", "工资收入管理", "gongzi.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
          {"EmployDate", "入本单位时间", kEmploy, 95}, {"Gz1", "1月份工资", nullptr, 80},
          {"Gz2", "2月份工资", nullptr, 80}, {"Gz3", "3月份工资", nullptr, 80}, {"Gz4", "4月份工资", nullptr, 80},
          {"Gz5", "5月份工资", nullptr, 80}, {"Gz6", "6月份工资", nullptr, 80}, {"Gz7", "7份工资", nullptr, 80},
          {"Gz8", "8月份工资", nullptr, 80}, {"Gz9", "9月份工资", nullptr, 80}, {"Gz10", "10月份工资", nullptr, 85},
          {"Gz11", "11月份工资", nullptr, 85}, {"Gz12", "12月份工资", nullptr, 85}}},
        {"gongshang", "gongshang", "gongshang", "工伤情况管理", "gongshang.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
          {"EmployDate", "入本单位时间", kEmploy, 95}, {"Shang_Date", "受伤时间", nullptr, 90},
          {"Shang_Degree", "受伤程度", nullptr, 100}, {"Xiuyang_Date", "休养时间", nullptr, 90},
          {"Hui_Degree", "恢复程度", nullptr, 100}, {"SG_Date", "上岗时间", nullptr, 90}}},
        {"qingjia", "qingjia", "qingjia", "请销假管理", "qingjia.rmf",
         {{"Zt", "是否销假", nullptr, 70}, {"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
          {"Department", "部门", kDept, 120}, {"Qjrq", "请假日期", nullptr, 90}, {"Qjts", "请假天数", nullptr, 70},
          {"Yuanyin", "请假原因", nullptr, 150}, {"Pizhunren", "批准领导", nullptr, 80},
          {"Xjrq", "销假日期", nullptr, 90}}},
        {"dfgl", "dangfei", "dangfei", "党费管理", "dangfei.rmf",
         {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70}, {"Department", "部门", kDept, 120},
          {"EmployDate", "入本单位时间", kEmploy, 95}, {"JF_StartDate", "缴费起始时间", nullptr, 95},
          {"JF_EndDate", "缴费截止时间", nullptr, 95}, {"JF_Money", "缴费金额", nullptr, 80},
          {"Pre_Jfsj", "上次缴费时间", nullptr, 95}, {"Ljjfcs", "累计缴费次数", nullptr, 90},
          {"Bz", "备注", nullptr, 150}}},
    };
    return kinds;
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
    QString sql = QStringLiteral("select %1.*, baseinfo.Name, baseinfo.EmployDate, baseinfo.Department from %1 "
                                 "inner join baseinfo on %1.BID=baseinfo.BID")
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
