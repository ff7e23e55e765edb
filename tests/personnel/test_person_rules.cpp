/*
 * Pins down the proposed personnel number, the count of service years and the id for a new person.
 * The number and id rules read the database, so they run against a temporary archive, while
 * SeniorityYears works on the dates passed in and needs none. Most of the number rules sit in one
 * table of cases, each giving settings, people and the expected proposal.
 */
#include "support/TempArchive.h"

#include "personnel/PersonRules.h"
#include "data/BaseSettings.h"

#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

struct NumberingCase {
    const char *name;
    bool automatic;
    int digits;
    std::vector<std::pair<const char *, int>> people; // (BID, sflz) in registration order
    const char *expected;                             // nullptr: no proposal
};

} // namespace

TEST(NextPersonnelNumber, FollowsTheLastRegisteredCurrentEmployee)
{
    // The last registered current employee counts, not the largest number: 500 then 099 gives 100.
    // A number already held is stepped over, so 041 current and 042 former give 043. The width
    // pads but never cuts, so 999 at three digits becomes 1000. Widths 1 and 8 work, 0 and 9 give
    // no proposal. The twenty nines exceed a 64-bit integer, yet the carry must still be right.
    const NumberingCase cases[] = {
        {"numbering off", false, 4, {{"0001", 0}}, nullptr},
        {"first of all", true, 4, {}, "0001"},
        {"only former employees", true, 4, {{"0007", 1}}, "0001"},
        {"one digit", true, 1, {}, "1"},
        {"eight digits", true, 8, {}, "00000001"},
        {"digit count out of range", true, 9, {}, nullptr},
        {"digit count zero", true, 0, {}, nullptr},
        {"padded", true, 3, {{"012", 0}}, "013"},
        {"overflows the width", true, 3, {{"999", 0}}, "1000"},
        {"two digits past 99", true, 2, {{"99", 0}}, "100"},
        {"last registered, not largest", true, 3, {{"500", 0}, {"099", 0}}, "100"},
        {"former registered last is skipped", true, 3, {{"041", 0}, {"900", 1}}, "042"},
        {"letters", true, 4, {{"A12", 0}}, nullptr},
        {"leading zeros dropped then padded", true, 6, {{"0000009", 0}}, "000010"},
        {"very long number", true, 4, {{"99999999999999999999", 0}}, "100000000000000000000"},
        {"blank around the number", true, 4, {{" 0041 ", 0}}, "0042"},
        {"next number held by a former employee", true, 3, {{"041", 0}, {"042", 1}}, "043"},
        {"several in a row held by former employees", true, 3, {{"042", 1}, {"043", 1}, {"041", 0}}, "044"},
        {"first number held by a former employee", true, 4, {{"0001", 1}, {"0002", 1}}, "0003"},
        {"next number held by a current employee", true, 2, {{"08", 0}, {"07", 0}}, "09"},
    };
    // Each case gets its own archive, since people left from an earlier one would change which
    // number comes last.
    for (const NumberingCase &c : cases) {
        TempArchive archive;
        writeBaseSettings(archive.db(), {{QStringLiteral("isadd"), c.automatic ? 1 : 0},
                                         {QStringLiteral("id_length"), c.digits}});
        for (const auto &[bid, sflz] : c.people)
            archive.addPerson(QString::fromUtf8(bid), QStringLiteral("某人"), sflz);
        const auto proposal = NextPersonnelNumber(archive.db());
        // The placeholder turns a missing proposal into a readable mismatch instead of an access
        // to an empty optional.
        if (c.expected)
            EXPECT_EQ(proposal.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.expected)) << c.name;
        else
            EXPECT_FALSE(proposal.has_value()) << c.name << ": " << proposal.value_or(QString()).toStdString();
    }
}

TEST(SeniorityYears, CountsCalendarYearsOnly)
{
    const QDate today(2016, 1, 1);
    // Only the year numbers are subtracted: one day across New Year counts as 1, while a start
    // later in the same year counts as 0.
    EXPECT_EQ(SeniorityYears(QDate(2015, 12, 31), today), 1);
    EXPECT_EQ(SeniorityYears(QDate(2016, 1, 1), today), 0);
    EXPECT_EQ(SeniorityYears(QDate(2016, 12, 31), today), 0);
    EXPECT_EQ(SeniorityYears(QDate(2018, 3, 1), today), -2);
    // 2026 - 1990 = 36, although the 36th anniversary is still a day away.
    EXPECT_EQ(SeniorityYears(QDate(1990, 7, 1), QDate(2026, 6, 30)), 36);
}

TEST(SeniorityYears, StoredTextWithoutADateGivesNothing)
{
    const QDate today(2026, 12, 13);
    EXPECT_EQ(SeniorityYears(QStringLiteral("2000-09-01"), today).value_or(-999), 26);
    EXPECT_FALSE(SeniorityYears(QString(), today).has_value());
    EXPECT_FALSE(SeniorityYears(QStringLiteral("不详"), today).has_value());
}

TEST(NewPersonId, LastRowPlusOne)
{
    TempArchive archive;
    EXPECT_EQ(NewPersonId(archive.db()), 1);
    // The only row belongs to a former employee, so skipping such rows would give 1 again.
    archive.db().exec(QStringLiteral("insert into baseinfo (id, BID, Name, sflz) values (41, '1', 'a', 1)"));
    EXPECT_EQ(NewPersonId(archive.db()), 42) << "former employees' rows count too";
}
