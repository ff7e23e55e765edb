/*
 * Checks the catalogue that personnelItems() returns against the places that must agree with it:
 * the baseinfo columns, the zdsz caption rows, the code tables, the navigation tree and the views
 * that label an item. The two database tests open a temporary archive and compare in both
 * directions, so an entry found on only one side fails. The other tests compare in-memory tables
 * and need no archive. Adding, renaming or dropping an item therefore means changing the tables
 * and the expected counts here together.
 */
#include "support/TempArchive.h"

#include "codes/CodeTables.h"
#include "data/Database.h"
#include "data/PersonnelItems.h"
#include "personnel/ExcelImport.h"
#include "personnel/NavigationFilters.h"
#include "personnel/PersonFields.h"
#include "personnel/PersonnelColumns.h"
#include "personnel/PersonnelSearch.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// Folds names to lower case because SQLite treats column names without regard to case. The result
// is a set, so names differing only in case collapse into one entry.
QSet<QString> lowerCase(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &n : names)
        set.insert(n.toLower());
    return set;
}

} // namespace

// The catalogue names exactly the personnel columns of the delivered archive
// that an operator keeps: not the key, the photo, the former-employee flag or
// the party-dues state the dues records keep up to date.
TEST(PersonnelItems, AgreeWithTheDeliveredSchema)
{
    TempArchive archive;
    const ResultSet info = archive.db().query(QStringLiteral("PRAGMA table_info(baseinfo)"));
    QStringList schema;
    for (int r = 0; r < info.rowCount(); ++r)
        schema << info.text(r, QStringLiteral("name"));
    QStringList items;
    for (const PersonnelItem &item : personnelItems())
        items << QString::fromLatin1(item.column);
    EXPECT_EQ(items.size(), 49);
    // A repeated item would shrink the set below the size of the list.
    EXPECT_EQ(lowerCase(items).size(), items.size()) << "no item twice";
    // Columns without an item. With 49 distinct items and these six left over, the table must have
    // 55 columns.
    const QSet<QString> notItems = lowerCase(schema) - lowerCase(items);
    EXPECT_EQ(notItems, (QSet<QString>{QStringLiteral("id"), QStringLiteral("photo"), QStringLiteral("sflz"), QStringLiteral("p_type"),
                                       QStringLiteral("df_scjfsj"), QStringLiteral("df_ljjfcs")}));
    // The opposite direction: an item whose column the table lacks.
    EXPECT_TRUE((lowerCase(items) - lowerCase(schema)).isEmpty());
}

// Every renamable item has its row in the delivered zdsz, under its default
// caption, and zdsz has no row the catalogue does not know.
TEST(PersonnelItems, AgreeWithTheDeliveredCaptionRows)
{
    TempArchive archive;
    const ResultSet rows = archive.db().query(QStringLiteral("select zd, old_name from zdsz where biao='baseinfo'"));
    QHash<QString, QString> defaults;
    for (int r = 0; r < rows.rowCount(); ++r)
        defaults.insert(rows.text(r, QStringLiteral("zd")), rows.text(r, QStringLiteral("old_name")));
    QSet<QString> keys;
    for (const PersonnelItem &item : personnelItems()) {
        // A null key marks an item that has no zdsz row, so it takes no part in either comparison.
        if (!item.captionKey)
            continue;
        const QString key = QLatin1String(item.captionKey);
        keys.insert(key);
        // Stops at the first missing key, since value() would otherwise return an empty text and
        // report a misleading caption mismatch.
        ASSERT_TRUE(defaults.contains(key)) << item.column;
        // The stored default may follow either the item's own caption or its grid spelling.
        EXPECT_TRUE(defaults.value(key) == QString::fromUtf8(item.caption) || defaults.value(key) == gridCaptionOf(item))
            << item.column << " " << defaults.value(key).toStdString();
    }
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        EXPECT_TRUE(keys.contains(it.key())) << "zdsz row without an item: " << it.key().toStdString();
}

// The code tables and the navigation tree name the same table for an item.
TEST(PersonnelItems, CodeTablesAndTheNavigationTreeNameTheItemsTable)
{
    for (const CodeTableKind &kind : codeTableKinds()) {
        // Kinds without a personnel column, or whose values are held by another table than
        // baseinfo, have no item to compare with.
        if (!kind.personnelColumn || qstrcmp(kind.holderTable, "baseinfo") != 0)
            continue;
        const PersonnelItem &item = personnelItem(kind.personnelColumn);
        EXPECT_EQ(item.entry, PersonFieldKind::Code) << kind.personnelColumn;
        // Compares the characters, not the pointers, as the two names come from separate tables.
        EXPECT_STREQ(item.codeTable, kind.table) << kind.personnelColumn;
        EXPECT_STREQ(item.codeColumn, kind.valueColumn) << kind.personnelColumn;
    }
    for (const NavigationCategory &category : navigationCategories()) {
        const PersonnelItem *item = findPersonnelItem(QLatin1String(category.filterColumn));
        // The pointer is dereferenced next, so a category without an item has to end the test
        // here.
        ASSERT_NE(item, nullptr) << category.filterColumn;
        // A category whose item is not picked from a code table only has to exist in the
        // catalogue.
        if (item->entry == PersonFieldKind::Code) {
            EXPECT_STREQ(item->codeTable, category.codeTable) << category.filterColumn;
            EXPECT_STREQ(item->codeColumn, category.valueColumn) << category.filterColumn;
        }
    }
}

// Each view shows an item as its window spells it.
TEST(PersonnelItems, EachViewSpellsTheItemItsOwnWay)
{
    // Searches the three field groups in turn and returns the first match. An unknown column gives
    // an empty text, which equals none of the expected labels, so a missing field fails the
    // comparison.
    auto entryLabel = [](const char *column) -> QString {
        for (const QVector<PersonField> *group : {&basicInfoFields(), &unitInfoFields(), &memoFields()}) {
            for (const PersonField &f : *group) {
                if (qstrcmp(f.column, column) == 0)
                    return QString::fromUtf8(f.label);
            }
        }
        return {};
    };
    auto advancedLabel = [](const char *column) -> QString {
        for (const AdvancedCriterion &c : advancedSearchCriteria()) {
            if (qstrcmp(c.column, column) == 0)
                return c.caption;
        }
        return {};
    };
    auto importHeader = [](const char *column) -> QString {
        for (const ImportColumn &c : importColumns()) {
            if (qstrcmp(c.column, column) == 0)
                return QString::fromUtf8(c.header);
        }
        return {};
    };
    struct Case {
        const char *column;
        const char *grid, *entry, *advanced, *import;
    };
    // The spellings differ on purpose and must not be unified: Nation is padded with four plain
    // spaces in the entry window but two full-width ones in the advanced search, and Gongzi has 账
    // in the grid but 帐 elsewhere.
    const Case cases[] = {
        {"Nation", "民族", "民    族", "民　　族", "民族"},
        {"BID", "编号", "编    号", "编    号", "编号"},
        {"Department", "部门", "部    门", "部    门", "部门"},
        {"dah", "档案号", "档 案 号", "档 案 号", "档案号"},
        {"Gongzi", "工资银行账号", "工资银行帐号", "工资银行帐号", "工资银行帐号"},
        {"Address", "家庭住址", "家庭住址", "家庭住址", "家族住址"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(personnelDesignColumn(QLatin1String(c.column))->caption, QString::fromUtf8(c.grid)) << c.column;
        EXPECT_EQ(entryLabel(c.column), QString::fromUtf8(c.entry)) << c.column;
        EXPECT_EQ(advancedLabel(c.column), QString::fromUtf8(c.advanced)) << c.column;
        EXPECT_EQ(importHeader(c.column), QString::fromUtf8(c.import)) << c.column;
    }
    // The grid has 47 columns, two fewer than the catalogue has items, while the import and the
    // three entry groups together reach the full 49.
    EXPECT_EQ(personnelDesignColumns().size(), 47);
    EXPECT_EQ(importColumns().size(), 49u);
    EXPECT_EQ(basicInfoFields().size() + unitInfoFields().size() + memoFields().size(), 49);
}
