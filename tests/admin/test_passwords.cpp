/*
 * Tests the password hashing by itself and then the operator table as a new archive contains it.
 * Hashes are salted, so a password is checked with verifyPassword, stored hash first and typed
 * password second, and not by comparing two hashes. The last test ties the table's columns to the
 * permission catalogue: a new permission has to be added to both, and the counts here raised.
 */
#include "support/TempArchive.h"

#include "admin/PasswordHash.h"
#include "admin/PermissionCatalog.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

TEST(PasswordHash, SaltedAndVerified)
{
    const QString a = hashPassword(QStringLiteral("密码123"), HashCost::Minimal);
    const QString b = hashPassword(QStringLiteral("密码123"), HashCost::Minimal);
    EXPECT_NE(a, b) << "every hash has its own salt";
    EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(a.contains(QStringLiteral("密码123")));
    EXPECT_TRUE(verifyPassword(a, QStringLiteral("密码123")));
    EXPECT_TRUE(verifyPassword(b, QStringLiteral("密码123")));
    EXPECT_FALSE(verifyPassword(a, QStringLiteral("密码124")));
    EXPECT_FALSE(verifyPassword(a, QString()));
}

TEST(PasswordHash, PlainTextIsNeverAcceptedAsAHash)
{
    // The two texts are equal, so a plain comparison would accept them. The third case has the
    // right prefix but no usable body, and must give false, not an exception.
    EXPECT_FALSE(verifyPassword(QStringLiteral("888"), QStringLiteral("888")));
    EXPECT_FALSE(verifyPassword(QString(), QString()));
    EXPECT_FALSE(verifyPassword(QStringLiteral("$argon2id$broken"), QStringLiteral("888")));
}

TEST(Operators, DeliveredAdministratorHasEveryPermissionAndTheInitialPassword)
{
    TempArchive archive;
    const ResultSet rs = archive.db().query(QStringLiteral("select * from operator"));
    // Row 0 is read below, so the test stops here if the table is empty.
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("username")), QStringLiteral("管理员"));
    const QString stored = rs.text(0, QStringLiteral("userpass"));
    EXPECT_NE(stored, initialAdministratorPassword());
    EXPECT_TRUE(verifyPassword(stored, initialAdministratorPassword()));
    EXPECT_EQ(initialAdministratorPassword().size(), 3);
    for (const Permission &p : permissionCatalog())
        EXPECT_TRUE(rs.yes(0, QString::fromLatin1(p.column))) << p.column;
}

TEST(Operators, PermissionColumnsMatchTheCatalog)
{
    TempArchive archive;
    const auto &catalog = permissionCatalog();
    EXPECT_EQ(catalog.size(), 110u);
    QSet<QString> columns;
    for (const QString &c : archive.db().columnNames(QStringLiteral("operator")))
        columns.insert(c);
    // What is left after removing these three must be permission columns and nothing else.
    columns.remove(QStringLiteral("id"));
    columns.remove(QStringLiteral("username"));
    columns.remove(QStringLiteral("userpass"));
    QSet<QString> listed;
    for (const Permission &p : catalog)
        listed.insert(QString::fromLatin1(p.column));
    // A set drops duplicates, so 110 names from 110 entries means no column is listed twice.
    EXPECT_EQ(listed.size(), 110);
    EXPECT_EQ(columns, listed);
    EXPECT_EQ(permissionGroups(), (QStringList{"系统管理", "基本设置", "档案管理", "档案变动", "数据统计",
                                               "数据维护", "常用工具"}));
    // The next line dereferences the result, hence the ASSERT.
    ASSERT_NE(findPermission(QStringLiteral("hetong_edit_report")), nullptr);
    EXPECT_STREQ(findPermission(QStringLiteral("hetong_edit_report"))->item, "劳动合同--报表设计");
    EXPECT_EQ(findPermission(QStringLiteral("username")), nullptr);
}
