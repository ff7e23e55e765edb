// Side records of each kind from a workbook: checked whole by the kind's entry
// rules, then written in one transaction, or nothing.

#include "support/ImportBooks.h"
#include "support/TempArchive.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "records/RecordImport.h"
#include "workbooks/SheetReader.h"

#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// A temporary archive with two current employees and one who has left, plus helpers that build a
// sheet the check accepts. A test then changes one cell, number or name at a time, so a refusal
// can only come from that change.
class RecordImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
        archive.addPerson(QStringLiteral("0002"), QStringLiteral("李四"));
        // The last argument marks this employee as having left. The number exists in the archive
        // but is not a current one, which sets this case apart from 0404, a number nobody holds.
        archive.addPerson(QStringLiteral("0009"), QStringLiteral("离职者"), 1);
    }

    Database &db() { return archive.db(); }

    // A value each field of the kind accepts.
    static QString goodValue(const RecordField &field)
    {
        // The three date kinds share one day on purpose: the dues assertion at the end of the
        // first test looks for this same 2024-01-05 in the employee's record. Change them
        // together.
        switch (field.kind) {
        case EntryKind::DateText:
        case EntryKind::OptionalDate:
        case EntryKind::DatePicker:
            return QStringLiteral("2024-01-05");
        case EntryKind::Money:
            return QStringLiteral("1234.5");
        case EntryKind::Integer:
            return QStringLiteral("3");
        case EntryKind::Choice:
            // value(0) gives an empty string when a choice field lists no choices, where at(0)
            // would stop the run.
            return field.choices.value(0);
        default:
            return QStringLiteral("内容");
        }
    }

    // The header row and one row per number, each with the good values and `changed` over them (by caption).
    QList<QStringList> sheet(const RecordKind &kind, const QList<QPair<QString, QString>> &people,
                             const QHash<QString, QString> &changed = {})
    {
        QList<QStringList> rows;
        QStringList header;
        for (const RecordImportHeader &h : recordImportHeaders(kind))
            header << h.caption;
        rows << header;
        for (const auto &[number, name] : people) {
            // Cells are placed by position: number, name, then the fields in the order of
            // kind.fields. The sheet is right only while recordImportHeaders gives its captions in
            // that same order.
            QStringList row{number, name};
            for (const RecordField &field : kind.fields) {
                // Spaces are taken out of the caption before the lookup, so keys in `changed` are
                // written without them. A key that matches no caption is not reported; the good
                // value simply stays in the cell.
                const QString caption = kindText(field.caption).remove(QLatin1Char(' '));
                row << changed.value(caption, goodValue(field));
            }
            rows << row;
        }
        return rows;
    }

    // A table name cannot be a bound SQL parameter, so it is put into the text from the kind
    // itself.
    int count(const RecordKind &kind) { return db().scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(kind.table))).toInt(); }

    TempArchive archive;
};

} // namespace

// Every kind: a sheet of two current employees is checked and written, with
// one history entry naming the workbook.
TEST_F(RecordImportTest, EveryKindImportsItsRowsWithTheirHistory)
{
    for (const RecordKind &kind : recordKinds()) {
        SCOPED_TRACE(kind.table);
        // The second employee's name is left empty, so each kind also has to accept a row that
        // gives the number alone.
        const QString file = writeSheet(archive.file(QStringLiteral("%1.xlsx").arg(QLatin1String(kind.table))),
                                        sheet(kind, {{QStringLiteral("0001"), QStringLiteral("张三")},
                                                     {QStringLiteral("0002"), QString()}}));
        // All kinds run in the same archive and an import of one may touch shared tables, so the
        // counts are compared with those taken just before and not with fixed numbers.
        const int before = count(kind);
        const int entries = db().scalar(QStringLiteral("select count(*) from changelog")).toInt();
        const RecordImportCheck check = checkRecordImport(db(), kind, file);
        // The refusal is dereferenced only when the assertion fails, since gtest evaluates the
        // streamed part just then. On success the optional is empty and is not touched.
        ASSERT_FALSE(check.refusal) << check.refusal->toStdString();
        // The workbook name given here differs from the file on disk, so the history text below
        // shows that the entry takes its name from this argument.
        EXPECT_EQ(importRecords(db(), kind, check, QStringLiteral("导入.xlsx")), 2);
        EXPECT_EQ(count(kind), before + 2);
        EXPECT_EQ(db().scalar(QStringLiteral("select new_value from changelog where command='Excel导入' and tbl=? order by id desc limit 1"),
                              {QLatin1String(kind.table)})
                      .toString(),
                  QStringLiteral("从“导入.xlsx”导入 2 条%1记录（2 名员工）").arg(kindText(kind.listCaption)))
            << "one history entry for the import, as for employees";
        // Only "more than before" is asked: an import may log further changes, as the dues do when
        // they move the employee's last payment.
        EXPECT_GT(db().scalar(QStringLiteral("select count(*) from changelog")).toInt(), entries);
        EXPECT_TRUE(changelog::verifyChangeChain(db()).intact());
    }
    // The dues chain follows the imported payments.
    EXPECT_EQ(db().scalar(QStringLiteral("select df_scjfsj from baseinfo where BID='0001'")).toString(), QStringLiteral("2024-01-05"));
}

// What the check refuses, naming the row and the column, and that nothing is written then.
TEST_F(RecordImportTest, EachRefusalNamesItsRowAndWritesNothing)
{
    const RecordKind &contracts = *findRecordKind(QStringLiteral("ldht"));
    const RecordKind &salaries = *findRecordKind(QStringLiteral("gongzi"));
    const RecordKind &leave = *findRecordKind(QStringLiteral("qingjia"));
    const QPair<QString, QString> zhang{QStringLiteral("0001"), QStringLiteral("张三")};
    // Row numbers in the messages count the header as row 1. With 张三 first and 0404 second, the
    // unknown number stands in row 3; a sheet with a single person fails in row 2.
    const struct {
        const char *what;
        const RecordKind *kind;
        QList<QStringList> rows;
        const char *refusal; // a part of the message
    } cases[] = {
        {"a number no one holds", &contracts, sheet(contracts, {zhang, {QStringLiteral("0404"), QString()}}),
         "第3行的编号“0404”不是在职员工的编号"},
        {"a former employee's number", &contracts, sheet(contracts, {{QStringLiteral("0009"), QString()}}),
         "第2行的编号“0009”不是在职员工的编号"},
        {"a name that is not the number's", &contracts, sheet(contracts, {{QStringLiteral("0001"), QStringLiteral("李四")}}),
         "第2行：编号与姓名不匹配"},
        {"a date that is none", &contracts, sheet(contracts, {zhang}, {{QStringLiteral("签订劳动合同时间"), QStringLiteral("明年")}}),
         "第2行的“"},
        {"an amount that is none", &salaries, sheet(salaries, {zhang}, {{QStringLiteral("1月份工资"), QStringLiteral("很多")}}),
         "输入的不是货币型数据"},
        {"no days of leave", &leave, sheet(leave, {zhang}, {{QStringLiteral("请假天数"), QStringLiteral("0")}}),
         "请假天数不能为：0"},
        {"a state that is none", &leave, sheet(leave, {zhang}, {{QStringLiteral("是否销假"), QStringLiteral("不知道")}}),
         "只能是未销假、已销假"},
        {"the same row twice", &contracts, sheet(contracts, {zhang, zhang}), "第3行与第2行完全相同"},
        {"no 编号 column", &contracts, {{QStringLiteral("姓名")}, {QStringLiteral("张三")}}, "没有“编号”栏"},
        {"a row without a number", &contracts, sheet(contracts, {zhang, {QString(), QStringLiteral("李四")}}),
         "第3行没有填写“编号”"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeSheet(archive.file(QStringLiteral("bad.xlsx")), c.rows);
        const int before = count(*c.kind);
        const RecordImportCheck check = checkRecordImport(db(), *c.kind, file);
        // This must be an ASSERT because the next line dereferences the refusal. A failure here
        // ends the whole test, so later cases do not run.
        ASSERT_TRUE(check.refusal);
        EXPECT_TRUE(check.refusal->contains(QString::fromUtf8(c.refusal))) << check.refusal->toStdString();
        // A refused check cannot be pushed through: importRecords throws for it, and the count
        // that follows shows that nothing was written before the throw.
        EXPECT_THROW(importRecords(db(), *c.kind, check, QStringLiteral("坏.xlsx")), AppError);
        EXPECT_EQ(count(*c.kind), before);
    }
}

// The refusals every kind shares, kind by kind: nothing is written.
TEST_F(RecordImportTest, EveryKindRefusesWhatIsNoCurrentEmployeesRecord)
{
    const QPair<QString, QString> zhang{QStringLiteral("0001"), QStringLiteral("张三")};
    for (const RecordKind &kind : recordKinds()) {
        // The cases are built anew for each kind, because the columns and good values of their
        // sheets depend on it.
        const struct {
            const char *what;
            QList<QStringList> rows;
            const char *refusal;
        } cases[] = {
            {"a number no one holds", sheet(kind, {zhang, {QStringLiteral("0404"), QString()}}), "第3行的编号“0404”不是在职员工的编号"},
            {"a former employee's number", sheet(kind, {{QStringLiteral("0009"), QString()}}), "第2行的编号“0009”不是在职员工的编号"},
            {"a name that is not the number's", sheet(kind, {{QStringLiteral("0002"), QStringLiteral("张三")}}), "第2行："},
            {"the same row twice", sheet(kind, {zhang, zhang}), "第3行与第2行完全相同"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(kind.table) + ": " + c.what);
            // The count is taken per case, so a case that wrote a row would fail by itself and not
            // disturb the next one's comparison.
            const int before = count(kind);
            const RecordImportCheck check = checkRecordImport(db(), kind, writeSheet(archive.file(QStringLiteral("bad.xlsx")), c.rows));
            ASSERT_TRUE(check.refusal);
            EXPECT_TRUE(check.refusal->contains(QString::fromUtf8(c.refusal))) << check.refusal->toStdString();
            EXPECT_EQ(count(kind), before);
        }
    }
}

// An exported list's extra columns (部门, the employee's dates) are left alone,
// the list's titles are taken for the fields, and an empty 姓名 is the number's.
TEST_F(RecordImportTest, ExtraColumnsAreLeftAloneAndTheTemplateHasTheHeaders)
{
    const RecordKind &contracts = *findRecordKind(QStringLiteral("ldht"));
    QList<QStringList> rows = sheet(contracts, {{QStringLiteral("0002"), QString()}});
    // Header and data row grow by the same two cells, so each extra value has its own caption and
    // the cells before it keep their places.
    rows[0] << QStringLiteral("部门") << QStringLiteral("备注之外");
    rows[1] << QStringLiteral("财务部") << QStringLiteral("随便");
    const RecordImportCheck check = checkRecordImport(db(), contracts, writeSheet(archive.file(QStringLiteral("x.xlsx")), rows));
    ASSERT_FALSE(check.refusal) << check.refusal->toStdString();
    // Exactly one entry must come out before entries[0] is read in the next line.
    ASSERT_EQ(check.entries.size(), 1u);
    EXPECT_EQ(check.entries[0].name, QStringLiteral("李四"));

    const QString blank = archive.file(QStringLiteral("模板.xlsx"));
    writeRecordImportTemplate(contracts, blank);
    const std::unique_ptr<SheetReader> reader = openFirstSheet(blank);
    int row = 0;
    QStringList cells;
    // nextRow fills `row` and `cells` and returns false at the end of the sheet. The first call
    // must therefore give the captions in import order, and the second must find nothing.
    ASSERT_TRUE(reader->nextRow(row, cells));
    QStringList expected;
    for (const RecordImportHeader &h : recordImportHeaders(contracts))
        expected << h.caption;
    EXPECT_EQ(cells, expected);
    EXPECT_FALSE(reader->nextRow(row, cells)) << "the header alone";
}
