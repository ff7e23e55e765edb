/*
 * Checks how an archive's one settings row and its table of renamable item captions are read and
 * changed. Each test that touches the database builds its own TempArchive, so expectations start
 * from the delivered contents and writes in one test can't reach another. Settings go through a
 * read, write and read-again path. Captions are changed with plain SQL and then read back through
 * the lookup, the full map and the setter callbacks, which must agree on when a custom caption
 * applies.
 */
#include "support/TempArchive.h"

#include "data/BaseSettings.h"
#include "data/ItemCaptions.h"

#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

TEST(BaseSettings, DeliveredRow)
{
    TempArchive archive;
    const BaseSettings s = readBaseSettings(archive.db());
    EXPECT_FALSE(s.title.isEmpty());
    // "123" is what both path columns hold on delivery; DefaultFolderAndPicture below shows it
    // being turned into a default location.
    EXPECT_EQ(s.backPath, QStringLiteral("123"));
    EXPECT_EQ(s.picPath, QStringLiteral("123"));
    EXPECT_TRUE(s.isAdd);
    EXPECT_EQ(s.idLength, 4);
    EXPECT_GT(s.leftWidth, 0);
    EXPECT_GT(s.alerHetong, 0);
    EXPECT_GT(s.alerZhen, 0);
    EXPECT_GT(s.alerJia, 0);
    EXPECT_TRUE(s.alerDays >= 1 && s.alerDays <= 100);
}

TEST(BaseSettings, WritingColumnsKeepsTheOthers)
{
    TempArchive archive;
    // Both values differ from the delivered 4 and true, so the checks below can't pass if nothing
    // was written.
    writeBaseSettings(archive.db(), {{QStringLiteral("id_length"), 6}, {QStringLiteral("ISADD"), 0}});
    const BaseSettings s = readBaseSettings(archive.db());
    EXPECT_EQ(s.idLength, 6);
    EXPECT_FALSE(s.isAdd);
    EXPECT_EQ(s.backPath, QStringLiteral("123"));
    // A count of 1 shows the write changed the existing row and did not add a second one.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from baseset")).toInt(), 1);
    EXPECT_THROW(writeBaseSettings(archive.db(), {{QStringLiteral("nosuch"), 1}}), DbError);
}

TEST(BaseSettings, DefaultFolderAndPicture)
{
    // The delivered "123" gives a folder under the program directory, ending in a slash; a real
    // path comes back unchanged, and the program directory is then ignored.
    EXPECT_EQ(backupFolder(QStringLiteral("123"), QStringLiteral("/opt/qinghe")), QStringLiteral("/opt/qinghe/backup/"));
    EXPECT_EQ(backupFolder(QStringLiteral("/data/copies/"), QStringLiteral("/opt/qinghe")),
              QStringLiteral("/data/copies/"));
    EXPECT_EQ(backgroundPicture(QStringLiteral("123"), QStringLiteral("/opt/qinghe")),
              QStringLiteral("/opt/qinghe/background.jpg"));
    EXPECT_EQ(backgroundPicture(QStringLiteral("/home/a/b.jpg"), QStringLiteral("/opt/qinghe")),
              QStringLiteral("/home/a/b.jpg"));
}

TEST(ItemCaptions, DefaultUntilChangedThenCustom)
{
    TempArchive archive;
    Database &db = archive.db();
    EXPECT_EQ(itemCaption(db, QStringLiteral("Department")), QStringLiteral("部门"));
    EXPECT_EQ(itemCaption(db, QStringLiteral("Dah")), QStringLiteral("档案号"));
    // The stored key is "Dah", so "dah" finds no item and the caller's fallback is returned.
    EXPECT_EQ(itemCaption(db, QStringLiteral("dah"), QStringLiteral("fallback")), QStringLiteral("fallback"))
        << "item keys match exactly, case included";

    // A custom caption needs both columns: the text in zd_name and sg=0 to switch it on.
    db.exec(QStringLiteral("update zdsz set zd_name=?, sg=0 where zd='Department'"), {QStringLiteral("科室")});
    EXPECT_EQ(itemCaption(db, QStringLiteral("Department")), QStringLiteral("科室"));
    // The map of all captions must give the same answer as the single lookup above.
    const auto all = readItemCaptions(db);
    EXPECT_EQ(all.value(QStringLiteral("Department")).caption, QStringLiteral("科室"));
    EXPECT_FALSE(all.value(QStringLiteral("Department")).isDefault);

    // With sg set again the default caption applies, whatever zd_name holds.
    db.exec(QStringLiteral("update zdsz set sg=1 where zd='Department'"));
    EXPECT_EQ(itemCaption(db, QStringLiteral("Department")), QStringLiteral("部门"));
}

TEST(ItemCaptions, ApplySetsOnlyChangedCaptions)
{
    TempArchive archive;
    Database &db = archive.db();
    db.exec(QStringLiteral("update zdsz set zd_name=?, sg=0 where zd='EmployDate'"), {QStringLiteral("入职日期")});
    QString employ = QStringLiteral("入本单位时间");
    QString nation = QStringLiteral("民    族"); // the window's own spelling stays while the default applies
    // Each setter is called only for an item whose caption was changed. If the Nation setter ran
    // with the default caption, the window's spaced spelling would be overwritten.
    ApplyItemCaptions(db, {{QStringLiteral("EmployDate"), [&](const QString &c) { employ = c; }},
                           {QStringLiteral("Nation"), [&](const QString &c) { nation = c; }}});
    EXPECT_EQ(employ, QStringLiteral("入职日期"));
    EXPECT_EQ(nation, QStringLiteral("民    族"));
}

TEST(ItemCaptions, EveryCustomisableItemHasARowAndGridColumn)
{
    TempArchive archive;
    const auto all = readItemCaptions(archive.db());
    // The exact count makes this test fail when an item is added or dropped, so the number has to
    // change together with the delivered rows.
    EXPECT_EQ(all.size(), 46);
    for (const auto &c : all) {
        EXPECT_TRUE(c.isDefault) << c.key.toStdString();
        EXPECT_FALSE(c.defaultCaption.isEmpty()) << c.key.toStdString();
        if (c.key == QLatin1String("regdate") || c.key == QLatin1String("reguser"))
            continue; // not in the grid
        // The grid caption follows a renamed item by its key (field names ignore case).
        EXPECT_EQ(archive.db()
                      .scalar(QStringLiteral("select count(*) from fieldshow where table_name='baseinfo' and field_name=?"),
                              {c.key})
                      .toInt(),
                  1)
            << c.key.toStdString();
    }
}
