#include "ChangeRules.h"

#include "data/Database.h"
#include "data/ListModel.h"
#include "data/Transaction.h"
#include "data/Values.h"

namespace qh {

namespace {

RecordKind makeTransferHistory()
{
    RecordKind k{"personchang", "transfers", "diaodongsearch", "员工调动信息", "diaodong.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"ChangDate", "调动日期", nullptr, 90, ColumnKind::Date}, {"OldDeaPart", "原部门", nullptr, 130},
                  {"NewDeaPart", "现部门", nullptr, 130}, {"OldWorkType", "原工种", nullptr, 80},
                  {"NewWorkType", "现工种", nullptr, 80}, {"OldTech", "原职称", nullptr, 80},
                  {"NewTech", "现职称", nullptr, 80}, {"OldBuss", "原职务", nullptr, 80}, {"NewBuss", "现职务", nullptr, 80},
                  {"Operator", "登记人", nullptr, 70}, {"Memo", "说明", nullptr, 150}}};
    k.history = true;
    k.nothingToDelete = "没有要删除的调动信息数据！";
    k.deleteQuestion = "确实要删除〖%1〗的本条调动信息记录吗？";
    k.exportQuestion = "确实要导出调动信息到EXCEL文件吗？";
    k.searchGroup = "人员调动信息查询";
    k.criteria = {{"编号", "personchang.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"调动日期", "personchang.ChangDate", CriterionKind::Date},
                  {"原部门", "personchang.OldDeaPart"},
                  {"现部门", "personchang.NewDeaPart"},
                  {"原工种", "personchang.OldWorkType"},
                  {"现工种", "personchang.NewWorkType"},
                  {"原职称", "personchang.OldTech"},
                  {"现职称", "personchang.NewTech"},
                  {"原职务", "personchang.OldBuss"},
                  {"现职务", "personchang.NewBuss"},
                  {"说明", "personchang.Memo"},
                  {"登记人", "personchang.Operator"}};
    return k;
}

RecordKind makeResignationHistory()
{
    RecordKind k{"lzda", "resignations", "lizhisearch", "员工离职信息", "lizhi.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"LZ_Date", "离职日期", nullptr, 90, ColumnKind::Date}, {"LZ_Dept1", "离职前部门", nullptr, 130},
                  {"LZ_GZ", "离职前工种", nullptr, 90}, {"LZ_ZW", "离职前职务", nullptr, 90},
                  {"LZ_ZC", "离职前职称", nullptr, 90}, {"LZ_Reg", "登记人", nullptr, 70},
                  {"LZ_YY", "离职原因", nullptr, 150}}};
    k.history = true;
    k.holderPrefersFormer = true;
    k.nothingToDelete = "没有要删除的离职信息数据！";
    k.deleteQuestion = "确实要删除〖%1〗的本条离职信息记录吗？";
    k.exportQuestion = "确实要导出离职信息到EXCEL文件吗？";
    k.searchGroup = "人员离职信息查询";
    k.criteria = {{"编号", "lzda.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"离职日期", "lzda.LZ_Date", CriterionKind::Date},
                  {"离职前部门", "lzda.LZ_Dept1"},
                  {"离职前工种", "lzda.LZ_GZ"},
                  {"离职前职务", "lzda.LZ_ZW"},
                  {"离职前职称", "lzda.LZ_ZC"},
                  {"离职原因", "lzda.LZ_YY"},
                  {"登记人", "lzda.LZ_Reg"}};
    return k;
}

RecordRefusal hint(const QString &text, const QString &focus)
{
    return {text, QStringLiteral("提示"), MsgIcon::Information, focus};
}

} // namespace

const RecordKind &transferHistory()
{
    static const RecordKind kind = makeTransferHistory();
    return kind;
}

const RecordKind &resignationHistory()
{
    static const RecordKind kind = makeResignationHistory();
    return kind;
}

const RecordKind *findHistoryKind(const QString &table)
{
    for (const RecordKind *kind : {&transferHistory(), &resignationHistory()}) {
        if (table.compare(QLatin1String(kind->table), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return nullptr;
}

std::optional<EmployeeNow> currentEmployeeNow(Database &db, const QString &bid)
{
    const ResultSet rs = db.query(QStringLiteral("select id, BID, Name, Department, WorkType, Business, Technical "
                                                 "from baseinfo where BID=? and sflz=0 order by id limit 1"),
                                  {bid});
    if (rs.isEmpty())
        return std::nullopt;
    const auto text = [&rs](const char *column) { return rs.text(0, QLatin1String(column)); };
    return EmployeeNow{rs.integer(0, QStringLiteral("id")), text("BID"),      text("Name"),     text("Department"),
                       text("WorkType"),                    text("Business"), text("Technical")};
}

std::optional<RecordRefusal> checkTransfer(const TransferEntry &entry)
{
    if (entry.department.trimmed().isEmpty() && entry.workType.trimmed().isEmpty() &&
        entry.business.trimmed().isEmpty() && entry.technical.trimmed().isEmpty())
        return hint(QStringLiteral("请输入调动后的信息！"), QStringLiteral("Department"));
    return std::nullopt;
}

void saveTransfer(Database &db, ListModel &personnel, const EmployeeNow &employee, const TransferEntry &entry)
{
    Transaction transaction(db);
    db.exec(QStringLiteral("insert into personchang (ID, BID, ChangDate, OldDeaPart, NewDeaPart, OldWorkType, "
                           "NewWorkType, OldTech, NewTech, OldBuss, NewBuss, Operator, Memo) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {db.nextId(QStringLiteral("personchang"), QStringLiteral("ID")), employee.bid,
             values::dateText(entry.date), employee.department, entry.department, employee.workType,
             entry.workType.trimmed(), employee.technical, entry.technical.trimmed(), employee.business,
             entry.business.trimmed(), entry.operatorName, entry.memo.trimmed()});
    // The main grid's own row moves with the employee.
    for (int r = 0; r < personnel.rowCount(); ++r) {
        if (personnel.integer(r, QStringLiteral("id")) == employee.rowId)
            personnel.setCurrentRow(r);
    }
    if (personnel.integer(personnel.currentRow(), QStringLiteral("id")) != employee.rowId)
        throw DbError(QStringLiteral("要调动的员工不在当前的人员列表中，调动没有保存。"));
    personnel.updateCurrent({{QStringLiteral("Department"), entry.department.trimmed()},
                             {QStringLiteral("WorkType"), entry.workType.trimmed()},
                             {QStringLiteral("Technical"), entry.technical.trimmed()},
                             {QStringLiteral("Business"), entry.business.trimmed()}});
    transaction.commit();
}

std::optional<RecordRefusal> checkResignation(const ResignationEntry &entry)
{
    if (entry.reason.trimmed().isEmpty())
        return hint(QStringLiteral("请填写离职原因！"), QStringLiteral("Reason"));
    return std::nullopt;
}

void saveResignation(Database &db, ListModel &personnel, const EmployeeNow &employee, const ResignationEntry &entry)
{
    {
        Transaction transaction(db);
        db.exec(QStringLiteral("insert into lzda (ID, BID, LZ_Date, LZ_Dept1, LZ_GZ, LZ_ZW, LZ_ZC, LZ_YY, LZ_Reg) "
                               "values (?,?,?,?,?,?,?,?,?)"),
                {db.nextId(QStringLiteral("lzda"), QStringLiteral("ID")), employee.bid, values::dateText(entry.date),
                 employee.department, employee.workType, employee.business, employee.technical,
                 entry.reason.trimmed(), entry.operatorName});
        // Exactly the employee the window shows, by its row key.
        db.exec(QStringLiteral("update baseinfo set sflz=1 where id=? and sflz=0"), {employee.rowId});
        if (db.changes() != 1)
            throw DbError(QStringLiteral("这位员工在数据库中已不存在或已经离职，离职没有保存。"));
        transaction.commit();
    }
    personnel.reload();
}

} // namespace qh
