// An archive written by an earlier version opens with the schema a delivered
// one has, by the counted steps, once.
#include "support/TempArchive.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "admin/PermissionCatalog.h"
#include "data/ChangeLog.h"
#include "data/DM_Data.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "data/RowWrites.h"
#include "data/SchemaUpgrade.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;

namespace {

// Every table with its columns (in name order: a column added later stands
// last) and every index, one line each.
QStringList schemaOf(Database &db)
{
    QStringList lines;
    for (const QString &table : db.tableNames()) {
        QStringList columns = db.columnNames(table);
        columns.sort(Qt::CaseInsensitive);
        lines << table + QStringLiteral(": ") + columns.join(QLatin1Char(','));
    }
    const ResultSet indexes =
        db.query(QStringLiteral("select name from sqlite_master where type='index' and sql is not null order by name"));
    for (int r = 0; r < indexes.rowCount(); ++r)
        lines << QStringLiteral("index ") + indexes.text(r, QStringLiteral("name"));
    return lines;
}

// The archive as the version before the counted steps wrote it: no history,
// no documents, no statistics index, no permission columns of their commands.
void makeEarlier(Database &db)
{
    QStringList operatorColumns = db.columnNames(QStringLiteral("operator"));
    for (const char *later : {"biangengjilu", "fujianset", "fujian", "fujian_add", "fujian_delete"})
        operatorColumns.removeAll(QLatin1String(later));
    db.execScript(QStringLiteral("drop table changelog; drop table changelog_head; drop table fujian; drop table fujian_set; "
                                 "drop table schema_version; drop index idx_baseinfo_stats; "
                                 "create table earlier as select %1 from operator; drop table operator; "
                                 "alter table earlier rename to operator")
                      .arg(operatorColumns.join(QLatin1Char(','))));
}

} // namespace

TEST(SchemaUpgrade, AnArchiveFromBeforeTheStepsOpensWithTheDeliveredSchema)
{
    TempArchive archive;
    const QString file = archive.db().path();
    const QStringList delivered = schemaOf(archive.db());
    EXPECT_EQ(schemaVersion(archive.db()), kSchemaVersion) << "a delivered archive has had every step";
    addOperator(archive.db(), QStringLiteral("小李"), QStringLiteral("pw"));
    makeEarlier(archive.db());
    EXPECT_EQ(schemaVersion(archive.db()), 0);

    const std::unique_ptr<DM_Data> reopened = DM_Data::openFile(file, TempArchive::key());
    Database &db = reopened->UniCon1();
    EXPECT_EQ(schemaOf(db), delivered);
    EXPECT_EQ(schemaVersion(db), kSchemaVersion);
    // Every command's permission has its column; the ones a step added are the administrator's alone.
    for (const Permission &p : permissionCatalog())
        EXPECT_TRUE(db.columnNames(QStringLiteral("operator")).contains(QLatin1String(p.column), Qt::CaseInsensitive))
            << p.column;
    for (const char *added : {"biangengjilu", "fujian", "fujian_add"}) {
        EXPECT_TRUE(hasPermission(db, administratorName(), QLatin1String(added))) << added;
        EXPECT_FALSE(hasPermission(db, QStringLiteral("小李"), QLatin1String(added))) << added;
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from fujian_set")).toInt(), 5) << "the kinds an archive starts with";
    // The history writes on the table the step made.
    updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三")),
              {{QStringLiteral("Interest"), QStringLiteral("书法")}});
    EXPECT_TRUE(changelog::verifyChangeChain(db).intact());

    // The version is kept: a later opening takes no step again.
    db.exec(QStringLiteral("drop index idx_baseinfo_stats"));
    const std::unique_ptr<DM_Data> again = DM_Data::openFile(file, TempArchive::key());
    EXPECT_FALSE(schemaOf(again->UniCon1()).contains(QStringLiteral("index idx_baseinfo_stats")));
}

TEST(SchemaUpgrade, HistoryEntriesRemovedFromTheEndStayMissingThroughTheUpgrade)
{
    TempArchive archive;
    const QString file = archive.db().path();
    const qint64 person = archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
    for (int i = 0; i < 4; ++i)
        updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), person,
                  {{QStringLiteral("Interest"), QStringLiteral("爱好%1").arg(i)}});
    const qint64 last = archive.db().scalar(QStringLiteral("select max(id) from changelog")).toLongLong();
    // The version before kept the head only in the engine's counter.
    archive.db().execScript(QStringLiteral("drop table changelog_head; drop table schema_version"));
    archive.db().exec(QStringLiteral("delete from changelog where id=?"), {last});

    const std::unique_ptr<DM_Data> reopened = DM_Data::openFile(file, TempArchive::key());
    const changelog::ChainCheck check = changelog::verifyChangeChain(reopened->UniCon1());
    EXPECT_FALSE(check.intact());
    EXPECT_EQ(check.firstBrokenId, last);
}

TEST(SchemaUpgrade, AReadOnlyArchiveIsLeftAsItIs)
{
    TempArchive archive;
    const QString file = archive.db().path();
    archive.db().execScript(QStringLiteral("drop table schema_version; drop index idx_baseinfo_stats"));
    const std::unique_ptr<Database> readOnly = Database::openReadOnly(file, TempArchive::key());
    upgradeSchema(*readOnly);
    EXPECT_EQ(schemaVersion(*readOnly), 0);
}

TEST(SchemaUpgrade, AKeyChangeCutOffInAnEarlierVersionIsRecordedOnTheUpgradedArchive)
{
    TempArchive archive;
    const QString file = archive.db().path();
    const QString settings = archive.file(QStringLiteral("qinghe.ini"));
    archive.db().execScript(QStringLiteral("drop table changelog_head; drop table schema_version"));
    const QString newKey = QStringLiteral("另一个密钥-2027");
    storeDatabaseKey(settings, TempArchive::key());
    storePendingDatabaseKey(settings, newKey);
    archive.db().rekey(newKey);
    archive.dm().disconnect();

    EXPECT_EQ(settledDatabaseKey(settings, file), newKey);
    const std::unique_ptr<Database> db = Database::open(file, newKey);
    EXPECT_EQ(db->scalar(QStringLiteral("select command from changelog order by id desc limit 1")).toString(),
              QString::fromUtf8(kKeyChangeCommand));
    EXPECT_TRUE(changelog::verifyChangeChain(*db).intact());
    EXPECT_EQ(schemaVersion(*db), kSchemaVersion);
}
