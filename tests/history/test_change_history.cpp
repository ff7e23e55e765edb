/*
 * Checks that changes to the archive leave the right entries in the changelog table and that the
 * chain of hashes over them shows tampering. The first tests note the highest entry id, make
 * changes through the program's own rules and read back the entries with a higher id. Later ones
 * alter the table from outside or insert entries by hand and ask verifyChangeChain for its
 * verdict. The operator's name is state shared across tests: Scene sets it and clears it again.
 * Tests that name entry ids rely on a Scene starting with no entries.
 */
#include "support/ImportBooks.h"
#include "support/TempArchive.h"

#include "admin/OperatorRules.h"
#include "admin/UnitSettings.h"
#include "changes/ChangeRules.h"
#include "codes/CodeTables.h"
#include "codes/DepartmentRules.h"
#include "data/ChangeLog.h"
#include "data/DM_Data.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/Transaction.h"
#include "history/HistoryRules.h"
#include "maintenance/ArchiveCheck.h"
#include "maintenance/Maintenance.h"
#include "personnel/ExcelImport.h"
#include "personnel/PersonnelRemoval.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// What one entry is expected to say; empty texts are not compared, the values
// are compared as parts (a whole row's values are long).
struct Expected {
    QString command;
    QString table;
    QString field;
    QString oldPart;
    QString newPart;
};

// Returns the entries with an id above the given one, oldest first, so that a test can take
// lastEntry() before a change and get just what the change added. The columns at, rowkey and hash
// are not carried over.
QList<changelog::Entry> entriesAfter(Database &db, qint64 id)
{
    const ResultSet rs = db.query(QStringLiteral("select * from changelog where id > ? order by id"), {id});
    QList<changelog::Entry> entries;
    for (int r = 0; r < rs.rowCount(); ++r) {
        changelog::Entry e;
        e.id = rs.integer(r, QStringLiteral("id"));
        e.operatorName = rs.text(r, QStringLiteral("operator"));
        e.command = rs.text(r, QStringLiteral("command"));
        e.table = rs.text(r, QStringLiteral("tbl"));
        e.bid = rs.text(r, QStringLiteral("BID"));
        e.name = rs.text(r, QStringLiteral("name"));
        e.field = rs.text(r, QStringLiteral("field"));
        e.oldValue = rs.text(r, QStringLiteral("old_value"));
        e.newValue = rs.text(r, QStringLiteral("new_value"));
        entries << e;
    }
    return entries;
}

qint64 lastEntry(Database &db)
{
    return db.scalar(QStringLiteral("select ifnull(max(id), 0) from changelog")).toLongLong();
}

// An archive holding 张三 (0001, 技术部, 汉族), with 管理员 at work.
struct Scene {
    // Builds the employee with addPerson and a direct statement, which leave no entries of their
    // own: a fresh Scene has an empty history, and tests that count ids from 1 depend on it. The
    // update fills the fields that later cases expect as old values, such as 技术部 and 汉族.
    Scene()
    {
        changelog::setOperator(QStringLiteral("管理员"));
        zhang = archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
        archive.db().exec(QStringLiteral("update baseinfo set Department='技术部', Sex='男', Nation='汉族', "
                                         "JobDate='2000-01-01', EmployDate='2010-01-01' where id=?"),
                          {zhang});
    }
    // The operator's name isn't part of the archive and would otherwise stay set for the tests
    // that follow.
    ~Scene() { changelog::setOperator({}); }

    // Reads the employee afresh on each call, so a case gets the state its earlier steps left.
    // Requires that 0001 is at work, since the result is taken without asking whether there is
    // one.
    EmployeeNow employee() { return *currentEmployeeNow(archive.db(), QStringLiteral("0001")); }

    TempArchive archive;
    qint64 zhang = 0;
};

struct Case {
    const char *name;
    std::function<void(Scene &, Database &)> change;
    QList<Expected> expected;
};

// A contract for 0001 with a fixed start and a chosen end. Two of them differ in the end date
// alone, so changing one into the other gives a single entry.
RecordEntry contract(const QString &end)
{
    return {QStringLiteral("0001"), QStringLiteral("张三"),
            {{QStringLiteral("StartDate"), QStringLiteral("2026-01-01")},
             {QStringLiteral("EndDate"), end}}};
}

} // namespace

TEST(ChangeHistory, EachKindOfChangeLeavesExactlyItsEntries)
{
    const auto codeKind = [] { return *findCodeTableKind(QStringLiteral("nationset")); };
    const QList<Case> cases = {
        {"registration",
         [](Scene &, Database &db) {
             // Writes made while the scope lives are recorded under this command. The photo case
             // below has no scope and gets the plain 修改.
             changelog::CommandScope command(QStringLiteral("档案登记"));
             insertRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"),
                       {{QStringLiteral("id"), 900}, {QStringLiteral("BID"), QStringLiteral("0900")},
                        {QStringLiteral("Name"), QStringLiteral("李四")}, {QStringLiteral("Sex"), QStringLiteral("女")}});
         },
         {{"档案登记", "baseinfo", "", "", "姓名：李四"}}},
        {"editing: one entry per changed field, none for the unchanged",
         [](Scene &t, Database &db) {
             changelog::CommandScope command(QStringLiteral("档案修改"));
             // Three columns are written, but 男 is what the archive already holds, so two entries
             // are due, in the order of the columns given.
             updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), t.zhang,
                       {{QStringLiteral("Name"), QStringLiteral("张叁")}, {QStringLiteral("Sex"), QStringLiteral("男")},
                        {QStringLiteral("Nation"), QStringLiteral("回族")}});
         },
         {{"档案修改", "baseinfo", "姓名", "张三", "张叁"}, {"档案修改", "baseinfo", "民族", "汉族", "回族"}}},
        {"a photo: that it changed, not its bytes",
         [](Scene &t, Database &db) {
             updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), t.zhang,
                       {{QStringLiteral("photo"), QByteArray(2048, 'x')}});
         },
         {{"修改", "baseinfo", "", "", "2048 字节"}}},
        {"a side record added, changed and deleted",
         [](Scene &, Database &db) {
             const RecordKind &kind = *findRecordKind(QStringLiteral("ldht"));
             // The record rules name their commands themselves, as in 劳动合同管理：新增, so this case
             // needs no scope of its own.
             const qint64 id = addRecord(db, kind, contract(QStringLiteral("2027-12-31")));
             changeRecord(db, kind, id, contract(QStringLiteral("2028-12-31")));
             deleteRecord(db, kind, id);
         },
         {{"劳动合同管理：新增", "ldht", "", "", "2027-12-31"},
          {"劳动合同管理：修改", "ldht", "劳动合同终止时间", "2027-12-31", "2028-12-31"},
          {"劳动合同管理：删除", "ldht", "", "2028-12-31", ""}}},
        {"a transfer",
         [](Scene &t, Database &db) {
             saveTransfer(db, t.employee(),
                          {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("财务部"), {}, {}, {}, {}});
         },
         // The transfer's own row, then the employee's record.
         {{"员工调动", "personchang", "", "", "现部门：财务部"}, {"员工调动", "baseinfo", "部门", "技术部", "财务部"}}},
        {"a resignation and the reinstatement",
         [](Scene &t, Database &db) {
             // The resignation writes two entries and the reinstatement four. The reinstatement
             // also touches the lzda row, where 个人原因 then stands as the old value.
             saveResignation(db, t.employee(), {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("个人原因")});
             ListModel resigned;
             openResignedEmployees(db, resigned, QStringLiteral("0001"));
             saveReinstatement(db, resignedEmployeeAt(resigned, 0),
                               {QStringLiteral("销售部"), {}, {}, {}, QDate(2026, 6, 1), QStringLiteral("返聘"),
                                QStringLiteral("管理员")},
                               QStringLiteral("0001"));
         },
         {{"员工离职", "lzda", "", "", "个人原因"},
          {"员工离职", "baseinfo", "在职状态", "在职", "个人原因"},
          {"员工复职", "fzda", "", "", "返聘"},
          {"员工复职", "lzda", "", "个人原因", ""},
          {"员工复职", "baseinfo", "部门", "技术部", "销售部"},
          {"员工复职", "baseinfo", "在职状态", "离职", "返聘"}}},
        {"an archive deletion keeps the row's values and its records",
         [](Scene &t, Database &db) {
             // The employee has a contract at the time of the deletion, yet the deletion leaves
             // one entry, for baseinfo; none is written for ldht by itself.
             addRecord(db, *findRecordKind(QStringLiteral("ldht")), contract(QStringLiteral("2027-12-31")));
             changelog::CommandScope command(QStringLiteral("档案删除"));
             removePersons(db, {{t.zhang, QStringLiteral("0001")}});
         },
         {{"劳动合同管理：新增", "ldht", "", "", ""}, {"档案删除", "baseinfo", "", "姓名：张三", ""}}},
        {"a recompute: one entry for all",
         [](Scene &t, Database &db) {
             // A second employee at work makes the count 2, and there is still one entry: the
             // recompute isn't recorded employee by employee.
             t.archive.addPerson(QStringLiteral("0002"), QStringLiteral("王五"));
             recomputeSeniority(db, QDate(2026, 12, 14));
         },
         {{"重新计算工龄", "baseinfo", "工龄、本单位工龄", "", "2 名在职员工"}}},
        {"a code renamed with its employees, added and deleted",
         [codeKind](Scene &, Database &db) {
             const qint64 id = addCodeValue(db, codeKind(), QStringLiteral("新加的民族")).value();
             const qint64 han = db.scalar(QStringLiteral("select id from nation_set where nation='汉族'")).toLongLong();
             // Renaming reaches into the employees: 张三 has 汉族, so the baseinfo entry counts one
             // employee, and it comes before the entry of the code table itself.
             renameCodeValue(db, codeKind(), han, QStringLiteral("汉"));
             deleteCodeValue(db, codeKind(), id);
         },
         {{"民族类型设置", "nation_set", "", "", "新加的民族"},
          {"民族类型设置", "baseinfo", "民族", "汉族", "1 名员工"},
          {"民族类型设置", "nation_set", "民族类型", "汉族", "汉"},
          {"民族类型设置", "nation_set", "", "新加的民族", ""}}},
        {"departments",
         [](Scene &, Database &db) {
             addDepartment(db, {0, {}, {}}, QStringLiteral("审计部"));
             renameDepartment(db, {1, QStringLiteral("审计部"), {}}, QStringLiteral("监察部"));
             deleteDepartment(db, {1, QStringLiteral("监察部"), {}}, {});
         },
         {{"部门类型设置", "department_set", "部门", "", "审计部"},
          {"部门类型设置", "department_set", "部门", "审计部", "监察部"},
          {"部门类型设置", "department_set", "部门", "监察部", ""}}},
        {"operators and permissions, never a password",
         [](Scene &, Database &db) {
             const qint64 id = addOperator(db, QStringLiteral("小李"), QStringLiteral("secret1"));
             setOperatorPassword(db, QStringLiteral("小李"), QStringLiteral("secret2"));
             storePermissions(db, id, {}, {QStringLiteral("hetong")});
         },
         {{"添加操作员", "operator", "", "", "操作员：小李"},
          {"修改口令", "operator", "口令", "", "（已更改）"},
          {"设置操作员权限", "operator", "权限：劳动合同", "0", "1"}}},
        {"unit settings and item names",
         [](Scene &, Database &db) {
             const ShownSettings shown = readShownSettings(db);
             BaseSettings unit = shown.shown;
             unit.fr = QStringLiteral("赵六");
             saveUnitInfo(db, shown, unit, false);
             renameItem(db, QStringLiteral("Nation"), QStringLiteral("民族"), QStringLiteral("族别"));
         },
         {{"单位信息修改", "baseset", "法人代表", "", "赵六"}, {"自定义项目名称", "zdsz", "项目名称", "民族", "族别"}}},
        {"initialisation keeps the history and records itself",
         [](Scene &, Database &db) { initialiseArchive(db); },
         {{"数据初始化", "", "", "", "人员档案"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Database &db = scene.archive.db();
        const qint64 before = lastEntry(db);
        c.change(scene, db);
        const QList<changelog::Entry> entries = entriesAfter(db, before);
        QStringList seen;
        for (const changelog::Entry &e : entries)
            seen << QStringList{e.command, e.table, e.field, e.oldValue, e.newValue}.join(QLatin1Char('|'));
        // The counts have to agree before the loop, which indexes both lists by i. The message
        // lists the entries found, one a line.
        ASSERT_EQ(entries.size(), c.expected.size()) << seen.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < entries.size(); ++i) {
            const changelog::Entry &e = entries[i];
            const Expected &x = c.expected[i];
            EXPECT_EQ(e.command, x.command) << i;
            // Command and table are compared even when the expected text is empty: initialisation
            // expects no table, and its entry mustn't name one.
            EXPECT_EQ(e.table, x.table) << i;
            // An expected field left empty isn't compared, so it doesn't say that the entry has
            // none.
            if (!x.field.isEmpty()) {
                EXPECT_EQ(e.field, x.field) << i;
            }
            // An empty part is contained in any text and lets the value pass unchecked, as with
            // the old value of a registration.
            EXPECT_TRUE(e.oldValue.contains(x.oldPart)) << i << " " << e.oldValue.toStdString();
            EXPECT_TRUE(e.newValue.contains(x.newPart)) << i << " " << e.newValue.toStdString();
            EXPECT_EQ(e.operatorName, QStringLiteral("管理员"));
            EXPECT_FALSE(e.newValue.contains(QStringLiteral("$argon2")) || e.oldValue.contains(QStringLiteral("secret")));
        }
        EXPECT_TRUE(changelog::verifyChangeChain(db).intact());
    }
}

TEST(ChangeHistory, ARolledBackChangeLeavesNoEntry)
{
    Scene scene;
    Database &db = scene.archive.db();
    const qint64 before = lastEntry(db);
    {
        // The block is there for the destructor: at its end the uncommitted transaction is rolled
        // back, before the entries are counted below.
        Transaction transaction(db);
        updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), scene.zhang,
                  {{QStringLiteral("Name"), QStringLiteral("张叁")}});
        // Left without commit: the change and its entry go together.
    }
    EXPECT_TRUE(entriesAfter(db, before).isEmpty());
    // A refused write (no such row) leaves none either.
    EXPECT_THROW(updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), 99999,
                           {{QStringLiteral("Name"), QStringLiteral("无")}}),
                 DbError);
    EXPECT_TRUE(entriesAfter(db, before).isEmpty());
}

TEST(ChangeHistory, ImportRestoreAndKeyChangeAreRecorded)
{
    Scene scene;
    TempArchive &archive = scene.archive;
    Database &db = archive.db();
    const QString book = qh::test::writeImportBook(
        archive.file(QStringLiteral("新员工.xlsx")),
        {{{QStringLiteral("编号"), QStringLiteral("0101")}, {QStringLiteral("姓名"), QStringLiteral("甲")}},
         {{QStringLiteral("编号"), QStringLiteral("0102")}, {QStringLiteral("姓名"), QStringLiteral("乙")}}});
    qint64 before = lastEntry(db);
    importFile(db, book, tableInserter(db));
    QList<changelog::Entry> entries = entriesAfter(db, before);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].command, QStringLiteral("Excel导入"));
    EXPECT_EQ(entries[1].bid, QStringLiteral("0102"));
    EXPECT_EQ(entries[1].name, QStringLiteral("乙"));
    EXPECT_EQ(entries[1].newValue, QStringLiteral("从“新员工.xlsx”导入"));

    // A backup, a change after it, and the restore: the restored history ends with the restore.
    QDir().mkpath(archive.file(QStringLiteral("备份")));
    // The copy still has 张三; the renaming to 丙 below is made after it and must be gone once the
    // copy is restored.
    const QString copy = backUpInto(db, archive.file(QStringLiteral("备份")), QDate(2026, 12, 14));
    updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), scene.zhang, {{QStringLiteral("Name"), QStringLiteral("丙")}});
    // The archive's file is replaced in one rename: it keeps its permissions and no scratch copy stays.
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    // Group rights are set so that a replacement file left with other default rights would show up
    // in the comparison.
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(file, shared));
    restoreArchive(db, copy, TempArchive::key());
    // QFile reports the current user's rights as separate bits besides the owner's; they are
    // masked out because they weren't in the value set.
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), shared);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".restoring")));
    EXPECT_EQ(db.scalar(QStringLiteral("select Name from baseinfo where id=?"), {scene.zhang}).toString(),
              QStringLiteral("张三"));
    // The restore has brought back the backup's history, so the id noted earlier doesn't apply.
    // One less than the highest id picks out the last entry.
    before = lastEntry(db) - 1;
    entries = entriesAfter(db, before);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].command, QStringLiteral("数据恢复"));
    EXPECT_TRUE(entries[0].newValue.contains(QFileInfo(copy).fileName()));
    EXPECT_TRUE(changelog::verifyChangeChain(db).intact());

    before = lastEntry(db);
    changeArchiveKey(db, archive.file(QStringLiteral("qinghe.ini")), QStringLiteral("another-key-2026"));
    entries = entriesAfter(db, before);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].command, QStringLiteral("更改数据库密钥"));
    EXPECT_FALSE(entries[0].newValue.contains(QStringLiteral("another-key")));
}

namespace {

// Runs statements on the archive with the engine's own shell, as someone with
// the key and no program would.
void shell(const TempArchive &archive, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {archive.file(QStringLiteral("persondata.mdb"))});
    ASSERT_TRUE(p.waitForStarted());
    // The key and the page size come before the first statement that reads the file, as the engine
    // needs both to decrypt it.
    const QString script = QStringLiteral("PRAGMA key='%1';\nPRAGMA cipher_page_size=%2;\n%3;\n")
                               .arg(TempArchive::key())
                               .arg(Database::kCipherPageSize)
                               .arg(sql);
    p.write(script.toUtf8());
    // The shell reads its script from standard input and ends when that closes; without this,
    // waitForFinished would wait for a process still expecting input.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The error stream is checked apart from the exit code, so a complaint with exit code 0 fails
    // too. Such a failure ends this helper alone, not the calling test.
    ASSERT_TRUE(p.readAllStandardError().isEmpty());
}

} // namespace

TEST(ChangeHistory, TheCheckNamesTheFirstEntryThatWasTamperedWith)
{
    struct Tamper {
        const char *name;
        const char *sql;
        qint64 firstBroken;
    };
    // Removing 2 is noticed at 3, whose hash was made over the hash of 2. Removing 5 leaves
    // entries 1 to 4 an unbroken chain, so it can't be found from the remaining hashes alone; the
    // missing id 5 is to be named. In the last case the hash is the old one with a 0 appended, so
    // entry 4 fails by itself.
    const Tamper cases[] = {
        {"a value rewritten", "update changelog set new_value='李四' where id=3", 3},
        {"an entry removed", "delete from changelog where id=2", 3},
        {"the last entry removed", "delete from changelog where id=5", 5},
        {"an entry slipped in", "insert into changelog (id, at, hash) values (6, '2026-01-01 00:00:00', 'x')", 6},
        {"a rewritten entry with its own hash made again", "update changelog set hash=hash||'0', new_value='x' where id=4", 4},
    };
    for (const Tamper &c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Database &db = scene.archive.db();
        ASSERT_EQ(lastEntry(db), 0);
        for (const char *name : {"甲", "乙", "丙", "丁", "戊"})
            updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), scene.zhang,
                      {{QStringLiteral("Name"), QString::fromUtf8(name)}});
        ASSERT_TRUE(changelog::verifyChangeChain(db).intact());
        shell(scene.archive, QString::fromLatin1(c.sql));
        const changelog::ChainCheck check = changelog::verifyChangeChain(db);
        EXPECT_EQ(check.firstBrokenId, c.firstBroken) << check.reason.toStdString();
        // The archive check says so too.
        const QStringList findings = archiveFindings(db);
        EXPECT_TRUE(findings.contains(changelog::brokenChainMessage(check))) << findings.join(QLatin1Char('\n')).toStdString();
    }
}

// The chain's hash as archives in use hold it: SHA-256 in hex over the previous
// entry's hash and then each field (id, at, operator, command, tbl, rowkey, BID,
// name, field, old_value, new_value) after a unit separator, all as UTF-8.
QString storedChainHash(const QString &previous, const QStringList &fields)
{
    // A first entry has an empty previous hash, so the hashed bytes start with the separator and
    // the id. The separator before each field keeps neighbours apart: without it, ab followed by c
    // and a followed by bc would give the same hash. An empty field still contributes its
    // separator.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previous.toUtf8());
    for (const QString &field : fields) {
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(field.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The expected hashes come from storedChainHash and not from the program, so a change to the field
// order, the separator or the text form of the program's hash fails here instead of making stored
// histories read as tampered with.
TEST(ChangeHistory, EntriesWrittenEarlierStillCheckAndNewOnesFollowOnThem)
{
    Scene scene;
    Database &db = scene.archive.db();
    ASSERT_EQ(lastEntry(db), 0);
    // Two entries as an earlier version wrote them, Chinese and an empty field included.
    const QStringList first = {QStringLiteral("1"), QStringLiteral("2025-03-01 09:00:00"), QStringLiteral("管理员"),
                               QStringLiteral("档案修改"), QStringLiteral("baseinfo"), QString::number(scene.zhang),
                               QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("部门"),
                               QStringLiteral("技术部"), QStringLiteral("财务部")};
    QStringList second = first;
    second[0] = QStringLiteral("2");
    // Index 8 is the field name and index 10 the new value, in the order of the hash. This entry
    // stands for a changed picture or file of 2048 bytes, which names no field.
    second[8] = QString();
    second[10] = QStringLiteral("（图片或文件，%1 字节）").arg(2048);
    const QString firstHash = storedChainHash({}, first);
    const QString secondHash = storedChainHash(firstHash, second);
    for (const auto &[fields, hash] : {std::pair{first, firstHash}, std::pair{second, secondHash}}) {
        QVariantList values;
        for (const QString &field : fields)
            values << field;
        // The id is stored as a number but hashed as its decimal text, so the values bound here
        // differ from the texts hashed above.
        values[0] = fields[0].toLongLong();
        values << hash;
        db.exec(QStringLiteral("insert into changelog (id, at, operator, command, tbl, rowkey, BID, name, field, "
                               "old_value, new_value, hash) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                values);
    }
    ASSERT_TRUE(changelog::verifyChangeChain(db).intact());

    // A change made now is chained onto them with the same hash.
    updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), scene.zhang,
              {{QStringLiteral("Name"), QStringLiteral("张叁")}});
    const ResultSet written = db.query(QStringLiteral("select * from changelog where id=3"));
    ASSERT_EQ(written.rowCount(), 1);
    // Read back in the order in which the hash takes them. The time in at is chosen by the
    // program, so the expected hash can't be worked out beforehand.
    QStringList fields;
    for (const char *column : {"id", "at", "operator", "command", "tbl", "rowkey", "BID", "name", "field", "old_value",
                               "new_value"})
        fields << written.text(0, QString::fromLatin1(column));
    EXPECT_EQ(fields.at(9), QStringLiteral("张三"));
    EXPECT_EQ(written.text(0, QStringLiteral("hash")), storedChainHash(secondHash, fields));
    EXPECT_TRUE(changelog::verifyChangeChain(db).intact());

    // Fields an entry leaves empty are stored as empty texts, as they always were, never as NULL.
    changelog::Entry noted;
    noted.table = QStringLiteral("baseinfo");
    noted.newValue = QStringLiteral("重新计算了工龄");
    changelog::appendEntry(db, noted);
    // A comparison with '' is not true for NULL in SQL, so the count is 1 just when all five
    // columns hold empty texts.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from changelog where id=4 and rowkey='' and BID='' and "
                                       "name='' and field='' and old_value=''"))
                  .toLongLong(),
              1);
    EXPECT_TRUE(changelog::verifyChangeChain(db).intact());
}

TEST(ChangeHistory, AnArchiveFromBeforeGetsTheTableAndThePermission)
{
    TempArchive archive;
    const QString file = archive.file(QStringLiteral("persondata.mdb"));
    addOperator(archive.db(), QStringLiteral("小李"), QStringLiteral("pw"));
    // The operator table as it was before the command came (the engine drops no column).
    QStringList earlier = archive.db().columnNames(QStringLiteral("operator"));
    earlier.removeAll(QStringLiteral("biangengjilu"));
    // Copies the remaining columns into a new table, which then takes the old name. The record of
    // the schema version goes along with the two history tables.
    archive.db().execScript(QStringLiteral("drop table changelog; drop table changelog_head; drop table schema_version; "
                                           "create table earlier as select %1 from operator; "
                                           "drop table operator; alter table earlier rename to operator")
                                .arg(earlier.join(QLatin1Char(','))));
    ASSERT_FALSE(changelog::hasTable(archive.db()));

    // Nothing else is called: opening the file through DM_Data has to add the table and the
    // permission by itself.
    const std::unique_ptr<DM_Data> reopened = DM_Data::openFile(file, TempArchive::key());
    Database &db = reopened->UniCon1();
    EXPECT_TRUE(changelog::hasTable(db));
    EXPECT_TRUE(hasPermission(db, QStringLiteral("管理员"), QStringLiteral("biangengjilu")));
    EXPECT_FALSE(hasPermission(db, QStringLiteral("小李"), QStringLiteral("biangengjilu")));
}

TEST(ChangeHistory, PagesAndSearchesReadNewestFirst)
{
    Scene scene;
    Database &db = scene.archive.db();
    const qint64 li = scene.archive.addPerson(QStringLiteral("0002"), QStringLiteral("李四"));
    for (int i = 0; i < 5; ++i)
        updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), scene.zhang,
                  {{QStringLiteral("Interest"), QStringLiteral("爱好%1").arg(i)}});
    changelog::setOperator(QStringLiteral("小李"));
    updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), li, {{QStringLiteral("Sex"), QStringLiteral("女")}});

    ListModel page;
    // A start of 0 means from the newest entry on, and 4 is the page size. Five changes to 张三 and
    // one to 李四 made the ids 1 to 6, so this page holds 6, 5, 4 and 3.
    openHistoryPage(db, page, {}, 0, 4);
    ASSERT_EQ(page.rowCount(), 4);
    EXPECT_EQ(page.text(0, QStringLiteral("name")), QStringLiteral("李四"));
    EXPECT_EQ(page.text(0, QStringLiteral("tbl")), QStringLiteral("人员档案"));
    EXPECT_EQ(page.text(1, QStringLiteral("new_value")), QStringLiteral("爱好4"));
    // Pages go on from an entry id, not from a row offset: the id in the last row, 3, is the
    // limit, and the older ids 2 and 1 make up the next page. The argument is read from the list
    // before the call refills it.
    openHistoryPage(db, page, {}, page.integer(3, QStringLiteral("id")), 4);
    EXPECT_EQ(page.rowCount(), 2);

    const struct {
        const char *name;
        // The values stand in the order from, to, operator, employee, table, field. The employee
        // text matches a number or a name; the field goes by its caption, the table by its stored
        // name. Both dates are inclusive: today to today finds all 6 entries.
        HistoryFilter filter;
        qint64 count;
    } searches[] = {
        {"by employee number", {{}, {}, {}, QStringLiteral("0001"), {}, {}}, 5},
        {"by employee name", {{}, {}, {}, QStringLiteral("李四"), {}, {}}, 1},
        {"by operator", {{}, {}, QStringLiteral("小李"), {}, {}, {}}, 1},
        {"by field", {{}, {}, {}, {}, {}, QStringLiteral("性别")}, 1},
        {"by table", {{}, {}, {}, {}, QStringLiteral("ldht"), {}}, 0},
        {"by today's date", {QDate::currentDate(), QDate::currentDate(), {}, {}, {}, {}}, 6},
        {"before today", {{}, QDate::currentDate().addDays(-1), {}, {}, {}, {}}, 0},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(countHistory(db, s.filter), s.count);
        QStringList lines;
        // The line-by-line output must select the same entries as the count, with no heading line
        // among them.
        forEachHistoryLine(db, s.filter, [&lines](const QString &line) { lines << line; });
        EXPECT_EQ(lines.size(), s.count);
    }
}
