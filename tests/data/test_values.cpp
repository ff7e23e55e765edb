/*
 * Checks how dates and yes/no values are written for storage and read back. The date tests follow
 * one text form, yyyy-MM-dd, from writing and strict reading, through the looser forms a user may
 * type, to SQL that compares the stored column. Only that last test needs a database, so it alone
 * makes a TempArchive; the others call the values functions directly.
 */
#include "support/TempArchive.h"

#include "data/Values.h"

#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

TEST(Dates, RoundTripAsText)
{
    const QDate d(2016, 1, 5);
    EXPECT_EQ(values::dateText(d), QStringLiteral("2016-01-05"));
    EXPECT_EQ(values::parseDate(QStringLiteral("2016-01-05")), d);
    EXPECT_EQ(values::monthDay(d), QStringLiteral("01-05"));
    EXPECT_EQ(values::dateText(QDate()), QString());
    // Eight characters, while the stored form has ten. The next text has the right shape, but
    // February has no 30th day.
    EXPECT_FALSE(values::parseDate(QStringLiteral("2016-1-5")).isValid());
    EXPECT_FALSE(values::parseDate(QStringLiteral("2016-02-30")).isValid());
}

// The stored form is read without the general parser: it must read every
// text as the general parser does.
TEST(Dates, StoredDatesReadAsTheGeneralParserReadsThem)
{
    const char *const texts[] = {"2016-01-05", " 2016-01-05 ", "2016-02-29", "2015-02-29", "2016-00-10", "2016-13-01",
                                 "0000-01-01", "9999-12-31", "2016/01/05", "2016-01-5x", "201６-01-05", "-016-01-05",
                                 "2016--1-05", "+016-01-05"};
    for (const char *text : texts) {
        // Decoding turns the full-width 6 into one character, so that text still counts ten and is
        // judged by its digits, not its length.
        const QString t = QString::fromUtf8(text);
        const QDate general = t.trimmed().size() == 10 ? QDate::fromString(t.trimmed(), QStringLiteral("yyyy-MM-dd")) : QDate();
        EXPECT_EQ(values::parseDate(t), general) << text;
    }
}

TEST(Dates, TypedDatesAreNormalised)
{
    struct Case {
        const char *typed;
        const char *stored; // nullptr: not a date
    };
    const Case cases[] = {
        {"2016-1-5", "2016-01-05"}, {"2016/01/05", "2016-01-05"}, {" 2016.1.05 ", "2016-01-05"},
        {"2016-02-29", "2016-02-29"}, {"2015-02-29", nullptr}, {"2016-1/5", nullptr},
        {"16-01-05", nullptr}, {"", nullptr}, {"abc", nullptr},
    };
    for (const Case &c : cases) {
        const auto result = values::normalizedDate(QString::fromUtf8(c.typed));
        // The placeholder turns an unexpected refusal into a readable mismatch instead of a read
        // from an empty optional.
        if (c.stored)
            EXPECT_EQ(result.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.stored)) << c.typed;
        else
            EXPECT_FALSE(result.has_value()) << c.typed;
    }
}

TEST(Dates, StoredTextComparesAsDates)
{
    TempArchive archive;
    Database &db = archive.db();
    db.exec(QStringLiteral("insert into baseinfo (id, BID, Name, BirthDate) values (1, '1', 'a', ?)"),
            {values::dateText(QDate(2016, 1, 5))});
    db.exec(QStringLiteral("insert into baseinfo (id, BID, Name, BirthDate) values (2, '2', 'b', '2016-02-01')"));
    // The bounds are compared as text: '2016-02-01' sorts after '2016-01-31', so only the first
    // row counts. Zero padding is what makes text order equal date order.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from baseinfo where BirthDate between ? and ?"),
                        {QStringLiteral("2016-01-01"), QStringLiteral("2016-01-31")})
                  .toInt(),
              1);
    EXPECT_EQ(db.scalar(QStringLiteral("select strftime('%m-%d', BirthDate) from baseinfo where id=1")).toString(),
              QStringLiteral("01-05"));
    EXPECT_EQ(db.scalar(QStringLiteral("select strftime('%Y', BirthDate) from baseinfo where id=1")).toString(),
              QStringLiteral("2016"));
}

TEST(YesNo, EmptyReadsAsNo)
{
    EXPECT_TRUE(values::isYes(1));
    EXPECT_TRUE(values::isYes(QStringLiteral("1")));
    EXPECT_TRUE(values::isYes(true));
    EXPECT_FALSE(values::isYes(0));
    EXPECT_FALSE(values::isYes(QVariant()));
    EXPECT_FALSE(values::isYes(QStringLiteral("")));
    // Yes is the value 1, not just anything other than zero.
    EXPECT_FALSE(values::isYes(2));
    EXPECT_EQ(values::yesNo(true), 1);
    EXPECT_EQ(values::yesNo(false), 0);
}
