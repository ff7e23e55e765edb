/*
 * Checks the storage layer from the delivered archive up to the lists shown on screen. The first
 * tests compare the file's tables, indexes, key and initial rows with what the program expects.
 * Then come bound values, error texts, id numbering and nested transactions. The RowBuffer tests
 * write rows into a RowArena and read every cell back through the static cell functions, with
 * emphasis on sizes where the packing changes and on memory that is shared or reused. ListModel is
 * tested on top of that, and the last test copies a file's bytes through raw file descriptors.
 */
#include "support/TempArchive.h"

#include "data/Database.h"
#include "data/FileCopy.h"
#include "data/ListModel.h"
#include "data/RowBuffer.h"
#include "data/Transaction.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// Every table of the archive with the columns the windows read and write.
const std::vector<std::pair<QString, QStringList>> kExpectedTables = {
    {"baseinfo", {"id", "BID", "Name", "Cym", "Sex", "Nation", "BirthDate", "NativePlace", "Polity", "PolityDate",
                  "Marriage", "Address", "Hukou", "Literacy", "Specialty", "School", "Bysj", "CodeID", "Phone1",
                  "Mobile", "Email", "Interest", "JobDate", "gl", "EmployDate", "bdwgl", "Hkgk", "hkgksj", "hkqcsj",
                  "WorkType", "Department", "Technical", "TechnicalDate", "Business", "BusinessDate", "zzdjqk",
                  "jhsyqk", "ndkhqk", "Gongzi", "Yiliao", "Yanglao", "Zhufang", "grjl", "jtcy", "xljy", "jckh", "gzjl",
                  "dah", "reguser", "regdate", "photo", "p_type", "sflz", "df_scjfsj", "df_ljjfcs"}},
    {"ldht", {"ID", "BID", "StartDate", "EndDate", "Start1", "Start2", "Start3", "Start4", "Start5", "End1", "End2",
              "End3", "End4", "End5", "Cizhi"}},
    {"peixun", {"ID", "BID", "Px_Name", "Px_StartDate", "Px_EndDate", "Px_Score", "Px_Money", "Px_Memo"}},
    {"zhengjian", {"ID", "BID", "Z_Name", "Z_ID", "Z_Limit", "Z_Fa", "Z_Fu1", "Z_Fu2", "Z_Fu3", "Z_Fu4", "Z_GL"}},
    {"gangwei", {"ID", "BID", "G_XinZhi", "G_Date", "G_Shuming", "G_Memo"}},
    {"gongzi", {"ID", "BID", "Gz1", "Gz2", "Gz3", "Gz4", "Gz5", "Gz6", "Gz7", "Gz8", "Gz9", "Gz10", "Gz11", "Gz12"}},
    {"gongshang", {"ID", "BID", "Shang_Date", "Shang_Degree", "Xiuyang_Date", "Hui_Degree", "SG_Date"}},
    {"qingjia", {"ID", "BID", "Qjrq", "Qjts", "Yuanyin", "Pizhunren", "Xjrq", "Zt"}},
    {"dfgl", {"ID", "BID", "JF_StartDate", "JF_EndDate", "JF_Money", "Pre_Jfsj", "Ljjfcs", "Bz"}},
    {"personchang", {"ID", "BID", "ChangDate", "OldDeaPart", "NewDeaPart", "OldWorkType", "NewWorkType", "OldTech",
                     "NewTech", "OldBuss", "NewBuss", "Operator", "Memo"}},
    {"lzda", {"ID", "BID", "LZ_Date", "LZ_Dept1", "LZ_GZ", "LZ_ZW", "LZ_ZC", "LZ_YY", "LZ_Reg"}},
    {"fzda", {"ID", "BID", "Lz_Date", "Lz_Dept1", "Lz_WorkType", "Lz_Zw", "Lz_Zc", "Lz_Reson", "LZ_Reg", "Fz_Dept1",
              "Fz_WorkType", "Fz_Zc", "Fz_Zw", "Fz_Date", "Fz_Reson", "Fz_Reg"}},
    {"nation_set", {"id", "nation"}},
    {"marriage_set", {"id", "hyzk"}},
    {"polity_set", {"id", "polity"}},
    {"literacy_set", {"id", "literacy"}},
    {"specialty_set", {"id", "specialty"}},
    {"ligang_set", {"id", "ligang"}},
    {"technical_set", {"id", "technical"}},
    {"business_set", {"id", "business"}},
    {"worktype_set", {"id", "worktype"}},
    {"department_set", {"id", "pid", "department", "department_bak", "haschild"}},
    {"address", {"id", "name", "sex", "OfficePhone", "HomePhone", "MobilePhone", "OICQ", "Email", "Memo"}},
    {"daily", {"id", "DailyDate", "DailyType", "DailyTitle", "Memo"}},
    {"ybqh", {"id", "province", "city", "tel_id", "post_id"}},
    {"operator", {"id", "username", "userpass"}}, // permission columns: see test_passwords
    {"baseset", {"Title", "fr", "yx", "dh", "cz", "dz", "jj", "left_width", "IsBirth", "AlerDays", "IsExit",
                 "ishetong", "alerhetong", "iszhen", "alerzhen", "isjia", "alerjia", "BackPath", "PicPath",
                 "id_length", "isadd"}},
    {"zdsz", {"id", "biao", "zd", "zd_name", "old_name", "sg", "sm"}},
    {"fieldshow", {"id", "table_name", "field_name", "f_name", "f_width", "index_id", "is_show"}},
    {"fujian", {"ID", "PID", "Kind", "Title", "Expiry", "FileName", "FileSize", "AddedBy", "AddedDate", "Content"}},
    {"fujian_set", {"id", "fujianlx"}},
    {"changelog", {"id", "at", "operator", "command", "tbl", "rowkey", "BID", "name", "field", "old_value", "new_value",
                   "hash"}},
    {"changelog_head", {"last_id"}},
    {"schema_version", {"version"}},
};

} // namespace

// Columns are checked one way only: a listed column that is missing fails, while an extra column
// in the archive passes. A table added to the archive has to be added to the list above and to
// both counts.
TEST(DeliveredSchema, HasEveryTableAndColumn)
{
    TempArchive archive;
    const QStringList tables = archive.db().tableNames();
    EXPECT_EQ(tables.size(), 34);
    // With equal counts and every listed table present, the archive cannot hold a table that the
    // list leaves out.
    ASSERT_EQ(kExpectedTables.size(), 34u);
    for (const auto &[table, columns] : kExpectedTables) {
        ASSERT_TRUE(archive.db().hasTable(table)) << table.toStdString();
        const QStringList actual = archive.db().columnNames(table);
        for (const QString &c : columns)
            EXPECT_TRUE(actual.contains(c)) << table.toStdString() << "." << c.toStdString();
    }
}

// Asks SQLite how it would run each query instead of timing it.
TEST(DeliveredSchema, ReferringTablesAreIndexedOnBid)
{
    TempArchive archive;
    for (const char *table : {"dfgl", "fzda", "gangwei", "gongshang", "gongzi", "ldht", "lzda", "peixun",
                              "personchang", "qingjia", "zhengjian"}) {
        const QString plan = archive.db()
                                 .query(QStringLiteral("explain query plan select * from %1 where BID=?").arg(table),
                                        {QStringLiteral("0001")})
                                 .text(0, QStringLiteral("detail"));
        // A lookup through an index has the word INDEX in the plan's text; reading the whole table
        // does not.
        EXPECT_TRUE(plan.contains(QStringLiteral("INDEX"))) << table << ": " << plan.toStdString();
    }
    const QString plan = archive.db()
                             .query(QStringLiteral("explain query plan select * from baseinfo where sflz=0 order by id"))
                             .text(0, QStringLiteral("detail"));
    // This query filters and sorts, and the plan has to name this particular index. Another index,
    // or none, fails the test.
    EXPECT_TRUE(plan.contains(QStringLiteral("idx_baseinfo_sflz_id"))) << plan.toStdString();
}

TEST(DeliveredFile, IsEncryptedAndOpensOnlyWithItsKey)
{
    const QString delivered = QStringLiteral(QH_APP_DIR "/persondata.mdb");
    QFile f(delivered);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(16);
    // An unencrypted SQLite file starts with these 16 bytes. The length is given because the last
    // one is a zero: without it the array would stop at 15 bytes and differ from any 16, so the
    // check would pass even for a plain file.
    EXPECT_NE(head, QByteArray("SQLite format 3\0", 16));

    auto db = Database::open(delivered, TempArchive::key());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from operator")).toInt(), 1);

    try {
        Database::open(delivered, QStringLiteral("wrong-key"));
        FAIL() << "a wrong key must not open the file";
    } catch (const DbError &e) {
        // The engine's own words follow in brackets after the explanation for the user.
        EXPECT_EQ(e.message(), QStringLiteral("数据库文件已损坏，或者不是本系统的数据库文件，或者数据库密钥不对。（file is encrypted or is not a database）"));
    }
}

TEST(DeliveredFile, InitialRows)
{
    TempArchive archive;
    Database &db = archive.db();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from baseset")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from fieldshow where table_name='baseinfo'")).toInt(), 47);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from zdsz where biao='baseinfo'")).toInt(), 46);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from nation_set")).toInt(), 56);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ybqh")).toInt(), 334);
    // The area code is compared as text, since its leading zero would be lost in a number.
    EXPECT_EQ(db.scalar(QStringLiteral("select tel_id from ybqh where province=? and city=?"),
                        {QStringLiteral("河北省"), QStringLiteral("石家庄市")})
                  .toString(),
              QStringLiteral("0311"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from baseinfo")).toInt(), 0);
    // Path keys of the department tree: parent name / own name, "部门列表" above the top level.
    EXPECT_EQ(db.scalar(QStringLiteral("select department_bak from department_set where department=?"),
                        {QStringLiteral("软件组")})
                  .toString(),
              QStringLiteral("技术部/软件组"));
    EXPECT_EQ(db.scalar(QStringLiteral("select haschild from department_set where department=?"),
                        {QStringLiteral("技术部")})
                  .toInt(),
              1);
}

TEST(Database, ValuesAreBoundNotJoined)
{
    TempArchive archive;
    // The single quote would end a text literal if the value were joined into the statement, and
    // the rest would be read as SQL. Bound, the whole text is stored and found again unchanged.
    const QString awkward = QStringLiteral("O'Brien\"; drop table baseinfo; --");
    archive.addPerson(QStringLiteral("0001"), awkward);
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select Name from baseinfo where Name=?"), {awkward}).toString(),
              awkward);
    EXPECT_TRUE(archive.db().hasTable(QStringLiteral("baseinfo")));
}

TEST(Database, ErrorsCarryTheEnginesText)
{
    TempArchive archive;
    try {
        archive.db().exec(QStringLiteral("select nosuchcolumn from baseinfo"));
        FAIL();
    } catch (const DbError &e) {
        // The text is SQLite's own, with nothing added, unlike the message for a file that does
        // not open.
        EXPECT_EQ(e.message(), QStringLiteral("no such column: nosuchcolumn"));
    }
}

// Table and column names cannot be bound as parameters, so they have to be matched against the
// schema before they go into a statement.
TEST(Database, IdentifiersAreCheckedAgainstTheSchema)
{
    TempArchive archive;
    // Upper and lower case do not matter in the lookup, and the result has the schema's spelling.
    EXPECT_EQ(archive.db().checkedColumn(QStringLiteral("baseinfo"), QStringLiteral("bid")), QStringLiteral("BID"));
    // The text has to match a column as a whole; starting with a real column name is not enough.
    EXPECT_THROW(archive.db().checkedColumn(QStringLiteral("baseinfo"), QStringLiteral("Name; drop")), DbError);
    EXPECT_THROW(archive.db().checkedTable(QStringLiteral("nosuch")), DbError);
}

TEST(Database, FirstRowOfAnEmptyTableGetsIdOne)
{
    TempArchive archive;
    EXPECT_EQ(archive.db().nextId(QStringLiteral("address")), 1);
    // Some tables spell their key column ID, so it can be passed in place of the default.
    EXPECT_EQ(archive.db().nextId(QStringLiteral("ldht"), QStringLiteral("ID")), 1);
    // One row with id 7 tells two ways of numbering apart: the next id is one above the highest,
    // 8, not the number of rows plus one, which would be 2.
    archive.db().exec(QStringLiteral("insert into address (id, name) values (7, 'x')"));
    EXPECT_EQ(archive.db().nextId(QStringLiteral("address")), 8);
}

// The first insert succeeds and the second breaks the unique key. The exception leaves the block
// before commit is reached, and the destructor of tx undoes the first insert as well.
TEST(Transaction, RollsBackWhenNotCommitted)
{
    TempArchive archive;
    Database &db = archive.db();
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("insert into daily (id, DailyTitle) values (1, 'a')"));
        db.exec(QStringLiteral("insert into daily (id, DailyTitle) values (1, 'duplicate key')"));
        tx.commit();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE constraint failed"))) << e.what();
    }
    // The rollback happened while the block was being left, so the connection is ready for a new
    // transaction here.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from daily")).toInt(), 0);
}

TEST(Transaction, CommitsAndLeavesAnOuterTransactionToItsOwner)
{
    TempArchive archive;
    Database &db = archive.db();
    {
        Transaction outer(db);
        {
            Transaction inner(db);
            // Only the object that started the transaction may end it. One made while another is
            // open just joins in.
            EXPECT_FALSE(inner.ownsTransaction());
            db.exec(QStringLiteral("insert into daily (id, DailyTitle) values (1, 'a')"));
            inner.commit();
        }
        // The inner commit must not have written anything for good yet; otherwise the outer scope
        // could no longer undo it.
        EXPECT_TRUE(db.inTransaction());
        outer.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from daily")).toInt(), 1);

    {
        Transaction outer(db);
        {
            Transaction inner(db);
            db.exec(QStringLiteral("insert into daily (id, DailyTitle) values (2, 'b')"));
            inner.commit();
        }
    } // outer not committed: the inner work goes too
    // The count is still 1: row 2 was inserted and committed by the inner scope, but went when the
    // outer one ended without a commit.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from daily")).toInt(), 1);
}

// Integers are packed in as few bytes as hold them; every width reads back
// the same, whether the row came from a statement, a list or the program.
TEST(RowBuffer, IntegersOfEveryWidthReadBackExactly)
{
    // The values lie on both sides of the limits of one, two and four bytes, such as 127 and 128
    // or -32768 and -32769, with the ends of the 64-bit range last. A width chosen one too small
    // would change the value or its sign.
    const qint64 cases[] = {0,          1,          -1,         127,        128,           -128,
                            -129,       32767,      32768,      -32768,     -32769,        2147483647LL,
                            2147483648LL, -2147483648LL, -2147483649LL, 5000000000LL, INT64_MAX, INT64_MIN};
    QVariantList values;
    for (qint64 v : cases)
        values << QVariant(v);
    RowArena arena;
    const PackedRow packed = arena.encodeValues(values);
    for (int c = 0; c < int(std::size(cases)); ++c) {
        EXPECT_EQ(RowBuffer::cellInteger(packed, int(values.size()), c), cases[c]) << cases[c];
        EXPECT_EQ(RowBuffer::cellValue(packed, int(values.size()), c).toLongLong(), cases[c]) << cases[c];
        // A double cannot hold the largest values exactly. The expected side goes through the same
        // conversion, so both round alike.
        EXPECT_EQ(RowBuffer::cellReal(packed, int(values.size()), c), double(cases[c])) << cases[c];
    }

    TempArchive archive;
    QStringList columns;
    // The smallest value is written as a subtraction because its digits without the sign,
    // 9223372036854775808, do not fit in a signed 64-bit integer.
    for (qint64 v : cases)
        columns << (v == INT64_MIN ? QStringLiteral("-9223372036854775807 - 1") : QString::number(v));
    const QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", "));
    ListModel list;
    // The same statement is read twice, once through the list and once as a plain result, so a
    // fault in one path does not hide behind the other.
    list.open(archive.db(), sql);
    const ResultSet rs = archive.db().query(sql);
    for (int c = 0; c < int(std::size(cases)); ++c) {
        EXPECT_EQ(rs.value(0, c).toLongLong(), cases[c]) << cases[c];
        EXPECT_EQ(list.data(list.index(0, c)).toLongLong(), cases[c]) << cases[c];
    }
}

// Rows of every size keep their cells apart: the end offsets are one, two or
// four bytes wide as the cells' bytes need.
TEST(RowBuffer, ShortMiddleAndLongRowsReadBackCellByCell)
{
    RowArena arena;
    // The text's length is not yet the end offset, because the other cells add their bytes. With
    // 255 characters the row already ends beyond 255, so lengths just below, at and above each
    // limit are tried.
    for (const int textBytes : {0, 1, 100, 255, 256, 300, 65535, 65536, 70000}) {
        const QString text(textBytes, QLatin1Char('x'));
        // The null in the middle and the two cells after it show that later cells are still found
        // beside one without a value.
        const QVariantList values{QVariant(qint64(7)), text, QVariant(), QVariant(2.5), QStringLiteral("尾")};
        const PackedRow packed = arena.encodeValues(values);
        const int n = int(values.size());
        EXPECT_EQ(RowBuffer::cellInteger(packed, n, 0), 7) << textBytes;
        EXPECT_EQ(RowBuffer::cellValue(packed, n, 1).toString(), text) << textBytes;
        // The type is checked because a null and an empty text look the same once converted to a
        // string.
        EXPECT_EQ(RowBuffer::cellType(packed, n, 2), RowBuffer::Null) << textBytes;
        EXPECT_EQ(RowBuffer::cellReal(packed, n, 3), 2.5) << textBytes;
        EXPECT_EQ(RowBuffer::cellValue(packed, n, 4).toString(), QStringLiteral("尾")) << textBytes;
    }
}

// Texts of every length up to a few words, each byte different from its
// neighbours and from row to row, read back byte for byte: rows written before
// and after the arena settles on writing them whole.
TEST(RowBuffer, TextsOfEveryShortLengthReadBackByteForByte)
{
    constexpr int kLongest = 40;
    // Gives the same bytes each time it is called, so nothing has to be kept for the comparison.
    // Row 0 with length 3 gives "*+,", and row 1 starts seven characters further on with "123".
    // The characters run from '!' to 'z', so each takes one byte in Latin-1 and in UTF-8 alike.
    const auto text = [](int row, int length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            bytes[i] = char('!' + (row * 7 + length * 3 + i) % 90);
        return bytes;
    };
    RowArena arena;
    std::vector<PackedRow> rows;
    for (int r = 0; r < 3000; ++r) { // past the rows on which the arena tries repeats
        QVariantList values;
        // The text's length doubles as its column number: column 0 is empty and column 40 has 40
        // characters, which makes 41 columns.
        for (int length = 0; length <= kLongest; ++length)
            values << QString::fromLatin1(text(r, length));
        rows.push_back(arena.encodeValues(values));
    }
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int length = 0; length <= kLongest; ++length) {
            const QByteArrayView bytes = RowBuffer::cellBytes(rows[size_t(r)], kLongest + 1, length);
            // The view points into the arena's memory. It is copied into a byte array so that
            // contents are compared, zero bytes included.
            ASSERT_EQ(QByteArray(bytes.data(), bytes.size()), text(r, length)) << "row " << r << ", length " << length;
        }
    }
}

// A salary list's shape: twelve rows an employee with the same long
// department, next to texts that change every row and some that are too short
// to share; the ids' widths change at 128 and 32768. Every cell reads back as written across block boundaries and far
// neighbours, after a sort, and from a copy in another arena that outlives
// the first; the repeated texts cost next to nothing.
TEST(RowBuffer, RepeatedTextsAreStoredOnceAndReadBackEverywhere)
{
    // Works out a row from its number alone. Row 25 belongs to employee 2, so it has the number
    // 000002, a department ending in /2 and the amount 12025; the next eleven or so rows repeat
    // the first two. The byte array needs its length given because it starts with a zero.
    const auto rowValues = [](int r) {
        const int employee = r / 12;
        return QVariantList{QVariant(qint64(r)), QStringLiteral("%1").arg(employee, 6, 10, QLatin1Char('0')),
                            QStringLiteral("技术研发中心/二科/丙组/%1").arg(employee % 7),
                            QStringLiteral("第%1行的说明").arg(r), QStringLiteral("男"), QVariant(),
                            QByteArray("\x00\x01\x02\x03", 4), QVariant(12000 + r % 997)};
    };
    constexpr int kRows = 30000; // several blocks of the arena
    auto arena = std::make_unique<RowArena>();
    std::vector<PackedRow> rows;
    for (int r = 0; r < kRows; ++r)
        rows.push_back(arena->encodeValues(rowValues(r)));
    const int n = int(rowValues(0).size());
    // A failed ASSERT in here leaves only this lambda, so the loops that call it go on with the
    // next row.
    const auto expectRow = [&](PackedRow row, int r, const char *where) {
        const QVariantList expected = rowValues(r);
        for (int c = 0; c < n; ++c) {
            const QVariant got = RowBuffer::cellValue(row, n, c);
            // Whether the cell is null is compared first, because a null would pass for an empty
            // text in the string comparison.
            ASSERT_EQ(got.isNull(), expected.at(c).isNull()) << where << " row " << r << " column " << c;
            if (!expected.at(c).isNull()) {
                ASSERT_EQ(got.toString(), expected.at(c).toString()) << where << " row " << r << " column " << c;
            }
        }
        // The comparison above turns both sides into strings, which hides a blob stored as text or
        // the reverse. The types are therefore checked separately.
        ASSERT_EQ(RowBuffer::cellType(row, n, 2), RowBuffer::Text);
        ASSERT_EQ(RowBuffer::cellType(row, n, 6), RowBuffer::Blob);
    };
    for (int r = 0; r < kRows; ++r)
        expectRow(rows[size_t(r)], r, "in place");
    // The department and number cost two bytes in eleven rows of twelve, not
    // their 40 bytes of text, and rows with cells of the same sizes share one
    // copy of the offsets and types (13 bytes a row otherwise).
    EXPECT_LT(arena->bytesUsed(), qint64(kRows) * 40);

    RowArena other;
    std::vector<PackedRow> copies;
    // Every seventh row is copied, last row first. The copies thus get other neighbours than the
    // originals had, and a repeat must not lean on a neighbour that was not copied along.
    for (int r = kRows - 1; r >= 0; r -= 7)
        copies.push_back(other.copyRow(rows[size_t(r)], n));
    // The copies have to stand on their own from here on: one that still referred to the first
    // arena would now read released memory.
    arena.reset();
    // Walks the same way as the copying loop, 29999, 29992 and so on, so that each copy meets its
    // original row number.
    int r = kRows - 1;
    for (PackedRow copy : copies) {
        expectRow(copy, r, "copied");
        r -= 7;
    }
}

// Blocks of a destroyed arena are kept as spares for the next one, up to a fixed share. The test
// watches the count of spare bytes rise when a list ends, fall while the next one is filled, and
// stay within the share after many lists end together.
TEST(RowBuffer, AListReadAgainTakesTheBlocksOfTheOneBeforeAndKeepsNoMoreThanItsShare)
{
    // Rows of distinct texts, so that nothing is stored as a repeat.
    const auto rowValues = [](int list, int r) {
        return QVariantList{QVariant(qint64(r)), QStringLiteral("第%1张表第%2行：%3").arg(list).arg(r).arg(r * 7919)};
    };
    const auto fill = [&rowValues](RowArena &arena, int list, int rows) {
        std::vector<PackedRow> packed;
        for (int r = 0; r < rows; ++r)
            packed.push_back(arena.encodeValues(rowValues(list, r)));
        return packed;
    };
    constexpr int kRows = 300000; // about 12 MB: blocks of 1, 2, 4 and 8 MB
    // The spare blocks belong to all arenas together, and earlier tests may have left some. The
    // checks therefore compare with this starting value instead of zero.
    const size_t keptAtStart = RowArena::spareBytes();
    {
        RowArena first;
        fill(first, 1, kRows);
    }
    const size_t keptAfterFirst = RowArena::spareBytes();
    // 8u << 20 is 8 MB, the size of the largest block, so more than that one block must have been
    // kept.
    EXPECT_GT(keptAfterFirst, keptAtStart + (8u << 20));
    {
        RowArena second;
        const std::vector<PackedRow> rows = fill(second, 2, kRows);
        // Measured while the second arena is still alive and holds the blocks; once it ends they
        // count as spare again.
        EXPECT_LT(RowArena::spareBytes(), keptAfterFirst - (8u << 20));
        // The pages held the first list's rows: nothing of them shows through.
        for (int r = 0; r < kRows; ++r) {
            const QVariantList expected = rowValues(2, r);
            ASSERT_EQ(RowBuffer::cellValue(rows[size_t(r)], 2, 0).toLongLong(), r);
            ASSERT_EQ(RowBuffer::cellValue(rows[size_t(r)], 2, 1).toString(), expected.at(1).toString()) << r;
        }
    }
    // Lists given back together keep at most the share; the rest goes back to the system.
    {
        // The vector keeps all eight arenas alive until the block ends, so none can take over the
        // blocks of another, and together they give back far more than one list needs.
        std::vector<std::unique_ptr<RowArena>> lists;
        for (int list = 0; list < 8; ++list) {
            lists.push_back(std::make_unique<RowArena>());
            fill(*lists.back(), list, kRows);
        }
    }
    EXPECT_LE(RowArena::spareBytes(), RowArena::kSpareBlockBytes);
}

// Titles repeat in runs of a hundred and memos every thirteen rows, so the list stores most texts
// as repeats. Sorting then moves rows away from those they share texts with, and the update
// replaces one in the middle of a run.
TEST(ListModel, RowsWithRepeatedTextsKeepThemThroughASortAndAFollowedWrite)
{
    TempArchive archive;
    Database &db = archive.db();
    {
        // One transaction around all the inserts saves a separate commit for each of the 2400
        // rows.
        Transaction scope(db);
        for (int i = 1; i <= 2400; ++i)
            db.exec(QStringLiteral("insert into daily (id, DailyTitle, Memo) values (?, ?, ?)"),
                    {i, QStringLiteral("共同的标题/%1").arg(i / 100), QStringLiteral("备忘%1").arg(i % 13)});
        scope.commit();
    }
    ListModel list;
    list.open(db, QStringLiteral("select * from daily order by id"));
    // Names the table and the key column that the list's rows come from, which is what a noted
    // change is matched against.
    list.setWriteTarget(QStringLiteral("daily"), QStringLiteral("id"));
    list.sort(list.columnIndex(QStringLiteral("Memo")), Qt::DescendingOrder);
    // A write the list follows copies the row in beside the repeated ones.
    db.exec(QStringLiteral("update daily set DailyTitle=? where id=150"), {QStringLiteral("改过的标题")});
    // The statement above went straight to the database. This notice tells the list which row to
    // read again.
    db.noteRowChange({QStringLiteral("daily"), QStringLiteral("id"), 150, RowChange::Changed});
    ASSERT_EQ(list.rowCount(), 2400);
    for (int r = 0; r < list.rowCount(); ++r) {
        // After the sort a row's position says nothing about its id. The expected texts are worked
        // out from the id in the row: 250 has title number 2 and memo number 3, while 150 has the
        // changed title.
        const qint64 id = list.integer(r, QStringLiteral("id"));
        const QString title = id == 150 ? QStringLiteral("改过的标题") : QStringLiteral("共同的标题/%1").arg(id / 100);
        ASSERT_EQ(list.text(r, QStringLiteral("DailyTitle")), title) << id;
        ASSERT_EQ(list.text(r, QStringLiteral("Memo")), QStringLiteral("备忘%1").arg(id % 13)) << id;
    }
}

// ---------------------------------------------------------------- copying a file's bytes

// The bytes arrive whole whether the kernel copies them (two files on one file
// system) or they pass through a buffer (where the kernel cannot copy between
// two file systems); a source shorter than promised is an error, never a short
// copy reported as done.
TEST(FileCopy, CopiesEveryByteInTheKernelOrThroughABufferAndReportsAShortSource)
{
    QTemporaryDir dir;
    // On Linux /dev/shm is normally a file system in memory, separate from the one with the
    // temporary directory. Where no directory can be made there, the second case falls back to the
    // first path and repeats that case.
    QTemporaryDir otherFileSystem(QStringLiteral("/dev/shm/qh-copy-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QByteArray content;
    // The extra 17 bytes leave an uneven rest after the last full block. The shifted part changes
    // the pattern every 512 bytes, so one stretch differs from the next and a misplaced one shows.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        content.append(char((i * 131) ^ (i >> 9)));
    struct Case {
        const char *name;
        QString source;
        qint64 size;
        int expected; // errno
    };
    const QString near = dir.filePath(QStringLiteral("源.bin"));
    const QString far = otherFileSystem.isValid() ? otherFileSystem.filePath(QStringLiteral("源.bin")) : near;
    // The size passed in decides how much is copied, not the file's length. The empty case asks
    // for 0 bytes of a full file, and the last one asks for 4096 more than there are.
    const std::vector<Case> cases = {
        {"same file system", near, content.size(), 0},
        {"another file system", far, content.size(), 0},
        {"empty", near, 0, 0},
        {"source shorter than said", near, content.size() + 4096, EIO},
    };
    for (const QString &path : {near, far}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    for (const Case &c : cases) {
        QFile source(c.source);
        // All cases write to the same target. Truncating it keeps an earlier copy from making a
        // failed one look complete.
        QFile target(dir.filePath(QStringLiteral("副本.bin")));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        std::vector<qint64> steps;
        // The callback gets the total copied so far, not the size of the latest piece.
        const int error = copyFileContent(source.handle(), target.handle(), c.size, [&](qint64 done) { steps.push_back(done); });
        target.close();
        EXPECT_EQ(error, c.expected) << c.name;
        // After an error only the code is checked; what the target holds then is left open.
        if (c.expected != 0)
            continue;
        QFile copy(target.fileName());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), content.left(c.size)) << c.name;
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << c.name;
        // An empty copy need not report any step, which counts as 0 here. Otherwise the last
        // report must equal the full size, or a progress bar would stop short of its end.
        EXPECT_EQ(steps.empty() ? 0 : steps.back(), c.size) << c.name;
        // At least nine reports for just over 3 MB means pieces of about 350 KB or less on
        // average.
        EXPECT_TRUE(c.size == 0 || steps.size() > 8) << c.name << ": a progress bar moves in steps";
    }
}
