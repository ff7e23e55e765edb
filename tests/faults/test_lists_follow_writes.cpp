// Every write path with the lists that show its tables open: after the write,
// each open list holds what a fresh read of its statement holds, so no write
// leaves a list showing a row that changed, went or came unannounced.
#include "faults/SweepArchives.h"
#include "support/TempArchive.h"

#include "changes/ChangeRules.h"
#include "admin/OperatorRules.h"
#include "admin/UnitSettings.h"
#include "codes/CodeTables.h"
#include "codes/DepartmentRules.h"
#include "maintenance/Maintenance.h"
#include "personnel/GridSettings.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "personnel/PersonnelList.h"
#include "personnel/PersonnelRemoval.h"
#include "records/RecordRules.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qh;
using namespace qh::test;

namespace {

// The result of the lookup is dereferenced unchecked, so the table must be one that findRecordKind
// knows.
const RecordKind &sideKind(const char *table)
{
    return *findRecordKind(QString::fromLatin1(table));
}

// Carries the same precondition for history tables; the constructor below calls it only after
// findHistoryKind has recognised the name.
const RecordKind &historyKind(const char *table)
{
    return *findHistoryKind(QString::fromLatin1(table));
}

// The lists a clerk may have open: the personnel list and the lists of the tables a write writes.
struct OpenLists {
    // The personnel list is opened in every case, even when the table list is empty. A plain name
    // opens a record or history list, and a name with a colon opens a whole table in the order of
    // the given column.
    OpenLists(Database &db, const QStringList &tables)
    {
        open(db, QStringLiteral("personnel"), [](Database &d, ListModel &l) { loadPersonnelList(d, l); });
        for (const QString &table : tables) {
            // A table of settings or codes, shown whole as its window lists it.
            if (table.contains(QLatin1Char(':'))) {
                // "department_set:id" splits into the table department_set and the key id, which
                // gives "select * from department_set order by id".
                const QString name = table.section(QLatin1Char(':'), 0, 0);
                const QString key = table.section(QLatin1Char(':'), 1);
                // Name and key are captured by value because the opener is stored and called again
                // in expectFresh, long after these loop variables are gone.
                open(db, name, [name, key](Database &d, ListModel &l) {
                    l.open(d, QStringLiteral("select * from %1 order by %2").arg(name, key));
                    l.setWriteTarget(name, key);
                });
                continue;
            }
            // Held as a byte array and copied into the opener, so the pointer passed to the kind
            // lookup is still valid when the opener runs a second time.
            const QByteArray name = table.toLatin1();
            const bool history = findHistoryKind(table) != nullptr;
            open(db, table, [name, history](Database &d, ListModel &l) {
                openRecordList(d, l, history ? historyKind(name.constData()) : sideKind(name.constData()));
            });
        }
    }

    // Opens a list, fills it completely and keeps it with its opener. Filling before the write
    // matters: rows read only afterwards would be fresh anyway and could hide a missed
    // announcement.
    void open(Database &db, const QString &name, const std::function<void(Database &, ListModel &)> &opener)
    {
        // A model cannot be copied or moved, so it lives on the heap and keeps its address while
        // the vector grows.
        auto list = std::make_unique<ListModel>();
        opener(db, *list);
        list->completeFill();
        lists.push_back({name, opener, std::move(list)});
    }

    // Each row as one line of its cells, in the list's order made irrelevant.
    static QStringList rowsOf(ListModel &list)
    {
        // Filled again before counting, so rows that came with the write are compared too.
        list.completeFill();
        QStringList rows;
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list.columnCount(); ++c)
                cells << list.index(r, c).data(Qt::EditRole).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Sorting drops the position of a row from the comparison but keeps duplicates: a row
        // shown twice still differs from the same row shown once.
        rows.sort();
        return rows;
    }

    // Runs each stored opener on a new model and compares the cell texts of both. It must be
    // called after the write; before it, both sides would agree trivially.
    void expectFresh(Database &db, const char *write)
    {
        for (auto &[name, opener, list] : lists) {
            ListModel fresh;
            opener(db, fresh);
            // An expectation, not an assertion, so one stale list does not hide the others.
            EXPECT_EQ(rowsOf(*list), rowsOf(fresh)) << write << ": the " << name.toStdString() << " list did not follow";
        }
    }

    // The opener stays beside its list so that the fresh read uses exactly the statement the open
    // list was built from.
    struct Entry {
        QString name;
        std::function<void(Database &, ListModel &)> opener;
        std::unique_ptr<ListModel> list;
    };
    std::vector<Entry> lists;
};

// The start date is always 2024-01-01, so two entries for the same employee differ in the end date
// alone.
RecordEntry contractOf(const char *bid, const char *end)
{
    return {QString::fromLatin1(bid), {},
            {{QStringLiteral("StartDate"), QStringLiteral("2024-01-01")}, {QStringLiteral("EndDate"), QString::fromLatin1(end)}}};
}

} // namespace

// For each write a new archive is filled, the lists are opened, the write runs and the lists are
// compared. The lists must be open before the write, because a list opened later could not have
// missed anything.
TEST(ListsFollowWrites, EveryWritePathLeavesTheOpenListsAsAFreshReadShowsThem)
{
    const struct {
        const char *name;
        QStringList tables; // whose lists are open beside the personnel list
        std::function<void(TempArchive &)> write;
    } paths[] = {
        {"contract added", {QStringLiteral("ldht")},
         [](TempArchive &a) { addRecord(a.db(), sideKind("ldht"), contractOf("0002", "2029-12-31")); }},
        {"contract changed as shown", {QStringLiteral("ldht")},
         [](TempArchive &a) {
             // The call receives the end date as it was read, the entry as it was shown and the
             // entry wanted. Only the end date differs between the last two, moving from
             // 2026-12-31 to 2030-06-30.
             const Record read{{QStringLiteral("EndDate"), QStringLiteral("2026-12-31")}};
             changeRecordAsShown(a.db(), sideKind("ldht"), 2, read, contractOf("0002", "2026-12-31"),
                                 contractOf("0002", "2030-06-30"));
         }},
        {"contract deleted", {QStringLiteral("ldht")}, [](TempArchive &a) { deleteRecord(a.db(), sideKind("ldht"), 3); }},
        {"party dues paid (the employee's chain follows)", {QStringLiteral("dfgl")},
         [](TempArchive &a) {
             addRecord(a.db(), sideKind("dfgl"),
                       {QStringLiteral("0001"), {},
                        {{QStringLiteral("JF_StartDate"), QStringLiteral("2026-01-01")},
                         {QStringLiteral("JF_EndDate"), QStringLiteral("2026-12-31")},
                         {QStringLiteral("JF_Money"), QStringLiteral("120")},
                         {QStringLiteral("Ljjfcs"), QStringLiteral("1")}}});
         }},
        {"transfer", {QStringLiteral("personchang")},
         [](TempArchive &a) {
             // The employee is read from the archive at this moment and dereferenced unchecked, so
             // 0001 must exist in the filled archive.
             saveTransfer(a.db(), *currentEmployeeNow(a.db(), QStringLiteral("0001")),
                          {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("财务部"), {}, {}, {}, {}});
         }},
        {"resignation and reinstatement", {QStringLiteral("lzda"), QStringLiteral("fzda")},
         [](TempArchive &a) {
             saveResignation(a.db(), *currentEmployeeNow(a.db(), QStringLiteral("0002")),
                             {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("个人原因")});
             // The reinstatement starts from a row of the resigned employees, which exists only
             // once the resignation above is saved. The list is narrowed to 0002, so row 0 is that
             // person.
             ListModel resigned;
             openResignedEmployees(a.db(), resigned, QStringLiteral("0002"));
             saveReinstatement(a.db(), resignedEmployeeAt(resigned, 0),
                               {QStringLiteral("销售部"), {}, {}, {}, QDate(2026, 6, 1), QStringLiteral("返聘"),
                                QStringLiteral("管理员")},
                               QStringLiteral("0002"));
         }},
        {"code value renamed with its employees", {},
         [](TempArchive &a) {
             const CodeTableKind *nations = findCodeTableKind(QStringLiteral("nationset"));
             // The id is looked up by its text. The setup below gives this same nation to all
             // employees, so the rename has personnel rows to change as well as the code table.
             const qint64 han = a.db().scalar(QStringLiteral("select id from nation_set where nation='汉族'")).toLongLong();
             renameCodeValue(a.db(), *nations, han, QStringLiteral("汉"));
         }},
        {"employee removed with the records", {QStringLiteral("ldht"), QStringLiteral("qingjia")},
         [](TempArchive &a) { removePersons(a.db(), {{1, QStringLiteral("0001")}}); }},
        {"seniority recomputed", {}, [](TempArchive &a) { recomputeSeniority(a.db(), QDate(2026, 12, 14)); }},
        {"departments added, renamed and removed", {QStringLiteral("department_set:id")},
         [](TempArchive &a) {
             // The steps build on one another, and each node must describe the tree as it stands
             // at that moment: level, own name and the name above it.
             const DepartmentNode top{0, {}, {}};
             // A failed assertion leaves only this function, not the test, so the lists are still
             // compared afterwards.
             ASSERT_EQ(addDepartment(a.db(), top, QStringLiteral("审计部")), DepartmentResult::Done);
             const DepartmentNode audit{1, QStringLiteral("审计部"), {}};
             ASSERT_EQ(addDepartment(a.db(), audit, QStringLiteral("内审组")), DepartmentResult::Done);
             ASSERT_EQ(renameDepartment(a.db(), audit, QStringLiteral("监察部")), DepartmentResult::Done);
             // The group was added under 审计部 but is addressed under 监察部, since the rename in
             // between changed the name of its parent.
             const DepartmentNode group{2, QStringLiteral("内审组"), QStringLiteral("监察部")};
             ASSERT_EQ(deleteDepartment(a.db(), group, {}), DepartmentResult::Done);
         }},
        {"item renamed and captions restored", {QStringLiteral("zdsz:id"), QStringLiteral("fieldshow:id")},
         [](TempArchive &a) {
             // The rename and the restoring both run before the comparison, so the lists have to
             // follow two writes in a row, not just one.
             renameItem(a.db(), QStringLiteral("Nation"), QStringLiteral("民族"), QStringLiteral("族别"));
             restoreDefaultItemNames(a.db());
         }},
        {"grid columns stored", {QStringLiteral("fieldshow:id")},
         [](TempArchive &a) {
             storeGridLayout(a.db(), {{QStringLiteral("Name"), 120, 2}});
             storeShownFields(a.db(), {QStringLiteral("姓名")}, {QStringLiteral("民族")});
         }},
        {"permissions granted", {QStringLiteral("operator:id")},
         [](TempArchive &a) {
             // The new operator's id is needed for the second step. The open list must therefore
             // show a row that was added and then changed.
             const qint64 clerk = addOperator(a.db(), QStringLiteral("录入员"), QStringLiteral("口令"));
             storePermissions(a.db(), clerk, {}, {QStringLiteral("export")});
         }},
        {"archive emptied", {QStringLiteral("ldht")}, [](TempArchive &a) { initialiseArchive(a.db()); }},
        {"employee renamed and moved (the side lists show name and department)",
         {QStringLiteral("ldht"), QStringLiteral("qingjia"), QStringLiteral("lzda")},
         [](TempArchive &a) {
             // Only baseinfo is written, yet the open side lists take name and department from it,
             // so they have to follow a write to a table that is not their own.
             updateRow(a.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), 2,
                       {{QStringLiteral("Name"), QStringLiteral("李四新")}, {QStringLiteral("Department"), QStringLiteral("审计部")}});
         }},
    };
    for (const auto &path : paths) {
        // Each case starts from a new archive, so the fixed ids and numbers used above hold
        // whatever an earlier case deleted.
        TempArchive archive;
        threeEmployees(archive);
        // Dates the recomputation turns into new seniorities, a nation the rename renames.
        archive.db().exec(QStringLiteral("update baseinfo set Nation='汉族', JobDate='2000-09-01', EmployDate='2010-03-01', "
                                         "gl=0, bdwgl=0"));
        // Declared after the archive, so the lists are destroyed before the database they read.
        OpenLists lists(archive.db(), path.tables);
        path.write(archive);
        lists.expectFresh(archive.db(), path.name);
    }
}
