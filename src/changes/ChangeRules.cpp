/*
 * Describes the history lists of personnel changes and carries the changes out: transfer,
 * resignation, removal of a former employee and reinstatement. A person is a baseinfo row with
 * sflz 0 while employed and 1 after leaving; several rows can share a BID, so updates go by row
 * id. Callers load the person with currentEmployeeNow or resignedEmployeeAt, run the matching
 * check function, then call the save function, which does not repeat that check. Every write runs
 * in one transaction; resignation, removal and reinstatement also test sflz inside it and throw
 * before the commit if it has changed.
 */
#include "ChangeRules.h"

#include "personnel/PersonnelSearch.h"

#include "personnel/PersonnelRemoval.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "data/Values.h"

namespace qh {

namespace {

// The column fields must match what saveTransfer writes to personchang. Name is the exception:
// saveTransfer stores just the number, so the name has to come from baseinfo.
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
    // Columns carry their table name because BID occurs in both personchang and baseinfo, and a
    // bare name would be ambiguous in a joined query.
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

// The former employee a resignation row belongs to, as baseinfo.id. A
// resignation leaves department, work type, post and title as they were, so
// the j-th row of a number with given values goes with the j-th former holder
// of that number with the same values; failing that, the k-th resignation of
// the number with its k-th former holder (both by id); failing that too (the
// person's record was removed) the number's holder as other records show it.
const char *const kResignationHolder =
    "coalesce("
    "(select h.id from baseinfo h where h.BID=lzda.BID and h.sflz=1 "
    " and coalesce(h.Department,'')=coalesce(lzda.LZ_Dept1,'') and coalesce(h.WorkType,'')=coalesce(lzda.LZ_GZ,'') "
    " and coalesce(h.Business,'')=coalesce(lzda.LZ_ZW,'') and coalesce(h.Technical,'')=coalesce(lzda.LZ_ZC,'') "
    " and (select count(*) from baseinfo e where e.BID=h.BID and e.sflz=1 and e.id<h.id "
    "      and coalesce(e.Department,'')=coalesce(h.Department,'') and coalesce(e.WorkType,'')=coalesce(h.WorkType,'') "
    "      and coalesce(e.Business,'')=coalesce(h.Business,'') and coalesce(e.Technical,'')=coalesce(h.Technical,'')) "
    "   = (select count(*) from lzda r where r.BID=lzda.BID and r.ID<lzda.ID "
    "      and coalesce(r.LZ_Dept1,'')=coalesce(lzda.LZ_Dept1,'') and coalesce(r.LZ_GZ,'')=coalesce(lzda.LZ_GZ,'') "
    "      and coalesce(r.LZ_ZW,'')=coalesce(lzda.LZ_ZW,'') and coalesce(r.LZ_ZC,'')=coalesce(lzda.LZ_ZC,''))), "
    "(select h.id from baseinfo h where h.BID=lzda.BID and h.sflz=1 "
    " and (select count(*) from baseinfo e where e.BID=h.BID and e.sflz=1 and e.id<h.id) "
    "   = (select count(*) from lzda r where r.BID=lzda.BID and r.ID<lzda.ID)), "
    "(select h.id from baseinfo h where h.BID=lzda.BID order by h.sflz desc, h.id limit 1))";

// Shows the values saveResignation copied into lzda. A row disappears from here once the person is
// reinstated, because saveReinstatement moves its contents to fzda.
RecordKind makeResignationHistory()
{
    RecordKind k{"lzda", "resignations", "lizhisearch", "员工离职信息", "lizhi.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"LZ_Date", "离职日期", nullptr, 90, ColumnKind::Date}, {"LZ_Dept1", "离职前部门", nullptr, 130},
                  {"LZ_GZ", "离职前工种", nullptr, 90}, {"LZ_ZW", "离职前职务", nullptr, 90},
                  {"LZ_ZC", "离职前职称", nullptr, 90}, {"LZ_Reg", "登记人", nullptr, 70},
                  {"LZ_YY", "离职原因", nullptr, 150}}};
    k.history = true;
    // The number alone does not identify the person. Say 0012 has former holders with ids 5 and 9,
    // both with the same four values, and lzda rows 3 and 8: row 8 has one earlier row, so it goes
    // with the holder that has one earlier holder, id 9. The expression names lzda directly, so
    // the query around it must use that table without an alias. openResignedEmployees joins on the
    // same expression, which keeps both lists in agreement about who left.
    k.holderId = kResignationHolder;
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

// One fzda row holds both halves of the story: the Lz_ columns are copied from the deleted
// resignation row, the Fz_ columns hold what was entered on return.
RecordKind makeReinstatementHistory()
{
    RecordKind k{"fzda", "reinstatements", "fuzhisearch", "员工复职信息", "fuzhi.rmf",
                 {{"BID", "编号", nullptr, 70}, {"Name", "姓名", nullptr, 70},
                  {"Lz_Date", "离职日期", nullptr, 90, ColumnKind::Date}, {"Lz_Dept1", "离职前部门", nullptr, 130},
                  {"Lz_WorkType", "离职前工种", nullptr, 90}, {"Lz_Zw", "离职前职务", nullptr, 90},
                  {"Lz_Zc", "离职前职称", nullptr, 90}, {"LZ_Reg", "登记人", nullptr, 70},
                  {"Lz_Reson", "离职原因", nullptr, 150}, {"Fz_Dept1", "复职后部门", nullptr, 130},
                  {"Fz_WorkType", "复职后工种", nullptr, 90}, {"Fz_Zc", "复职后职称", nullptr, 90},
                  {"Fz_Zw", "复职后职务", nullptr, 90}, {"Fz_Date", "复职日期", nullptr, 90, ColumnKind::Date},
                  {"Fz_Reg", "登记人", nullptr, 70}, {"Fz_Reson", "复职原因", nullptr, 150}}};
    k.history = true;
    k.nothingToDelete = "没有要删除的复职信息数据！";
    k.deleteQuestion = "确实要删除〖%1〗的本条复职信息记录吗？";
    k.exportQuestion = "确实要导出人员复职信息到EXCEL文件吗？";
    k.searchCaption = "系统查询";
    k.searchGroup = "人员复职信息查询";
    // The grid heads both registrar columns 登记人; the criteria call them 离职登记人 and 复职登记人, since in
    // a search list the position would not tell them apart.
    k.criteria = {{"编号", "fzda.BID"},
                  {"姓名", "baseinfo.Name"},
                  {"离职日期", "fzda.Lz_Date", CriterionKind::Date},
                  {"离职前部门", "fzda.Lz_Dept1"},
                  {"离职前工种", "fzda.Lz_WorkType"},
                  {"离职前职务", "fzda.Lz_Zw"},
                  {"离职前职称", "fzda.Lz_Zc"},
                  {"离职原因", "fzda.Lz_Reson"},
                  {"离职登记人", "fzda.Lz_Reg"},
                  {"复职后部门", "fzda.Fz_Dept1"},
                  {"复职后工种", "fzda.Fz_WorkType"},
                  {"复职后职称", "fzda.Fz_Zc"},
                  {"复职后职务", "fzda.Fz_Zw"},
                  {"复职日期", "fzda.Fz_Date", CriterionKind::Date},
                  {"复职原因", "fzda.Fz_Reson"},
                  {"复职登记人", "fzda.Fz_Reg"}};
    return k;
}

RecordKind makeFormerEmployeeArchive()
{
    // The grid's columns come from the personnel grid's settings, not from here.
    RecordKind k{"baseinfo", "former", "lizhihistory", "离职员工历史档案信息", "baseinfo.rmf", {}};
    // This kind reads baseinfo itself instead of a table of changes, so it brings its own
    // statement, order and key. The sflz=1 filter is what keeps current employees out of a list
    // that offers deletion.
    k.history = true;
    k.listStatement = "select * from baseinfo where sflz=1";
    k.listOrder = "order by id";
    k.keyColumn = "id";
    k.nothingToDelete = "没有要删除的人员离职历史信息数据！";
    k.deleteQuestion = "确实要删除〖%1〗的本条离职历史信息记录吗？";
    k.exportQuestion = "确实要导出离职历史信息到EXCEL文件吗？";
    k.searchCaption = "系统查询";
    k.searchGroup = "人员离职历史资料查询";
    // The criteria of the personnel list's simple search.
    for (const SearchCriterion &c : simpleSearchCriteria())
        k.criteria.append({c.caption, c.column, c.isDate ? CriterionKind::Date : CriterionKind::Text});
    return k;
}

// The focus text names the input the refusal is about, such as Department, Reason or List; it has
// to agree with the names the calling window knows.
RecordRefusal hint(const QString &text, const QString &focus)
{
    return {text, QStringLiteral("提示"), MsgIcon::Information, focus};
}

} // namespace

// The four accessors build their kind on the first call and hand out the same object from then on,
// so references and pointers to it stay valid while the program runs.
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

const RecordKind &reinstatementHistory()
{
    static const RecordKind kind = makeReinstatementHistory();
    return kind;
}

const RecordKind &formerEmployeeArchive()
{
    static const RecordKind kind = makeFormerEmployeeArchive();
    return kind;
}

// The former employee archive is left out on purpose of the lookup: its table is baseinfo, which
// holds current employees too, so the table name would not identify that list. A baseinfo argument
// therefore yields nullptr.
const RecordKind *findHistoryKind(const QString &table)
{
    for (const RecordKind *kind : {&transferHistory(), &resignationHistory(), &reinstatementHistory()}) {
        // Letter case is ignored, so PersonChang finds the transfer list as well.
        if (table.compare(QLatin1String(kind->table), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return nullptr;
}

std::optional<EmployeeNow> currentEmployeeNow(Database &db, const QString &bid)
{
    // Former holders of the number are excluded by sflz=0. Should several current rows carry it,
    // the lowest id wins, so repeated calls pick the same person.
    const ResultSet rs = db.query(QStringLiteral("select id, BID, Name, Department, WorkType, Business, Technical "
                                                 "from baseinfo where BID=? and sflz=0 order by id limit 1"),
                                  {bid});
    if (rs.isEmpty())
        return std::nullopt;
    const auto text = [&rs](const char *column) { return rs.text(0, QLatin1String(column)); };
    // The values are matched to the members of EmployeeNow by position. Six of them are strings,
    // so swapping two would compile and silently put, say, the post into the title.
    return EmployeeNow{rs.integer(0, QStringLiteral("id")), text("BID"),      text("Name"),     text("Department"),
                       text("WorkType"),                    text("Business"), text("Technical")};
}

std::optional<RecordRefusal> checkTransfer(const TransferEntry &entry)
{
    // Blanks count as empty, but one filled value is enough to pass. saveTransfer then writes all
    // four, so a value that should stay as it was must be in the entry too; leaving it blank
    // clears it in baseinfo.
    if (entry.department.trimmed().isEmpty() && entry.workType.trimmed().isEmpty() &&
        entry.business.trimmed().isEmpty() && entry.technical.trimmed().isEmpty())
        return hint(QStringLiteral("请输入调动后的信息！"), QStringLiteral("Department"));
    return std::nullopt;
}

void saveTransfer(Database &db, const EmployeeNow &employee, const TransferEntry &entry)
{
    // Both guards need a name, as a temporary would end with its own statement. Being declared
    // first, the command scope is destroyed last and spans the whole transaction.
    changelog::CommandScope command(QStringLiteral("员工调动"));
    Transaction transaction(db);
    // Through the write path: the transfer list shows the new row, and the history has it.
    insertRow(db, QStringLiteral("personchang"), QStringLiteral("ID"),
              {{QStringLiteral("ID"), db.nextId(QStringLiteral("personchang"), QStringLiteral("ID"))},
               {QStringLiteral("BID"), employee.bid},
               {QStringLiteral("ChangDate"), values::dateText(entry.date)},
               {QStringLiteral("OldDeaPart"), employee.department},
               {QStringLiteral("NewDeaPart"), entry.department},
               {QStringLiteral("OldWorkType"), employee.workType},
               {QStringLiteral("NewWorkType"), entry.workType.trimmed()},
               {QStringLiteral("OldTech"), employee.technical},
               {QStringLiteral("NewTech"), entry.technical.trimmed()},
               {QStringLiteral("OldBuss"), employee.business},
               {QStringLiteral("NewBuss"), entry.business.trimmed()},
               {QStringLiteral("Operator"), entry.operatorName},
               {QStringLiteral("Memo"), entry.memo.trimmed()}});
    // The personchang row takes its old values from the employee snapshot, not from this row, so
    // the snapshot should be loaded shortly before saving.
    updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), employee.rowId,
              {{QStringLiteral("Department"), entry.department.trimmed()},
               {QStringLiteral("WorkType"), entry.workType.trimmed()},
               {QStringLiteral("Technical"), entry.technical.trimmed()},
               {QStringLiteral("Business"), entry.business.trimmed()}});
    transaction.commit();
}

// The reason is the sole requirement here; date and operator are taken as they come.
std::optional<RecordRefusal> checkResignation(const ResignationEntry &entry)
{
    if (entry.reason.trimmed().isEmpty())
        return hint(QStringLiteral("请填写离职原因！"), QStringLiteral("Reason"));
    return std::nullopt;
}

void saveResignation(Database &db, const EmployeeNow &employee, const ResignationEntry &entry)
{
    changelog::CommandScope command(QStringLiteral("员工离职"));
    Transaction transaction(db);
    // The four values copied here stay unchanged in baseinfo, and kResignationHolder later
    // compares the two sets to find the person again. The snapshot must therefore match the stored
    // row; if it differs, the pairing falls back to counting rows per number.
    insertRow(db, QStringLiteral("lzda"), QStringLiteral("ID"),
              {{QStringLiteral("ID"), db.nextId(QStringLiteral("lzda"), QStringLiteral("ID"))},
               {QStringLiteral("BID"), employee.bid},
               {QStringLiteral("LZ_Date"), values::dateText(entry.date)},
               {QStringLiteral("LZ_Dept1"), employee.department},
               {QStringLiteral("LZ_GZ"), employee.workType},
               {QStringLiteral("LZ_ZW"), employee.business},
               {QStringLiteral("LZ_ZC"), employee.technical},
               {QStringLiteral("LZ_YY"), entry.reason.trimmed()},
               {QStringLiteral("LZ_Reg"), entry.operatorName}});
    // Exactly the employee the window shows, by its row key.
    updateRowWhile(db, QStringLiteral("baseinfo"), QStringLiteral("id"), employee.rowId, {{QStringLiteral("sflz"), 0}},
                   {{QStringLiteral("sflz"), 1}}, QStringLiteral("这位员工在数据库中已不存在或已经离职，离职没有保存。"),
                   RowHistory::ByCaller);
    // The update above was made with RowHistory::ByCaller, so the history entry is composed here,
    // where the change of sflz from 0 to 1 can be told in words, with date and reason.
    changelog::Entry left;
    left.table = QStringLiteral("baseinfo");
    left.rowKey = QString::number(employee.rowId);
    left.bid = employee.bid;
    left.name = employee.name;
    left.field = QStringLiteral("在职状态");
    left.oldValue = QStringLiteral("在职");
    // Passing both texts to one arg call fills the places in a single pass. With chained calls, a
    // %2 typed into the reason could be taken for a placeholder.
    left.newValue = QStringLiteral("离职（%1，%2）").arg(values::dateText(entry.date), entry.reason.trimmed());
    changelog::appendEntry(db, left);
    transaction.commit();
}

void removeFormerEmployee(Database &db, qint64 personId, const QString &bid)
{
    changelog::CommandScope command(QStringLiteral("删除离职员工档案"));
    Transaction transaction(db);
    // Asking for id and BID together also catches a row that has been renumbered since the list
    // was loaded, as saveReinstatement may do. No match gives a null value, which is refused just
    // like sflz 0.
    const QVariant left = db.scalar(QStringLiteral("select sflz from baseinfo where id=? and BID=?"), {personId, bid});
    if (left.isNull() || left.toLongLong() != 1)
        throw DbError(QStringLiteral("这条离职档案在数据库中已不存在或该员工已经复职，删除没有完成。"));
    // The test above must come first and in the same transaction, since the record of someone who
    // has returned must not be deleted.
    removePersons(db, {{personId, bid}});
    transaction.commit();
}

// ---------------------------------------------------------------- reinstatement

void openResignedEmployees(Database &db, ListModel &list, const QString &numberOrName)
{
    // Each resignation row once, with the former employee who left.
    QString sql = QStringLiteral("select lzda.*, baseinfo.Name, baseinfo.id as PersonId from lzda "
                                 "inner join baseinfo on baseinfo.id=%1 and baseinfo.sflz=1")
                      .arg(QLatin1String(kResignationHolder));
    // The join demands sflz=1 once more because the last fallback of the holder expression can
    // yield a current employee; such a resignation row is dropped from the list.
    QVariantList params;
    // An empty text lists everybody. Otherwise the value is bound twice, once for each question
    // mark, and the order clause is added last so that it follows the optional condition.
    if (!numberOrName.isEmpty()) {
        sql += QStringLiteral(" where (lzda.BID=? or baseinfo.Name=?)");
        params = {numberOrName, numberOrName};
    }
    list.open(db, sql + QStringLiteral(" order by lzda.ID"), params);
}

// Expects a row loaded by openResignedEmployees, as PersonId exists just in that query.
ResignedEmployee resignedEmployeeAt(const ListModel &list, int row)
{
    const auto text = [&list, row](const char *column) { return list.text(row, QLatin1String(column)); };
    ResignedEmployee e;
    // Two keys are kept because saveReinstatement touches two rows: this one deletes the lzda row,
    // personId updates the baseinfo row. The query's alias PersonId separates them, as ID and id
    // differ in case alone.
    e.resignationId = list.integer(row, QStringLiteral("ID"));
    e.personId = list.integer(row, QStringLiteral("PersonId"));
    e.bid = text("BID");
    e.name = text("Name");
    e.leftOn = text("LZ_Date");
    e.department = text("LZ_Dept1");
    e.workType = text("LZ_GZ");
    e.technical = text("LZ_ZC");
    e.business = text("LZ_ZW");
    e.reason = text("LZ_YY");
    e.registeredBy = text("LZ_Reg");
    return e;
}

std::optional<RecordRefusal> checkReinstatement(const std::optional<ResignedEmployee> &chosen,
                                                const ReinstatementEntry &entry)
{
    // The choice is tested before the inputs, so the operator is sent to the list first and to the
    // fields afterwards; the first failure ends the check.
    if (!chosen || chosen->bid.isEmpty())
        return hint(QStringLiteral("请先在表格里选取要复职的人员！"), QStringLiteral("List"));
    if (entry.department.trimmed().isEmpty())
        return hint(QStringLiteral("部门不能为空！"), QStringLiteral("Department"));
    if (entry.reason.trimmed().isEmpty())
        return hint(QStringLiteral("请填写复职原因！"), QStringLiteral("Reason"));
    return std::nullopt;
}

namespace {

// Former holders do not block a number. That includes the returning person, whose own row still
// has sflz 1 at this point.
bool heldByCurrentEmployee(Database &db, const QString &bid)
{
    return db.scalar(QStringLiteral("select count(*) from baseinfo where BID=? and sflz=0"), {bid}).toLongLong() > 0;
}

// "A" … "Z", "AA" … "AZ", "BA" …: the suffixes in the order they are tried.
QString letterSuffix(int index)
{
    QString suffix;
    // Works like base 26 without a zero digit, hence the n - 1. Index 25 gives n = 26, so Z, and
    // stops; index 26 gives n = 27, so A with n = 1 left, then another A, making AA; index 27
    // makes AB.
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        suffix.prepend(QChar(u'A' + (n - 1) % 26));
    return suffix;
}

} // namespace

QString reinstatementNumber(Database &db, const QString &bid)
{
    if (!heldByCurrentEmployee(db, bid))
        return bid;
    // The loop has no upper limit but ends, since each candidate is new and the table is finite.
    // The letter is added to the full number: if 0012A is itself taken, the next try is 0012AA,
    // not 0012B.
    for (int i = 0;; ++i) {
        const QString candidate = bid + letterSuffix(i);
        if (!heldByCurrentEmployee(db, candidate))
            return candidate;
    }
}

// Meant for the case where reinstatementNumber returned something other than the old number.
QString renumberedMessage(const QString &oldNumber, const QString &newNumber)
{
    return QStringLiteral("当前已存在〖%1〗编号,该复职人员\n\n编号系统将重新命名为〖%2〗！").arg(oldNumber, newNumber);
}

void saveReinstatement(Database &db, const ResignedEmployee &chosen,
                       const ReinstatementEntry &entry, const QString &newNumber)
{
    changelog::CommandScope command(QStringLiteral("员工复职"));
    Transaction transaction(db);
    // The number was picked before this transaction began, so it is tested again. This must happen
    // before the update below: afterwards the returning person is a current holder too, and the
    // test would refuse every reinstatement.
    if (heldByCurrentEmployee(db, newNumber))
        throw DbError(QStringLiteral("编号〖%1〗已被其他在职员工使用，复职没有保存。").arg(newNumber));
    // Exactly the employee the window shows, by row key, and only while still left.
    updateRowWhile(db, QStringLiteral("baseinfo"), QStringLiteral("id"), chosen.personId, {{QStringLiteral("sflz"), 1}},
                   {{QStringLiteral("BID"), newNumber},
                    {QStringLiteral("sflz"), 0},
                    {QStringLiteral("Department"), entry.department.trimmed()},
                    {QStringLiteral("WorkType"), entry.workType.trimmed()},
                    {QStringLiteral("Technical"), entry.technical.trimmed()},
                    {QStringLiteral("Business"), entry.business.trimmed()}},
                   QStringLiteral("这位员工在数据库中已不存在或已经复职，复职没有保存。"), RowHistory::ByCaller);
    // Takes the values at leaving from the chosen record, because its lzda row is deleted next and
    // fzda is then the place where they are kept.
    insertRow(db, QStringLiteral("fzda"), QStringLiteral("ID"),
              {{QStringLiteral("ID"), db.nextId(QStringLiteral("fzda"), QStringLiteral("ID"))},
               {QStringLiteral("BID"), newNumber},
               {QStringLiteral("Lz_Date"), chosen.leftOn},
               {QStringLiteral("Lz_Dept1"), chosen.department},
               {QStringLiteral("Lz_WorkType"), chosen.workType},
               {QStringLiteral("Lz_Zw"), chosen.business},
               {QStringLiteral("Lz_Zc"), chosen.technical},
               {QStringLiteral("Lz_Reson"), chosen.reason},
               {QStringLiteral("LZ_Reg"), chosen.registeredBy},
               {QStringLiteral("Fz_Dept1"), entry.department.trimmed()},
               {QStringLiteral("Fz_WorkType"), entry.workType.trimmed()},
               {QStringLiteral("Fz_Zc"), entry.technical.trimmed()},
               {QStringLiteral("Fz_Zw"), entry.business.trimmed()},
               {QStringLiteral("Fz_Date"), values::dateText(entry.date)},
               {QStringLiteral("Fz_Reson"), entry.reason.trimmed()},
               {QStringLiteral("Fz_Reg"), entry.operatorName}});
    try {
        // The deletion also keeps kResignationHolder right. It pairs lzda rows with former holders
        // by counting both, and this person has just stopped being a former holder; a leftover row
        // would shift the pairing for others with the same number.
        deleteRow(db, QStringLiteral("lzda"), QStringLiteral("ID"), chosen.resignationId);
    } catch (const MissingRowError &) {
        // Replaces the general missing row error with a message the operator can act on. Leaving
        // here skips the commit, so the update and the fzda row are not kept either.
        throw DbError(QStringLiteral("这条离职记录在数据库中已不存在，复职没有保存。"));
    }
    // What the employee's record holds now against what it held on leaving.
    changelog::Writer history(db);
    // One entry is reused for all lines of this change: row key, number and name stay, while field
    // and values are overwritten before each append. The new number is used, since the row now
    // carries it.
    changelog::Entry back;
    back.table = QStringLiteral("baseinfo");
    back.rowKey = QString::number(chosen.personId);
    back.bid = newNumber;
    back.name = chosen.name;
    // Unchanged values are skipped. Someone returning under the old number to the same department,
    // but with a new post, gets a line for the post and none for the other two.
    const auto field = [&](const QString &column, const QString &before, const QString &after) {
        if (before == after)
            return;
        back.field = changelog::columnCaption(QStringLiteral("baseinfo"), column);
        back.oldValue = before;
        back.newValue = after;
        history.append(back);
    };
    field(QStringLiteral("BID"), chosen.bid, newNumber);
    field(QStringLiteral("Department"), chosen.department, entry.department.trimmed());
    field(QStringLiteral("WorkType"), chosen.workType, entry.workType.trimmed());
    field(QStringLiteral("Technical"), chosen.technical, entry.technical.trimmed());
    field(QStringLiteral("Business"), chosen.business, entry.business.trimmed());
    // This line is written even when none of the values differ, so the return itself is recorded
    // in any case.
    back.field = QStringLiteral("在职状态");
    back.oldValue = QStringLiteral("离职");
    back.newValue = QStringLiteral("复职（%1，%2）").arg(values::dateText(entry.date), entry.reason.trimmed());
    history.append(back);
    // Everything above, history included, takes effect together here; an exception on the way
    // leaves the person as resigned.
    transaction.commit();
}

} // namespace qh
