/*
 * Runs the program's write operations through fault sweeps. Each test lists write paths, made of a
 * name, a step that prepares an archive, the write itself and, for some, a check of the state
 * afterwards, and passes them in turn to sweepWritePath. Lists that a check compares with the
 * archive live outside the write and are shared between runs, so the writes close and load them
 * anew. Figures are reported before failures are looked at, and the first path that fails ends its
 * test.
 */
#include "faults/SweepArchives.h"
#include "support/DocumentFiles.h"
#include "support/FaultSweep.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "admin/UnitSettings.h"
#include "personnel/PersonnelList.h"
#include "data/BaseSettings.h"
#include "personnel/PersonnelRemoval.h"
#include "changes/ChangeRules.h"
#include "codes/CodeTables.h"
#include "codes/DepartmentRules.h"
#include "data/ListModel.h"
#include "documents/DocumentRules.h"
#include "maintenance/Maintenance.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// The name must be one that findRecordKind knows, because the result is dereferenced at once.
const RecordKind &kindOf(const char *table)
{
    return *findRecordKind(QString::fromLatin1(table));
}

// The kind's list with the record of `id` as the current one.
void openAt(Database &db, ListModel &list, const RecordKind &kind, qint64 id)
{
    list.close();
    openRecordList(db, list, kind);
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.integer(row, QStringLiteral("ID")) == id)
            list.setCurrentRow(row);
    }
}

// An open list holds what the table holds after any run (a list whose
// opening failed shows nothing).
void listMatchesTable(TempArchive &archive, ListModel &list, const char *table)
{
    if (!list.isOpen())
        return;
    const int rows = archive.db().scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
    EXPECT_EQ(list.rowCount(), rows) << table << ": the list shows a row the archive does not hold, or lacks one";
}

} // namespace

TEST(FaultSweeps, SideRecordsSurviveAFaultAtEveryCall)
{
    // Declared before the paths because their functions capture it by reference and run later,
    // inside the sweep.
    ListModel list;
    const std::vector<WritePath> paths = {
        {"contract add", threeEmployees,
         [&list](TempArchive &a) {
             list.close();
             openRecordList(a.db(), list, kindOf("ldht"));
             addRecord(a.db(), kindOf("ldht"),
                       {QStringLiteral("0002"), QStringLiteral("员工2"),
                        {{QStringLiteral("StartDate"), QStringLiteral("2027-01-01")},
                         {QStringLiteral("EndDate"), QStringLiteral("2029-12-31")}}});
         },
         [&list](TempArchive &a) { listMatchesTable(a, list, "ldht"); }},
        {"contract change", threeEmployees,
         [&list](TempArchive &a) {
             openAt(a.db(), list, kindOf("ldht"), 2);
             changeRecord(a.db(), kindOf("ldht"), list.currentKey().toLongLong(),
                          {QStringLiteral("0002"), QStringLiteral("员工2"),
                           {{QStringLiteral("StartDate"), QStringLiteral("2024-01-01")},
                            {QStringLiteral("EndDate"), QStringLiteral("2030-06-30")}}});
         }},
        {"contract delete", threeEmployees,
         [&list](TempArchive &a) {
             openAt(a.db(), list, kindOf("ldht"), 3);
             deleteRecord(a.db(), kindOf("ldht"), list.currentKey().toLongLong());
         },
         [&list](TempArchive &a) { listMatchesTable(a, list, "ldht"); }},
        {"leave return", threeEmployees,
         [&list](TempArchive &a) {
             openAt(a.db(), list, kindOf("qingjia"), 1);
             // Unlike the full change of a contract above, this call also names the columns it is
             // about, here Zt alone, and the values passed hold nothing but that column.
             changeRecordColumns(a.db(), kindOf("qingjia"), list.currentKey().toLongLong(),
                                 {QStringLiteral("0001"), QStringLiteral("员工1"), {{QStringLiteral("Zt"), QStringLiteral("已销假")}}},
                                 {QStringLiteral("Zt")});
         }},
        {"party dues add", threeEmployees,
         [&list](TempArchive &a) {
             list.close();
             openRecordList(a.db(), list, kindOf("dfgl"));
             addRecord(a.db(), kindOf("dfgl"),
                       {QStringLiteral("0001"), QStringLiteral("员工1"),
                        {{QStringLiteral("JF_StartDate"), QStringLiteral("2026-01-01")},
                         {QStringLiteral("JF_EndDate"), QStringLiteral("2026-12-31")},
                         {QStringLiteral("JF_Money"), QStringLiteral("120")},
                         {QStringLiteral("Ljjfcs"), QStringLiteral("1")}}});
         },
         [&list](TempArchive &a) { listMatchesTable(a, list, "dfgl"); }},
    };
    for (const WritePath &path : paths) {
        const SweepFigures figures = sweepWritePath(path);
        report(path.name, figures);
        // A sweep without a single point would have tried no fault and still pass, so the number
        // is checked as well.
        EXPECT_GT(figures.points, 0) << path.name;
        // Looks at failures of any kind, including EXPECTs inside the checks. Stopping here keeps
        // one broken path from being buried under the messages of those after it.
        if (HasFailure())
            return;
    }
}

namespace {

TransferEntry transferTo(const char *department)
{
    TransferEntry entry;
    // A fixed date, so that a run gives the same data on any day.
    entry.date = QDate(2026, 12, 14);
    entry.operatorName = QStringLiteral("管理员");
    entry.department = QString::fromUtf8(department);
    return entry;
}

// Employee 0003 has left.
void oneHasLeft(TempArchive &archive)
{
    threeEmployees(archive);
    ListModel personnel;
    loadPersonnelList(archive.db(), personnel);
    ResignationEntry entry{QDate(2026, 11, 30), QStringLiteral("管理员"), QStringLiteral("合同到期")};
    // The employee is dereferenced without a test, so 0003 must be a current employee when this
    // runs, as threeEmployees leaves it. The resignation is dated two weeks before the
    // reinstatement that builds on it.
    saveResignation(archive.db(), *currentEmployeeNow(archive.db(), QStringLiteral("0003")), entry);
}

} // namespace

TEST(FaultSweeps, PersonnelChangesSurviveAFaultAtEveryCall)
{
    ListModel personnel;
    // Counts only rows with sflz=0, because baseinfo keeps the row of someone who has left: the
    // archive deletion below still finds 0003 there. Comparing with the whole table would fail
    // after a resignation.
    const auto personnelMatches = [&personnel](TempArchive &a) {
        if (!personnel.isOpen())
            return;
        const int current = a.db().scalar(QStringLiteral("select count(*) from baseinfo where sflz=0")).toInt();
        EXPECT_EQ(personnel.rowCount(), current) << "the personnel list shows what the archive holds";
    };
    const std::vector<WritePath> paths = {
        {"transfer", threeEmployees,
         [&personnel](TempArchive &a) {
             personnel.close();
             loadPersonnelList(a.db(), personnel);
             saveTransfer(a.db(), *currentEmployeeNow(a.db(), QStringLiteral("0001")), transferTo("财务部"));
         },
         personnelMatches},
        {"resignation", threeEmployees,
         [&personnel](TempArchive &a) {
             personnel.close();
             loadPersonnelList(a.db(), personnel);
             saveResignation(a.db(), *currentEmployeeNow(a.db(), QStringLiteral("0002")),
                             {QDate(2026, 12, 14), QStringLiteral("管理员"), QStringLiteral("个人原因")});
         },
         personnelMatches},
        {"reinstatement", oneHasLeft,
         [&personnel](TempArchive &a) {
             personnel.close();
             loadPersonnelList(a.db(), personnel);
             ListModel former;
             openResignedEmployees(a.db(), former);
             // Row 0 is 0003, the one person oneHasLeft has made resign. The choice is made inside
             // the write, so reading the former employees and working out the number belong to the
             // run being swept.
             const ResignedEmployee chosen = resignedEmployeeAt(former, 0);
             ReinstatementEntry entry;
             entry.department = QStringLiteral("技术部");
             entry.date = QDate(2026, 12, 14);
             entry.reason = QStringLiteral("返聘");
             entry.operatorName = QStringLiteral("管理员");
             saveReinstatement(a.db(), chosen, entry, reinstatementNumber(a.db(), chosen.bid));
         },
         personnelMatches},
        {"former employee's archive deletion", oneHasLeft,
         [](TempArchive &a) {
             // The id is looked up by BID in each run instead of being assumed. The person must
             // already have left, which is why this path starts from oneHasLeft.
             const qint64 id = a.db().scalar(QStringLiteral("select id from baseinfo where BID='0003'")).toLongLong();
             removeFormerEmployee(a.db(), id, QStringLiteral("0003"));
         }},
        {"employees with side records deleted", threeEmployees,
         [](TempArchive &a) {
             const ResultSet rows = a.db().query(QStringLiteral("select id, BID from baseinfo where BID in ('0001','0002')"));
             QList<PersonRow> chosen;
             // Copies ids and numbers out of the result before the removal starts. Two of the
             // three employees are chosen, so the archive still holds one after a successful run.
             for (int r = 0; r < rows.rowCount(); ++r)
                 chosen.append({rows.integer(r, QStringLiteral("id")), rows.text(r, QStringLiteral("BID"))});
             removePersons(a.db(), chosen);
         }},
        {"seniority recomputed",
         [](TempArchive &a) {
             threeEmployees(a);
             // Gives all employees both dates, so the recomputation has values to work from. It
             // belongs to the preparation and not to the write, which receives its reference day
             // as an argument instead of using today's.
             a.db().exec(QStringLiteral("update baseinfo set JobDate='2000-03-01', EmployDate='2010-05-01'"));
         },
         [](TempArchive &a) { recomputeSeniority(a.db(), QDate(2026, 12, 14)); }},
        {"initialisation", threeEmployees, [](TempArchive &a) { initialiseArchive(a.db()); }},
    };
    for (const WritePath &path : paths) {
        const SweepFigures figures = sweepWritePath(path);
        report(path.name, figures);
        if (HasFailure())
            return;
    }
}

TEST(FaultSweeps, CodesOperatorsAndSettingsSurviveAFaultAtEveryCall)
{
    ListModel list;
    // The functions below capture this reference, so it has to outlive the sweep loop. The table
    // name must be a known one, as the result is dereferenced at once.
    const CodeTableKind &nations = *findCodeTableKind(QStringLiteral("nationset"));
    const std::vector<WritePath> paths = {
        {"code value added", threeEmployees,
         [&](TempArchive &a) {
             list.close();
             openCodeList(a.db(), list, nations);
             addCodeValue(a.db(), nations, QStringLiteral("新民族"));
         }},
        {"code value renamed",
         [](TempArchive &a) {
             threeEmployees(a);
             // Makes the employees use the value that is about to be renamed, so the rename meets
             // a value in use and not only an entry in the code table.
             a.db().exec(QStringLiteral("update baseinfo set Nation='汉族'"));
         },
         [&](TempArchive &a) {
             list.close();
             openCodeList(a.db(), list, nations);
             // Finds the row by its text because the key is not known here; renameCodeValue then
             // takes the key from the current row. The value has to be in the table, or the rename
             // would act on another row.
             for (int row = 0; row < list.rowCount(); ++row) {
                 if (list.text(row, QString::fromLatin1(nations.valueColumn)) == QStringLiteral("汉族"))
                     list.setCurrentRow(row);
             }
             renameCodeValue(a.db(), nations, list.currentKey().toLongLong(), QStringLiteral("汉"));
         }},
        {"department added", threeEmployees,
         [](TempArchive &a) { addDepartment(a.db(), DepartmentNode{}, QStringLiteral("新部门")); }},
        {"department renamed",
         [](TempArchive &a) {
             threeEmployees(a);
             addDepartment(a.db(), DepartmentNode{}, QStringLiteral("旧部门"));
         },
         [](TempArchive &a) {
             // The node is written out by hand instead of being read from the archive, so its name
             // and its place under the root must agree with the department added in the
             // preparation.
             renameDepartment(a.db(), DepartmentNode{1, QStringLiteral("旧部门"), QString::fromUtf8(kDepartmentRoot)},
                              QStringLiteral("新部门"));
         }},
        {"operator's password", threeEmployees,
         [](TempArchive &a) { setOperatorPassword(a.db(), QStringLiteral("管理员"), QStringLiteral("新口令")); }},
        {"operator added", threeEmployees,
         [&](TempArchive &a) {
             list.close();
             openOperatorList(a.db(), list);
             addOperator(a.db(), QStringLiteral("录入员"), QStringLiteral("口令"));
         }},
        {"permissions stored", threeEmployees,
         [&](TempArchive &a) {
             list.close();
             openPermissionList(a.db(), list);
             list.setCurrentRow(0);
             // Key and user name both come from row 0, so they belong to the same operator. The
             // permissions held so far are read just before and passed along with the new pair.
             storePermissions(a.db(), list.currentKey().toLongLong(),
                              grantedPermissions(a.db(), list.fieldText(QStringLiteral("username"))),
                              {QStringLiteral("export"), QStringLiteral("printinfo")});
         }},
        {"unit settings", threeEmployees,
         [](TempArchive &a) {
             const ShownSettings shown = readShownSettings(a.db());
             // Edits a copy and leaves the settings as they were read, because the save takes
             // both: what was shown and what is to be stored.
             BaseSettings settings = shown.shown;
             settings.title = QStringLiteral("青禾新单位");
             settings.fr = QStringLiteral("赵六");
             saveUnitInfo(a.db(), shown, settings, true);
         }},
        {"other parameters", threeEmployees,
         [](TempArchive &a) {
             const ShownSettings shown = readShownSettings(a.db());
             BaseSettings settings = shown.shown;
             settings.alerHetong = 9;
             // Inverted rather than set to a fixed value, so that it is a change whatever the
             // archive holds.
             settings.isAdd = !settings.isAdd;
             saveOtherParameters(a.db(), shown, settings);
         }},
    };
    for (const WritePath &path : paths) {
        const SweepFigures figures = sweepWritePath(path);
        report(path.name, figures);
        if (HasFailure())
            return;
    }
}

TEST(FaultSweeps, DocumentsSurviveAFaultAtEveryCall)
{
    // A file a little larger than one chunk of the blob writes.
    QTemporaryDir folder;
    // The folder is removed when the test ends, so it is declared outside the paths: the writes
    // read this file again in each run.
    const QString scan = QDir(folder.path()).filePath(QStringLiteral("合同.pdf"));
    {
        // The inner block closes the file before anything reads it; bytes still in the buffer
        // would otherwise be missing from the scan. With 5000 bytes beyond one chunk, the blob
        // needs at least two writes, so a fault can also fall between them.
        QFile file(scan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qh::test::scanOf(scan, qh::test::patterned(Database::kBlobChunkBytes + 5000)));
    }
    const auto personId = [](TempArchive &a) {
        return a.db().scalar(QStringLiteral("select id from baseinfo order by id limit 1")).toLongLong();
    };
    // Used as the preparation for changing and removing, so that adding the document is not part
    // of the write being swept.
    const auto withDocument = [&](TempArchive &a) {
        threeEmployees(a);
        documents::addDocument(a.db(), personId(a), scan, {QStringLiteral("劳动合同"), QStringLiteral("合同"), {}}, {},
                               QDate(2026, 12, 14));
    };
    // Relies on withDocument adding just one document to a new archive. If the preparation added
    // others before it, this id would have to be looked up.
    const qint64 firstDocument = 1;
    const std::vector<WritePath> paths = {
        {"document added", threeEmployees,
         [&](TempArchive &a) {
             documents::addDocument(a.db(), personId(a), scan,
                                    {QStringLiteral("劳动合同"), QStringLiteral("合同"), QDate(2027, 6, 30)}, {},
                                    QDate(2026, 12, 14));
         }},
        {"document changed", withDocument,
         [&](TempArchive &a) {
             // Passes the details as stored and the new ones side by side. All three differ: the
             // type, the title and the date, which was empty before.
             documents::changeDocument(a.db(), firstDocument, documents::detailsOf(a.db(), firstDocument),
                                       {QStringLiteral("其他"), QStringLiteral("旧合同"), QDate(2027, 1, 1)});
         }},
        {"document removed", withDocument, [&](TempArchive &a) { documents::removeDocument(a.db(), firstDocument); }},
    };
    for (const WritePath &path : paths) {
        const SweepFigures figures = sweepWritePath(path);
        report(path.name, figures);
        if (HasFailure())
            return;
    }
}

