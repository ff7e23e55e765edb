// Two programs on one archive: a window shows a row, another program changes
// it, the window saves. The save writes only what its operator changed, never
// turns the other program's value back, and refuses (naming the item) when
// both changed the same thing.
#include "faults/SweepArchives.h"
#include "support/TempArchive.h"

#include "admin/OperatorRules.h"
#include "admin/UnitSettings.h"
#include "changes/ChangeRules.h"
#include "codes/DepartmentRules.h"
#include "data/Database.h"
#include "documents/DocumentRules.h"
#include "support/DocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// A window's save between its showing and another program's write, with what the archive holds afterwards.
struct Case {
    const char *name;
    // Gets the archive's own connection first, playing the window, then a second connection on the
    // same file, playing the other program.
    std::function<void(Database &own, Database &other)> showChangeAndSave;
};

// Turns the outcome of a save into a text: the message of the AppError it threw, or an empty
// string when it returned normally. An empty result therefore means the save was accepted. An
// exception of an unrelated type passes through and fails the test.
QString refusalOf(const std::function<void()> &save)
{
    try {
        save();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

// Gives the employee with the lowest id one document and returns its id. The scan lies in a
// temporary folder that is removed on return, so the test goes on from what the archive holds.
// Returns 0 when the scan can't be written; the caller has to check for that before using the id.
qint64 documentOf(TempArchive &archive)
{
    QTemporaryDir folder;
    const QString scan = QDir(folder.path()).filePath(QStringLiteral("合同.pdf"));
    QFile file(scan);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(scanOf(scan, patterned(3000)));
    file.close();
    const qint64 person = archive.db().scalar(QStringLiteral("select id from baseinfo order by id limit 1")).toLongLong();
    return documents::addDocument(archive.db(), person, scan, {QStringLiteral("劳动合同"), QStringLiteral("合同"), {}}, {},
                                  QDate(2026, 12, 14));
}

} // namespace

TEST(TwoWriters, AWindowNeverTurnsBackAnotherProgramsChange)
{
    const Case cases[] = {
        {"unit settings: another item changed meanwhile stays",
         [](Database &own, Database &other) {
             // What the window showed has to be read before the other write: it is the baseline by
             // which the save tells the operator's changes from foreign ones.
             const ShownSettings shown = readShownSettings(own);
             other.exec(QStringLiteral("update baseset set fr='孙七'"));
             // The entries start as a copy of what was shown, so they still carry the old fr. Just
             // dh differs from the baseline, and a save that wrote all entries would undo 孙七.
             BaseSettings entered = shown.shown;
             entered.dh = QStringLiteral("010-1234");
             EXPECT_EQ(refusalOf([&] { saveUnitInfo(own, shown, entered, false); }), QString());
             const BaseSettings now = readBaseSettings(own);
             EXPECT_EQ(now.fr, QStringLiteral("孙七"));
             EXPECT_EQ(now.dh, QStringLiteral("010-1234"));
         }},
        {"unit settings: the same item changed meanwhile is refused by its caption",
         [](Database &own, Database &other) {
             const ShownSettings shown = readShownSettings(own);
             other.exec(QStringLiteral("update baseset set fr='孙七'"));
             BaseSettings entered = shown.shown;
             entered.fr = QStringLiteral("赵六");
             // A second change without a conflict, to show that the refusal covers the whole save:
             // dh must stay empty, and its caption must not be named.
             entered.dh = QStringLiteral("010-1234");
             const QString refusal = refusalOf([&] { saveUnitInfo(own, shown, entered, false); });
             EXPECT_TRUE(refusal.contains(QStringLiteral("“法人代表”"))) << refusal.toStdString();
             EXPECT_FALSE(refusal.contains(QStringLiteral("联系电话"))) << refusal.toStdString();
             EXPECT_EQ(readBaseSettings(own).fr, QStringLiteral("孙七"));
             EXPECT_TRUE(readBaseSettings(own).dh.isEmpty()) << "nothing of the refused save is written";
         }},
        {"other parameters: a day count changed meanwhile",
         [](Database &own, Database &other) {
             const ShownSettings shown = readShownSettings(own);
             // One count that the window changes too (45 against its 60) and one it leaves alone,
             // so refusing and keeping are both tried on the same write.
             other.exec(QStringLiteral("update baseset set alerhetong=45, alerzhen=20"));
             BaseSettings entered = shown.shown;
             entered.alerHetong = 60;
             const QString refusal = refusalOf([&] { saveOtherParameters(own, shown, entered); });
             EXPECT_TRUE(refusal.contains(QStringLiteral("合同到期提醒天数"))) << refusal.toStdString();
             EXPECT_EQ(readBaseSettings(own).alerHetong, 45);
             // A fresh reading makes 45 and 20 the new baseline. Flipping isAdd gives the save
             // something to write whatever the stored value is.
             entered = readShownSettings(own).shown;
             entered.isAdd = !entered.isAdd;
             EXPECT_EQ(refusalOf([&] { saveOtherParameters(own, readShownSettings(own), entered); }), QString());
             EXPECT_EQ(readBaseSettings(own).alerZhen, 20) << "the other program's count stays";
         }},
        {"permissions: another grant stays, the same tick is refused",
         [](Database &own, Database &other) {
             const qint64 clerk = addOperator(own, QStringLiteral("录入员"), QStringLiteral("口令"));
             const QSet<QString> shown = grantedPermissions(own, QStringLiteral("录入员"));
             other.exec(QStringLiteral("update operator set export=1 where id=?"), {clerk});
             // The other program's export is missing from the wanted set, but it was granted after
             // the showing, so its absence must not count as withdrawing it.
             EXPECT_EQ(refusalOf([&] { storePermissions(own, clerk, shown, {QStringLiteral("hetong")}); }), QString());
             const QSet<QString> now = grantedPermissions(own, QStringLiteral("录入员"));
             EXPECT_TRUE(now.contains(QStringLiteral("export")) && now.contains(QStringLiteral("hetong")));
             other.exec(QStringLiteral("update operator set hetong=0 where id=?"), {clerk});
             // The window unticks hetong, which was in the set shown, and ticks printinfo. The
             // other program has already cleared hetong, so both want the same end value, and the
             // save is refused all the same.
             const QString refusal =
                 refusalOf([&] { storePermissions(own, clerk, now, {QStringLiteral("export"), QStringLiteral("printinfo")}); });
             EXPECT_TRUE(refusal.contains(QStringLiteral("“劳动合同”"))) << refusal.toStdString();
             EXPECT_FALSE(grantedPermissions(own, QStringLiteral("录入员")).contains(QStringLiteral("printinfo")));
         }},
        {"item caption renamed meanwhile",
         [](Database &own, Database &other) {
             other.exec(QStringLiteral("update zdsz set zd_name='族别' where biao='baseinfo' and zd='Nation'"));
             // The third argument is the caption the window showed, the fourth the new one. The
             // stored caption is by now 族别, and the refusal quotes that one.
             const QString refusal =
                 refusalOf([&] { renameItem(own, QStringLiteral("Nation"), QStringLiteral("民族"), QStringLiteral("民族类别")); });
             EXPECT_TRUE(refusal.contains(QStringLiteral("“族别”"))) << refusal.toStdString();
             EXPECT_EQ(own.scalar(QStringLiteral("select zd_name from zdsz where zd='Nation'")).toString(), QStringLiteral("族别"));
         }},
        {"department renamed meanwhile",
         [](Database &own, Database &other) {
             ASSERT_EQ(addDepartment(own, {0, {}, {}}, QStringLiteral("审计部")), DepartmentResult::Done);
             other.exec(QStringLiteral("update department_set set department='监察部' where department='审计部'"));
             // The window still knows the department by its old name. That name matches nothing
             // any more, so the renaming and the deletion below must both report it as not found.
             const QString refusal =
                 refusalOf([&] { renameDepartment(own, {1, QStringLiteral("审计部"), {}}, QStringLiteral("稽核部")); });
             EXPECT_TRUE(refusal.contains(QStringLiteral("找不到部门“审计部”"))) << refusal.toStdString();
             EXPECT_TRUE(refusalOf([&] { deleteDepartment(own, {1, QStringLiteral("审计部"), {}}, {}); })
                             .contains(QStringLiteral("找不到部门")));
             EXPECT_EQ(own.scalar(QStringLiteral("select count(*) from department_set where department='监察部'")).toInt(), 1);
         }},
        {"employee resigned meanwhile",
         [](Database &own, Database &other) {
             const auto shown = currentEmployeeNow(own, QStringLiteral("0002"));
             ASSERT_TRUE(shown);
             // Sets the flag alone and writes no lzda row, so the count of 0 at the end speaks for
             // the refused save.
             other.exec(QStringLiteral("update baseinfo set sflz=1 where BID='0002'"));
             const QString refusal = refusalOf([&] {
                 saveResignation(own, *shown, {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("个人原因")});
             });
             EXPECT_TRUE(refusal.contains(QStringLiteral("已经离职"))) << refusal.toStdString();
             EXPECT_EQ(own.scalar(QStringLiteral("select count(*) from lzda")).toInt(), 0) << "no resignation row is left";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempArchive archive;
        threeEmployees(archive);
        // A separate connection to the same file stands for the second program. The new archive
        // for each case keeps one case's writes out of the next.
        const std::unique_ptr<Database> other = Database::open(archive.db().path(), TempArchive::key());
        c.showChangeAndSave(archive.db(), *other);
    }
}

TEST(TwoWriters, ADocumentsDetailsChangedMeanwhileAreNotOverwritten)
{
    TempArchive archive;
    threeEmployees(archive);
    const qint64 id = documentOf(archive);
    ASSERT_GT(id, 0);
    const std::unique_ptr<Database> other = Database::open(archive.db().path(), TempArchive::key());
    const documents::Details shown = documents::detailsOf(archive.db(), id);
    other->exec(QStringLiteral("update fujian set Title='新合同' where ID=?"), {id});

    // Still carries the old title 合同 from the showing; just the kind is the operator's change, so
    // the save has to leave 新合同 alone.
    documents::Details entered = shown;
    entered.kind = QStringLiteral("其他");
    EXPECT_EQ(refusalOf([&] { documents::changeDocument(archive.db(), id, shown, entered); }), QString());
    EXPECT_EQ(documents::detailsOf(archive.db(), id).title, QStringLiteral("新合同")) << "the other title stays";
    EXPECT_EQ(documents::detailsOf(archive.db(), id).kind, QStringLiteral("其他"));

    // Now the title differs three ways: 合同 in the baseline, which isn't read again, 新合同 in the
    // archive and 旧合同 entered. That is a conflict, and the refusal speaks of the document as a
    // whole.
    entered.title = QStringLiteral("旧合同");
    const QString refusal = refusalOf([&] { documents::changeDocument(archive.db(), id, shown, entered); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("这份附件"))) << refusal.toStdString();
    EXPECT_EQ(documents::detailsOf(archive.db(), id).title, QStringLiteral("新合同"));
}
