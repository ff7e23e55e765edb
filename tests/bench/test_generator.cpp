/*
 * Generates sample archives into a temporary folder, opens them again and checks their contents
 * with SQL. One test takes an archive of 400 current employees and compares row counts, related
 * columns, the depth of the department tree and each person's identity number, dates and
 * department path. The other builds three archives and compares them as text to show that the seed
 * decides the contents. Both go through generate(), which finishes writing the file before it
 * opens it for the queries.
 */
#include "ArchiveGenerator.h"
#include "tools/ascidnum.h"

#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/Values.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qh;

namespace {

// The folder must outlive the returned database. The tests declare it first, so the database is
// destroyed before the folder is removed.
std::unique_ptr<Database> generate(const QTemporaryDir &dir, const QString &name, int employees, std::uint64_t seed)
{
    bench::GeneratorOptions options;
    options.employees = employees;
    options.seed = seed;
    options.deliverDir = QStringLiteral(QH_DELIVER_DIR);
    const QString file = QDir(dir.path()).filePath(name);
    bench::generateArchive(file, options);
    return Database::open(file, defaultDatabaseKey());
}


} // namespace

TEST(ArchiveGenerator, WritesRealisticConsistentRecords)
{
    QTemporaryDir dir;
    auto db = generate(dir, QStringLiteral("a.mdb"), 400, 7);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from baseinfo where sflz=0")).toInt(), 400);
    // One former employee for every twenty current ones: 400 / 20 = 20, which makes 420 people in
    // all. Several counts below build on that sum, for example 420 * 12 = 5040 rows in gongzi.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from baseinfo where sflz=1")).toInt(), 20);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from lzda")).toInt(), 20);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from gongzi")).toInt(), 420 * 12);
    EXPECT_GT(db->scalar(QStringLiteral("select count(*) from ldht")).toInt(), 420);
    EXPECT_GT(db->scalar(QStringLiteral("select count(*) from peixun")).toInt(), 2 * 420);
    EXPECT_GT(db->scalar(QStringLiteral("select count(*) from personchang")).toInt(), 10);
    // Every list of the program has rows to show, and the values agree with each other.
    const auto count = [&db](const char *sql) { return db->scalar(QString::fromUtf8(sql)).toInt(); };
    EXPECT_GE(count("select count(*) from gangwei"), 420);
    EXPECT_GT(count("select count(*) from gongshang"), 0);
    EXPECT_GT(count("select count(*) from fzda"), 0);
    EXPECT_GT(count("select count(*) from dfgl"), 0);
    EXPECT_EQ(count("select count(*) from baseinfo where Polity='中共党员' and BID not in (select BID from dfgl)"), 0)
        << "every party member pays dues";
    EXPECT_EQ(count("select count(*) from baseinfo where Hkgk='是' and coalesce(hkgksj,'')=''"), 0);
    EXPECT_EQ(count("select count(*) from baseinfo where Polity='群众' and coalesce(PolityDate,'')<>''"), 0);
    // Bounds instead of an exact figure: between 41 and 139 of the 420 people may have a photo.
    const int photos = db->scalar(QStringLiteral("select count(*) from baseinfo where p_type='jpg'")).toInt();
    EXPECT_GT(photos, 40);
    EXPECT_LT(photos, 140);

    int deepest = 0;
    const ResultSet depth = db->query(QStringLiteral("select * from department_set"));
    for (int r = 0; r < depth.rowCount(); ++r) {
        int level = 1;
        // Climbs from a row to its root with one query per step. A row with pid 0 is level 1 and
        // each parent adds one, so a deepest level of 4 means a row with three ancestors.
        for (qint64 pid = depth.integer(r, QStringLiteral("pid")); pid != 0; ++level)
            pid = db->scalar(QStringLiteral("select pid from department_set where id=?"), {pid}).toLongLong();
        deepest = std::max(deepest, level);
    }
    EXPECT_EQ(deepest, 4);

    const QRegularExpression idPattern(QStringLiteral("^\\d{17}[\\dX]$"));
    const ResultSet people = db->query(QStringLiteral("select * from baseinfo"));
    for (int r = 0; r < people.rowCount(); ++r) {
        const QString id = people.text(r, QStringLiteral("CodeID"));
        // Stops the test on a malformed number, because the index and digit checks below need all
        // 18 characters.
        ASSERT_TRUE(idPattern.match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(id.at(17), IDCheckCharacter(id)) << id.toStdString();
        const QDate birth = values::parseDate(people.text(r, QStringLiteral("BirthDate")));
        // The characters at index 6 to 13 hold the birth date as yyyyMMdd; the digit at index 16
        // is odd for men only.
        EXPECT_EQ(id.mid(6, 8), birth.toString(QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(id.at(16).digitValue() % 2 == 1, people.text(r, QStringLiteral("Sex")) == QStringLiteral("男"));
        const QDate job = values::parseDate(people.text(r, QStringLiteral("JobDate")));
        const QDate employ = values::parseDate(people.text(r, QStringLiteral("EmployDate")));
        EXPECT_LT(birth, job);
        EXPECT_LE(job, employ);
        EXPECT_GE(people.text(r, QStringLiteral("Name")).size(), 2);
        EXPECT_TRUE(people.text(r, QStringLiteral("grjl")).contains(QLatin1Char('\n')));
        const QString department = people.text(r, QStringLiteral("Department"));
        const QStringList parts = department.split(QLatin1Char('/'));
        // The stored key pairs a department with its parent: 甲/乙/丙 is looked up as 乙/丙, and a
        // top-level 甲 as 部门列表/甲.
        const QString key = parts.size() == 1 ? QStringLiteral("部门列表/") + parts.last()
                                              : parts[parts.size() - 2] + QLatin1Char('/') + parts.last();
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from department_set where department_bak=?"), {key}).toInt()
                      > 0,
                  true)
            << department.toStdString();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("select count(distinct BID) from baseinfo")).toInt(), 420);
}

TEST(ArchiveGenerator, SameSeedSameArchive)
{
    QTemporaryDir dir;
    auto a = generate(dir, QStringLiteral("a.mdb"), 60, 99);
    auto b = generate(dir, QStringLiteral("b.mdb"), 60, 99);
    auto c = generate(dir, QStringLiteral("c.mdb"), 60, 100);
    // Folds the rows into one string, so a single comparison covers number, name, identity number
    // and department of everybody.
    const QString sql = QStringLiteral("select group_concat(BID || Name || CodeID || Department, '|') from baseinfo");
    EXPECT_EQ(a->scalar(sql).toString(), b->scalar(sql).toString());
    EXPECT_NE(a->scalar(sql).toString(), c->scalar(sql).toString());
}
