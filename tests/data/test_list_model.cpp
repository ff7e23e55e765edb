/*
 * Checks how a ListModel reads a statement, follows writes, sorts, reloads and fills itself in
 * slices. A list hears of a write through insertRow, updateRow or deleteRow once it is committed,
 * provided its write target names the same table and key column. Signal spies tell whether a
 * change reached the views row by row or as one reset. In the fill tests open() reads the first
 * screen, and the rest comes from the event loop, or at once when a call or a write needs all the
 * rows. Each test has an archive of its own, so nothing carries over.
 */
#include "support/TempArchive.h"

#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// The daily notes, a table of its own that no fixture fills.
ListModel &openDailyNotes(TempArchive &archive)
{
    // The reference points into the archive's data module, so it is good only as long as the
    // caller's archive lives.
    ListModel &list = archive.dm().UniQuery8();
    list.open(archive.db(), QStringLiteral("select * from daily order by id"));
    list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
    return list;
}

// The statement selects people with sflz 0, so a test can make a row leave the list by setting
// sflz to 1. The write target is what lets the list follow writes keyed by id.
void openPeople(TempArchive &archive, ListModel &list)
{
    list.open(archive.db(), QStringLiteral("select * from baseinfo where sflz=0 order by id"));
    list.setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
}

} // namespace

TEST(ListModel, FieldsByNameIgnoreCaseAndEmptyReadsAsNothing)
{
    TempArchive archive;
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
    // The last argument gives this person sflz 1, so the statement leaves the row out and one
    // remains.
    archive.addPerson(QStringLiteral("0002"), QStringLiteral("李四"), 1);
    ListModel &list = archive.dm().UniQuery1();
    openPeople(archive, list);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.fieldText(QStringLiteral("bid")), QStringLiteral("0001"));
    EXPECT_EQ(list.fieldText(QStringLiteral("NAME")), QStringLiteral("张三"));
    // A column that was given no value reads as empty text or 0, not as an error.
    EXPECT_EQ(list.fieldText(QStringLiteral("Cym")), QString());
    EXPECT_EQ(list.integer(0, QStringLiteral("gl")), 0);
    EXPECT_FALSE(list.yes(0, QStringLiteral("sflz")));
    // Row 5 lies past the single row, and the column asked for next does not exist; both read as
    // empty text.
    EXPECT_EQ(list.text(5, QStringLiteral("BID")), QString());
    EXPECT_EQ(list.text(0, QStringLiteral("nosuch")), QString());

    // No BID equals the bound value. The list is then empty, its current row is -1, and reading a
    // field of that row still gives empty text.
    list.open(archive.db(), QStringLiteral("select * from baseinfo where BID=?"), {QStringLiteral("none")});
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(list.fieldText(QStringLiteral("Name")), QString());
}

TEST(ListModel, FollowsCommittedWritesOfItsTableRowByRow)
{
    TempArchive archive;
    Database &db = archive.db();
    ListModel &list = archive.dm().UniQuery8();
    // Name comes from the joined table, so the values handed to insertRow are not enough to show a
    // new row; the list has to fetch it through its own statement.
    list.open(db, QStringLiteral("select ldht.*, baseinfo.Name from ldht inner join baseinfo on ldht.BID=baseinfo.BID"));
    list.setWriteTarget(QStringLiteral("ldht"), QStringLiteral("ID"));
    // The person must exist before the ldht row is written, or the inner join would not select
    // that row.
    archive.addPerson(QStringLiteral("0007"), QStringLiteral("王五"));
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    const QVariant key = insertRow(db, QStringLiteral("ldht"), QStringLiteral("ID"),
                                   {{QStringLiteral("ID"), 1},
                                    {QStringLiteral("BID"), QStringLiteral("0007")},
                                    {QStringLiteral("StartDate"), QStringLiteral("2020-01-01")},
                                    {QStringLiteral("EndDate"), QStringLiteral("2023-01-01")}});
    EXPECT_EQ(key.toLongLong(), 1);
    ASSERT_EQ(list.rowOfKey(1), 0);
    // The list was empty with no current row, so the first row to arrive becomes current.
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.fieldText(QStringLiteral("Name")), QStringLiteral("王五")) << "fetched as the statement joins it";
    EXPECT_EQ(list.fieldText(QStringLiteral("EndDate")), QStringLiteral("2023-01-01"));

    updateRow(db, QStringLiteral("ldht"), QStringLiteral("ID"), 1,
              {{QStringLiteral("EndDate"), QStringLiteral("2024-06-30")}, {QStringLiteral("Cizhi"), QVariant()}});
    // Outside a Transaction the write is committed when updateRow returns, so the list shows it
    // without a reload.
    EXPECT_EQ(list.fieldText(QStringLiteral("EndDate")), QStringLiteral("2024-06-30"));
    EXPECT_EQ(db.scalar(QStringLiteral("select EndDate from ldht where ID=1")).toString(), QStringLiteral("2024-06-30"));
    EXPECT_EQ(list.fieldText(QStringLiteral("Name")), QStringLiteral("王五"));

    deleteRow(db, QStringLiteral("ldht"), QStringLiteral("ID"), 1);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ldht")).toInt(), 0);
    EXPECT_EQ(reset.count(), 0) << "no write read the whole statement again";
}

TEST(ListModel, ARowTheStatementNoLongerSelectsLeavesAndTheCurrentRowKeepsItsKey)
{
    TempArchive archive;
    for (int i = 1; i <= 4; ++i)
        archive.addPerson(QStringLiteral("000%1").arg(i), QStringLiteral("员工%1").arg(i));
    ListModel &list = archive.dm().UniQuery1();
    openPeople(archive, list);
    list.setCurrentRow(2); // 0003
    const QVariant current = list.currentKey();
    // Made after setCurrentRow, so that move is not counted.
    QSignalSpy moved(&list, &ListModel::currentRowChanged);

    // 0001 leaves (the statement shows current employees only); 0002 is changed in place.
    Database &db = archive.db();
    {
        Transaction transaction(db);
        // The list does not change before the commit, so rows 0 and 1 are still 0001 and 0002 when
        // their keys are read for the two writes.
        updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), list.keyValue(0), {{QStringLiteral("sflz"), 1}});
        updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), list.keyValue(1), {{QStringLiteral("Name"), QStringLiteral("改名")}});
        EXPECT_EQ(list.rowCount(), 4) << "nothing shows before the commit";
        transaction.commit();
    }
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.text(0, QStringLiteral("Name")), QStringLiteral("改名"));
    // 0001 went away above the current row, so index 2 became index 1 while the key stayed the
    // same.
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(sameKey(list.currentKey(), current)) << "the operator's row stays current";
    // Two rows were written, but the current index changed just once, from 2 to 1.
    EXPECT_EQ(moved.count(), 1);

    // The current row itself goes: its neighbour becomes current.
    deleteRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), current);
    EXPECT_EQ(list.rowCount(), 2);
    // The list held 0002, 0003 and 0004 with index 1 current. Once 0003 is gone, index 1 is 0004.
    EXPECT_EQ(list.fieldText(QStringLiteral("BID")), QStringLiteral("0004"));
}

TEST(ListModel, OnlyTheCommittedPartOfATransactionIsAnnounced)
{
    TempArchive archive;
    Database &db = archive.db();
    ListModel &list = openDailyNotes(archive);
    ListModel byTitle; // the same table under another key column hears nothing
    byTitle.open(db, QStringLiteral("select * from daily order by id"));
    byTitle.setWriteTarget(QStringLiteral("daily"), QStringLiteral("DailyTitle"));
    // Inside an open Transaction the insert is announced when that commits; on its own, as with
    // note 5, it is committed and announced at once.
    const auto note = [&db](int id) {
        insertRow(db, QStringLiteral("daily"), QStringLiteral("id"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("DailyTitle"), QStringLiteral("记事%1").arg(id)}});
    };
    {
        Transaction outer(db);
        note(1);
        try {
            Transaction inner(db);
            note(2);
            // Leaving the inner block by the throw undoes note 2 and takes it out of what the
            // outer commit announces. Notes 1 and 3 belong to the outer transaction and stay.
            throw DbError(QStringLiteral("内层失败"));
        } catch (const DbError &) {
        }
        note(3);
        outer.commit();
    }
    QStringList titles;
    for (int r = 0; r < list.rowCount(); ++r)
        titles << list.text(r, QStringLiteral("DailyTitle"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("记事1"), QStringLiteral("记事3")}));
    EXPECT_TRUE(byTitle.isEmpty());
    {
        Transaction rolledBack(db);
        note(4);
    }
    // If note 4 were still waiting to be announced, this commit would bring it along.
    note(5);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.rowOfKey(4), -1);
    // The rows are the notes 1, 3 and 5, so key 5 is at index 2.
    EXPECT_EQ(list.rowOfKey(5), 2);
}

TEST(ListModel, ManyWrittenRowsReadTheStatementOnce)
{
    TempArchive archive;
    Database &db = archive.db();
    ListModel &list = openDailyNotes(archive);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    {
        Transaction transaction(db);
        for (int id = 1; id <= 500; ++id)
            insertRow(db, QStringLiteral("daily"), QStringLiteral("id"), {{QStringLiteral("id"), id}});
        // One commit announces 500 rows. The list does not fetch them one by one but reads its
        // statement again, which the views see as one reset and no inserted rows.
        transaction.commit();
    }
    EXPECT_EQ(list.rowCount(), 500);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
}

TEST(ListModel, WritesRefuseColumnsOutsideTheTable)
{
    TempArchive archive;
    Database &db = archive.db();
    // Column and table names cannot be bound like values, so they have to be checked against the
    // schema. Put into the SQL as it is, this name would end the insert and drop the table.
    EXPECT_THROW(insertRow(db, QStringLiteral("daily"), QStringLiteral("id"),
                           {{QStringLiteral("id) values (1); drop table daily; --"), 1}}),
                 DbError);
    EXPECT_THROW(insertRow(db, QStringLiteral("daily; drop table daily"), QStringLiteral("id"), {{QStringLiteral("id"), 1}}),
                 DbError);
    // The key column must exist too, not just the columns to be written.
    EXPECT_THROW(updateRow(db, QStringLiteral("daily"), QStringLiteral("nosuch"), 1, {{QStringLiteral("Memo"), QStringLiteral("x")}}),
                 DbError);
    EXPECT_TRUE(db.hasTable(QStringLiteral("daily")));
    EXPECT_FALSE(db.inTransaction());
}

TEST(ListModel, SortIsStableAndKeepsTheCurrentRow)
{
    TempArchive archive;
    Database &db = archive.db();
    // (BID, Name, gl): equal gl values must keep their id order.
    const std::vector<std::tuple<const char *, const char *, int>> people = {
        {"0001", "甲", 5}, {"0002", "乙", 3}, {"0003", "丙", 5}, {"0004", "丁", 3}, {"0005", "戊", 10}};
    for (const auto &[bid, name, gl] : people) {
        const qint64 id = archive.addPerson(QString::fromUtf8(bid), QString::fromUtf8(name));
        // Written before the list is opened, so the list reads the final values and has no write
        // to follow.
        db.exec(QStringLiteral("update baseinfo set gl=? where id=?"), {gl, id});
    }
    ListModel &list = archive.dm().UniQuery1();
    openPeople(archive, list);
    list.setCurrentRow(2); // 0003
    const int gl = list.columnIndex(QStringLiteral("gl"));

    // The value 3 belongs to 0002 and 0004, 5 to 0001 and 0003, and 10 to 0005. Within each pair
    // the order by id stays.
    list.sort(gl, Qt::AscendingOrder);
    QStringList order;
    for (int r = 0; r < list.rowCount(); ++r)
        order << list.text(r, QStringLiteral("BID"));
    EXPECT_EQ(order, (QStringList{"0002", "0004", "0001", "0003", "0005"}));
    // 0003 moved from index 2 to index 3, and the current row moved with it.
    EXPECT_EQ(list.fieldText(QStringLiteral("BID")), QStringLiteral("0003"));

    // Descending is not the ascending result turned round, which would put 0003 before 0001 and
    // 0004 before 0002.
    list.sort(gl, Qt::DescendingOrder);
    order.clear();
    for (int r = 0; r < list.rowCount(); ++r)
        order << list.text(r, QStringLiteral("BID"));
    // Numbers compare as numbers (10 before 5), equal values keep their previous order.
    EXPECT_EQ(order, (QStringList{"0005", "0001", "0003", "0002", "0004"}));
    EXPECT_EQ(list.fieldText(QStringLiteral("BID")), QStringLiteral("0003"));
}

TEST(ListModel, SortByTextPutsEmptyValuesFirst)
{
    TempArchive archive;
    archive.addPerson(QStringLiteral("b"), QStringLiteral("x"));
    archive.addPerson(QStringLiteral("a"), QStringLiteral("y"));
    // A plain insert gives the row a null BID. It names no sflz, so the row is in the list only
    // because the column's default meets the condition sflz=0.
    archive.db().exec(QStringLiteral("insert into baseinfo (id, BID, Name) values (9, NULL, 'z')"));
    ListModel &list = archive.dm().UniQuery1();
    openPeople(archive, list);
    list.sort(list.columnIndex(QStringLiteral("BID")), Qt::AscendingOrder);
    // The null comes before any text, and "a" comes before "b" although it was added later.
    EXPECT_EQ(list.text(0, QStringLiteral("Name")), QStringLiteral("z"));
    EXPECT_EQ(list.text(1, QStringLiteral("BID")), QStringLiteral("a"));
    EXPECT_EQ(list.text(2, QStringLiteral("BID")), QStringLiteral("b"));
}

TEST(ListModel, ReloadKeepsTheCurrentKey)
{
    TempArchive archive;
    for (int i = 1; i <= 3; ++i)
        archive.addPerson(QString::number(i), QStringLiteral("n%1").arg(i));
    ListModel &list = archive.dm().UniQuery1();
    openPeople(archive, list);
    list.setCurrentRow(1);
    // A plain statement is not announced to the list, so the new name shows only after reload().
    archive.db().exec(QStringLiteral("update baseinfo set Name='changed' where BID='2'"));
    list.reload();
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.fieldText(QStringLiteral("Name")), QStringLiteral("changed"));
}

TEST(ListModel, ModelSignalsFollowWritesAndTheModelStaysConsistent)
{
    TempArchive archive;
    Database &db = archive.db();
    // The tester checks the model's contract as signals arrive, and Fatal ends the run at the
    // first breach. It is attached before the list is opened, so the opening is watched as well.
    QAbstractItemModelTester tester(&archive.dm().UniQuery8(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ListModel &list = openDailyNotes(archive);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    for (int id = 1; id <= 3; ++id)
        insertRow(db, QStringLiteral("daily"), QStringLiteral("id"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("DailyTitle"), QStringLiteral("会议%1").arg(4 - id)}});
    // The titles count down while the ids count up: id 1 has 会议3 and id 3 has 会议1. Sorting by
    // title therefore turns the rows round to 3, 2, 1.
    list.sort(list.columnIndex(QStringLiteral("DailyTitle")), Qt::AscendingOrder);
    // The title is the column the list was just sorted by, yet the change is reported as one
    // dataChanged, not as a removal and an insertion.
    updateRow(db, QStringLiteral("daily"), QStringLiteral("id"), 2, {{QStringLiteral("DailyTitle"), QStringLiteral("例会")}});
    deleteRow(db, QStringLiteral("daily"), QStringLiteral("id"), 1);
    {
        Transaction rolledBack(db);
        // Undone at the closing brace, so it must not add to the count of removed rows.
        deleteRow(db, QStringLiteral("daily"), QStringLiteral("id"), 3);
    }
    // Neither reload() nor close() may add to the three counts checked below.
    list.reload();
    list.close();
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    // A closed list has no row 0, so the index is invalid and the answer is an empty QVariant.
    EXPECT_EQ(list.data(list.index(0, 0)), QVariant());
}

TEST(ListModel, SortOrdersEmptyThenNumbersByValueThenTextByCodePointAndIsStable)
{
    TempArchive archive;
    ListModel list;
    // (v, w, tag): mixed kinds in v, ties in w to show stability and the second key.
    const char *rows[] = {"'b', 1, 't1'", "10, 2, 'i10'", "NULL, 1, 'n1'", "2.5, 1, 'r'", "'ab', 2, 't2'",
                          "2, 2, 'i2'", "'张', 1, 'cjk'", "'a', 2, 't3'", "NULL, 2, 'n2'", "'b', 2, 't4'"};
    QStringList selects;
    for (const char *row : rows)
        selects << QStringLiteral("select %1").arg(QString::fromUtf8(row));
    // Columns without a declared type let SQLite keep each value as it is given, so v holds nulls,
    // integers, a real and text side by side.
    archive.db().exec(QStringLiteral("create table mixed (v, w, tag)"));
    archive.db().exec(QStringLiteral("insert into mixed ") + selects.join(QStringLiteral(" union all ")));
    // The rowid gives the order of insertion, which is the order that ties start from.
    list.open(archive.db(), QStringLiteral("select v, w, tag from mixed order by rowid"));
    const auto tags = [&list] {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.text(r, QStringLiteral("tag"));
        return out;
    };
    list.sort(0, Qt::AscendingOrder);
    // The nulls come first, then 2, 2.5 and 10 by value, where text order would put 10 before 2.
    // Then come a, ab and the two b, and last the Chinese character with its higher code point.
    EXPECT_EQ(tags(), QString("n1 n2 i2 r i10 t3 t2 t1 t4 cjk").split(' '));
    list.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(tags(), QString("cjk t1 t4 t2 t3 i10 r i2 n1 n2").split(' ')) << "ties keep their order";
    // The first key decides and the second orders its ties. Rows with w = 2 come first, sorted by
    // v: n2, i2, i10, t3, t2, t4. Those with w = 1 follow: n1, r, t1, cjk.
    list.sortBy({{1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}});
    EXPECT_EQ(tags(), QString("n2 i2 i10 t3 t2 t4 n1 r t1 cjk").split(' '));
}

TEST(ListModel, ReadingAgainLetsTheOldRowsGoFirstAndAFailedStatementLeavesNone)
{
    TempArchive archive;
    for (int i = 1; i <= 3; ++i)
        archive.addPerson(QStringLiteral("000%1").arg(i), QStringLiteral("员工%1").arg(i));
    ListModel list;
    list.open(archive.db(), QStringLiteral("select * from baseinfo order by id"));
    ASSERT_EQ(list.rowCount(), 3);
    // What a copy holds stays with the copy (an export reading it meanwhile).
    const ResultSet copy = list.rows();
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    // The old rows are given up even though the new statement fails, so the list cannot go on
    // showing rows of a statement it no longer has.
    EXPECT_THROW(list.open(archive.db(), QStringLiteral("select * from no_such_table")), DbError);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(reset.count(), 1) << "the views hear of the emptied list";
    EXPECT_EQ(copy.rowCount(), 3);
    // A failed open() does not spoil the object; it can be opened again and starts at its first
    // row.
    list.open(archive.db(), QStringLiteral("select * from baseinfo order by id"));
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.currentRow(), 0);
}

// ---------------------------------------------------------------- filling in slices

namespace {

// The count has to be well above the first screen, or open() would read everything and there would
// be no fill to test. The extra 50 keep it from being a whole number of screens.
constexpr int kManyNotes = 3 * ListModel::kFirstScreenRows + 50;

// Counts i up from 1 inside one statement, so a count of 3 gives the ids 1 to 3 with the titles
// 笔记1, 笔记2 and 笔记3. A count below 1 still gives one row, because the limit is tested only from the
// second row on. The rows do not go through insertRow.
void addNotes(Database &db, int count)
{
    db.exec(QStringLiteral("insert into daily (id, DailyTitle) with recursive n(i) as (select 1 union all "
                           "select i + 1 from n where i < ?) select i, '笔记' || i from n"),
            {count});
}

// Takes the rows the list has at the moment of the call, which can be fewer than the statement
// gives while the list is filling.
QStringList titles(const ListModel &list)
{
    QStringList shown;
    for (int r = 0; r < list.rowCount(); ++r)
        shown << list.text(r, QStringLiteral("DailyTitle"));
    return shown;
}

// The spy is connected before isFilling() is asked, so the signal cannot slip by in between. A
// list that is already full returns true at once, since its signal would not come again. Otherwise
// wait() runs the event loop, which is what lets the slices arrive, for at most five seconds.
bool waitUntilFilled(ListModel &list)
{
    QSignalSpy filled(&list, &ListModel::filled);
    return !list.isFilling() || filled.wait(5000);
}

} // namespace

TEST(ListModelFill, TheFirstScreenComesAtOnceAndTheRestBetweenTurnsOfTheEventLoop)
{
    TempArchive archive;
    addNotes(archive.db(), kManyNotes);
    // Without setFillsInSlices the whole statement is read inside open(); this list gives the
    // result to compare with.
    ListModel whole;
    whole.open(archive.db(), QStringLiteral("select * from daily order by id"));
    ASSERT_EQ(whole.rowCount(), kManyNotes);
    EXPECT_FALSE(whole.isFilling());

    ListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Set before open(), which then stops after the first screen.
    list.setFillsInSlices(true);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.open(archive.db(), QStringLiteral("select * from daily order by id"));
    // No event has been processed since open(), so no slice can have arrived yet.
    EXPECT_EQ(list.rowCount(), ListModel::kFirstScreenRows);
    EXPECT_TRUE(list.isFilling());
    EXPECT_EQ(list.currentRow(), 0);
    ASSERT_TRUE(waitUntilFilled(list));
    EXPECT_FALSE(list.isFilling());
    EXPECT_EQ(titles(list), titles(whole)) << "the same rows in the same order";
    EXPECT_GE(inserted.count(), 1) << "the views hear of each slice";
}

TEST(ListModelFill, WhatNeedsEveryRowReadsTheRestFirst)
{
    TempArchive archive;
    addNotes(archive.db(), kManyNotes);
    const QString sql = QStringLiteral("select * from daily order by id");
    const QString last = QStringLiteral("笔记%1").arg(kManyNotes);
    // Each case is one way of asking for something that the first screen cannot answer, tried on a
    // fresh, half-read list.
    struct Case {
        const char *what;
        std::function<void(ListModel &)> use;
    };
    const Case cases[] = {
        {"a copy of the rows", [](ListModel &l) { EXPECT_EQ(l.rows().rowCount(), kManyNotes); }},
        {"a sort", [&](ListModel &l) {
             // Sorted downwards by id, the last note must come first, and it was not among the
             // rows read so far.
             l.sort(l.columnIndex(QStringLiteral("id")), Qt::DescendingOrder);
             EXPECT_EQ(l.text(0, QStringLiteral("DailyTitle")), last);
         }},
        {"a key look-up", [](ListModel &l) { EXPECT_EQ(l.rowOfKey(kManyNotes), kManyNotes - 1); }},
        {"completeFill", [](ListModel &l) { l.completeFill(); }},
    };
    for (const Case &c : cases) {
        // The checks below are shared by the four cases, so a failure has to say which one it was.
        SCOPED_TRACE(c.what);
        ListModel list;
        list.setFillsInSlices(true);
        list.open(archive.db(), sql);
        list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
        ASSERT_TRUE(list.isFilling());
        QSignalSpy filled(&list, &ListModel::filled);
        // No event loop runs between this call and the checks, so the remaining rows must have
        // been read inside the call itself.
        c.use(list);
        EXPECT_FALSE(list.isFilling());
        EXPECT_EQ(list.rowCount(), kManyNotes);
        // The signal also comes, and just once, when the fill is finished by a call and not by its
        // slices.
        EXPECT_EQ(filled.count(), 1);
    }
}

TEST(ListModelFill, AWriteWaitsForTheListSoItsRowsNeverMixTwoStatesOfTheFile)
{
    TempArchive archive;
    Database &db = archive.db();
    addNotes(db, kManyNotes);
    ListModel list; // follows no writes: it shows the file as it was read
    list.setFillsInSlices(true);
    list.open(db, QStringLiteral("select * from daily order by id"));
    ASSERT_TRUE(list.isFilling());
    // Built from the ids, because the list itself holds only its first screen at this point.
    QStringList before;
    for (int i = 1; i <= kManyNotes; ++i)
        before << QStringLiteral("笔记%1").arg(i);

    {
        Transaction write(db);
        // Changes all the titles while the list is half read. If the rest were read after this,
        // the list would show old titles on the first screen and 改过 below it.
        db.exec(QStringLiteral("update daily set DailyTitle = '改过'"));
        write.commit();
    }
    EXPECT_FALSE(list.isFilling()) << "the write read the rest of the list first";
    EXPECT_EQ(titles(list), before) << "every row as it was before the write, none after it";
}

TEST(ListModelFill, AListThatFollowsWritesShowsEachWrittenRowOnce)
{
    TempArchive archive;
    Database &db = archive.db();
    addNotes(db, kManyNotes);
    ListModel list;
    list.setFillsInSlices(true);
    list.open(db, QStringLiteral("select * from daily order by id"));
    list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
    ASSERT_TRUE(list.isFilling());

    // A new row, and a change to a row past the first screen, before the list reached them.
    insertRow(db, QStringLiteral("daily"), QStringLiteral("id"),
              {{QStringLiteral("id"), kManyNotes + 1}, {QStringLiteral("DailyTitle"), QStringLiteral("新的")}});
    // This id is the last but one of the original notes, far beyond what open() had read.
    updateRow(db, QStringLiteral("daily"), QStringLiteral("id"), kManyNotes - 1,
              {{QStringLiteral("DailyTitle"), QStringLiteral("改过")}});
    EXPECT_FALSE(list.isFilling());
    // Compared with the file because the new row could reach the list in two ways, with the rest
    // of the fill and with the announcement of the write.
    const ResultSet inFile = db.query(QStringLiteral("select DailyTitle from daily order by id"));
    ASSERT_EQ(list.rowCount(), inFile.rowCount()) << "each row once";
    for (int r = 0; r < inFile.rowCount(); ++r)
        ASSERT_EQ(list.text(r, QStringLiteral("DailyTitle")), inFile.text(r, QStringLiteral("DailyTitle"))) << r;
}

TEST(ListModelFill, ANewStatementOrAClosedConnectionStopsTheFill)
{
    TempArchive archive;
    addNotes(archive.db(), kManyNotes);
    ListModel list;
    list.setFillsInSlices(true);
    list.open(archive.db(), QStringLiteral("select * from daily order by id"));
    ASSERT_TRUE(list.isFilling());
    // The unread rest of the first statement is dropped. Three rows fit into the first screen, so
    // nothing is left to fill.
    list.open(archive.db(), QStringLiteral("select * from daily where id <= 3 order by id"));
    EXPECT_FALSE(list.isFilling());
    EXPECT_EQ(titles(list), QString("笔记1 笔记2 笔记3").split(' '));

    // The connection goes away with the list half read: no slice touches it afterwards.
    auto other = archive.db().openCopy(archive.db().path());
    // This time the list reads through a second connection, which can be closed while the archive
    // keeps its own.
    list.open(*other, QStringLiteral("select * from daily order by id"));
    ASSERT_TRUE(list.isFilling());
    // The fill has to stop here, as a later slice would read through a connection that no longer
    // exists.
    other.reset();
    EXPECT_FALSE(list.isFilling());
    // Gives a slice that is still queued its chance to run. The unchanged row count then shows
    // that none did, and that the rows already read are kept.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.rowCount(), ListModel::kFirstScreenRows);
}

TEST(ListModelFill, ASliceThatFailsEmptiesTheListAndSaysWhy)
{
    TempArchive archive;
    addNotes(archive.db(), kManyNotes);
    ListModel list;
    list.setFillsInSlices(true);
    // Connected before open(), so a failure cannot be missed.
    QSignalSpy failed(&list, &ListModel::fillFailed);
    // The engine fails at a row the first screen does not reach.
    list.open(archive.db(), QStringLiteral("select id, case when id > 150 then abs(-9223372036854775807 - 1) end "
                                           "from daily order by id"));
    // The smallest 64-bit integer has no positive counterpart, so abs() fails on it in SQLite.
    // That happens for ids above 150, which lie beyond the first screen, and so open() itself
    // succeeds.
    ASSERT_EQ(list.rowCount(), ListModel::kFirstScreenRows);
    // A slice runs from the event loop, where no caller of open() is left to catch an exception,
    // so the error arrives as the text of a signal.
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_TRUE(failed.first().first().toString().contains(QStringLiteral("integer overflow")))
        << failed.first().first().toString().toStdString();
    // The rows read before the failure go too, so that part of a result is not taken for the
    // whole.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_FALSE(list.isFilling());
    // The file is free again: a write goes through.
    insertRow(archive.db(), QStringLiteral("daily"), QStringLiteral("id"),
              {{QStringLiteral("id"), kManyNotes + 1}, {QStringLiteral("DailyTitle"), QStringLiteral("新的")}});
}

TEST(ListModel, ACopyOfTheRowsReadsTheSameAfterTheListIsReadAgainOrClosed)
{
    TempArchive archive;
    addNotes(archive.db(), kManyNotes);
    // One row larger than the rows the list packs together.
    const QString longMemo(int(RowArena::kLargestArenaRow), QLatin1Char('m'));
    // Id 7 is row 6 of the copy, where the long text is looked at again below.
    archive.db().exec(QStringLiteral("update daily set Memo=? where id=7"), {longMemo});
    ListModel list;
    list.open(archive.db(), QStringLiteral("select * from daily order by id"));
    const ResultSet copy = list.rows();
    // From here on the list lets go of the rows it shared with the copy, so the copy has to keep
    // what it needs alive by itself.
    list.open(archive.db(), QStringLiteral("select * from daily where id=1"));
    list.close();
    ASSERT_EQ(copy.rowCount(), kManyNotes);
    // A step of 37 takes samples from the whole range. It can miss the last row, which is why that
    // one is checked separately.
    for (int r = 0; r < copy.rowCount(); r += 37)
        ASSERT_EQ(copy.text(r, QStringLiteral("DailyTitle")), QStringLiteral("笔记%1").arg(r + 1)) << r;
    EXPECT_EQ(copy.text(6, QStringLiteral("Memo")), longMemo);
    EXPECT_EQ(copy.text(kManyNotes - 1, QStringLiteral("DailyTitle")), QStringLiteral("笔记%1").arg(kManyNotes));
}

TEST(ListModelFill, AWriteMadeWhenRowsArriveNeverReadsTheStatementTwice)
{
    TempArchive archive;
    Database &db = archive.db();
    addNotes(db, kManyNotes);
    ListModel list;
    list.setFillsInSlices(true);
    // A window that writes as soon as it hears of new rows: at the first slice's
    // arrival, and again at the arrival of the rest that this write makes come.
    int written = 0;
    // The write starts inside the list's own signal, while the list is still busy adding rows. It
    // must finish the fill without reading the remaining rows a second time.
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&] {
        // Without this limit each written row would cause another write, and the test would not
        // end.
        if (written == 2)
            return; // the rows it wrote arrive too
        // Raised before insertRow because that call can lead back here before it returns. Raised
        // afterwards, the nested call would use the same id again; this way the ids are kManyNotes
        // + 1 and kManyNotes + 2.
        ++written;
        insertRow(db, QStringLiteral("daily"), QStringLiteral("id"),
                  {{QStringLiteral("id"), kManyNotes + written}, {QStringLiteral("DailyTitle"), QStringLiteral("新的")}});
    });
    list.open(db, QStringLiteral("select * from daily order by id"));
    // Slices come from the event loop, so the list already follows writes when the first one
    // arrives.
    list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
    ASSERT_TRUE(waitUntilFilled(list));
    // Lets whatever is still queued arrive, so that a row added twice would be seen.
    QCoreApplication::processEvents();
    ASSERT_EQ(written, 2);
    const ResultSet inFile = db.query(QStringLiteral("select id from daily order by id"));
    QList<qint64> shown;
    for (int r = 0; r < list.rowCount(); ++r)
        shown << list.integer(r, QStringLiteral("id"));
    QList<qint64> held;
    for (int r = 0; r < inFile.rowCount(); ++r)
        held << inFile.integer(r, QStringLiteral("id"));
    // One write runs inside the other, so their rows need not arrive in id order. The ids from the
    // file are sorted already; sorting the shown ones leaves just missing or doubled rows as a
    // difference.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, held) << "each row once";
}
