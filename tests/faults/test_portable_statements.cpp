// What the program says in SQL on a file archive, said to PostgreSQL: the
// statements of a day's work (lists, searches, every kind of save, the
// statistics, reminders, history and the archive check) are collected as
// they are prepared and each is prepared again on a throw-away server that
// holds the same schema in its own types. Only the texts the engines must
// word differently may fail there, and those live in the dialect place.
#include "ArchiveGenerator.h"
#include "faults/SweepArchives.h"
#include "support/PgServer.h"
#include "support/DocumentFiles.h"
#include "support/TempArchive.h"

#include "admin/OperatorRules.h"
#include "admin/UnitSettings.h"
#include "app/StartupReminders.h"
#include "changes/ChangeRules.h"
#include "codes/CodeTables.h"
#include "codes/DepartmentRules.h"
#include "data/ArchiveTransfer.h"
#include "data/BaseSettings.h"
#include "data/DatabaseKey.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlDialect.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "documents/DocumentRules.h"
#include "history/HistoryRules.h"
#include "maintenance/ServerArchive.h"
#include "maintenance/ArchiveCheck.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/PersonRules.h"
#include "personnel/PersonnelList.h"
#include "personnel/PersonnelRemoval.h"
#include "personnel/PersonnelSearch.h"
#include "records/RecordRules.h"
#include "stats/Statistics.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// Every row of a list, one line each, for comparing two archives' answers.
QStringList linesOf(ListModel &list)
{
    list.completeFill();
    QStringList lines;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.index(r, c).data(Qt::EditRole).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// A day's work on the archive, touching every kind of statement the rules
// make; returns what the operator saw (lists, statistics, reminders, history, check).
QStringList workOn(Database &db, bool withDocuments = true)
{
    QStringList seen;
    const QDate today(2026, 12, 14);
    ListModel list;
    loadPersonnelList(db, list);
    seen << linesOf(list);
    for (const SearchCriterion &criterion : simpleSearchCriteria()) {
        const SearchValue value{QStringLiteral("1"), QDate(2000, 1, 1), QDate(2030, 1, 1)};
        for (SearchMode mode : {SearchMode::Fuzzy, SearchMode::Exact}) {
            loadPersonnelList(db, list, searchCondition(QLatin1String(criterion.column), criterion.isDate, mode, value));
            seen << QStringLiteral("%1: %2 rows").arg(QLatin1String(criterion.column)).arg(list.rowCount());
        }
    }
    for (const RecordKind &kind : recordKinds()) {
        openRecordList(db, list, kind);
        seen << linesOf(list);
    }
    addRecord(db, *findRecordKind(QStringLiteral("ldht")),
              {QStringLiteral("0002"), {},
               {{QStringLiteral("StartDate"), QStringLiteral("2024-01-01")}, {QStringLiteral("EndDate"), QStringLiteral("2029-12-31")}}});
    addRecord(db, *findRecordKind(QStringLiteral("dfgl")),
              {QStringLiteral("0001"), {},
               {{QStringLiteral("JF_StartDate"), QStringLiteral("2026-01-01")},
                {QStringLiteral("JF_EndDate"), QStringLiteral("2026-12-31")},
                {QStringLiteral("JF_Money"), QStringLiteral("120")},
                {QStringLiteral("Ljjfcs"), QStringLiteral("1")}}});
    deleteRecord(db, *findRecordKind(QStringLiteral("ldht")), 3);
    const auto statisticLines = [&seen](const Statistic &statistic) {
        for (const StatGroup &group : statistic.groups)
            seen << QStringLiteral("%1=%2").arg(group.label).arg(group.count);
        seen << QStringLiteral("total %1").arg(statistic.total);
    };
    for (const Statistic &statistic : computeAllStatistics(db, QDateTime(today, QTime(9, 0))))
        statisticLines(statistic);
    for (int category = 0; category < statCategories().size(); ++category)
        statisticLines(computeStatistic(db, category, QDateTime(today, QTime(9, 0))));
    for (const StartupReminder &reminder : startupFindings(db, today).reminders)
        seen << reminder.text;
    for (const ReminderKindInfo &kind : reminderKinds()) {
        for (const DueItem &item : dueItems(db, kind.kind, today, 400))
            seen << QStringLiteral("%1 %2 %3 %4").arg(item.label, item.number, item.date.toString()).arg(item.daysLeft);
    }
    const CodeTableKind *nations = findCodeTableKind(QStringLiteral("nationset"));
    const auto added = addCodeValue(db, *nations, QStringLiteral("测试族"));
    if (added) {
        renameCodeValue(db, *nations, *added, QStringLiteral("测试"), QStringLiteral("测试族"));
        deleteCodeValue(db, *nations, *added);
    }
    addDepartment(db, {0, {}, {}}, QStringLiteral("审计部"));
    addDepartment(db, {1, QStringLiteral("审计部"), {}}, QStringLiteral("内审组"));
    renameDepartment(db, {1, QStringLiteral("审计部"), {}}, QStringLiteral("监察部"));
    deleteDepartment(db, {2, QStringLiteral("内审组"), QStringLiteral("监察部")}, {});
    const ShownSettings shown = readShownSettings(db);
    BaseSettings entered = shown.shown;
    entered.fr = QStringLiteral("赵六");
    entered.alerHetong = 45;
    saveUnitInfo(db, shown, entered, false);
    saveOtherParameters(db, readShownSettings(db), entered);
    renameItem(db, QStringLiteral("Nation"), QStringLiteral("民族"), QStringLiteral("族别"));
    restoreDefaultItemNames(db);
    const qint64 clerk = addOperator(db, QStringLiteral("录入员"), QStringLiteral("口令"));
    storePermissions(db, clerk, {}, {QStringLiteral("export")});
    saveTransfer(db, *currentEmployeeNow(db, QStringLiteral("0001")),
                 {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("财务部"), {}, {}, {}, {}});
    saveResignation(db, *currentEmployeeNow(db, QStringLiteral("0002")),
                    {QDate(2026, 3, 1), QStringLiteral("管理员"), QStringLiteral("个人原因")});
    ListModel resigned;
    openResignedEmployees(db, resigned, QStringLiteral("0002"));
    saveReinstatement(db, resignedEmployeeAt(resigned, 0),
                      {QStringLiteral("销售部"), {}, {}, {}, QDate(2026, 6, 1), QStringLiteral("返聘"), QStringLiteral("管理员")},
                      QStringLiteral("0002"));
    recomputeSeniority(db, today);
    installHistoryCaptions();
    HistoryFilter filter;
    filter.employee = QStringLiteral("0001");
    filter.table = QStringLiteral("baseinfo");
    filter.field = QStringLiteral("部门");
    filter.from = QDate(2020, 1, 1);
    filter.to = today;
    openHistoryPage(db, list, filter, 0, 100);
    countHistory(db, filter);
    // The entry windows' checks and the number proposal, a document's life.
    checkPersonEntry(db, QStringLiteral("0009"), QStringLiteral("新人"));
    formerHoldersOfNumber(db, QStringLiteral("0002"));
    NextPersonnelNumber(db);
    renumberReferringTables(db, QStringLiteral("0001"), QStringLiteral("0101"));
    QTemporaryDir files;
    const QString scan = QDir(files.path()).filePath(QStringLiteral("合同.pdf"));
    QFile file(scan);
    if (withDocuments && file.open(QIODevice::WriteOnly)) {
        file.write(scanOf(scan, patterned(3000)));
        file.close();
        const qint64 document = documents::addDocument(db, 1, scan, {QStringLiteral("劳动合同"), QStringLiteral("合同"), today},
                                                       {}, today);
        documents::changeDocument(db, document, documents::detailsOf(db, document),
                                  {QStringLiteral("其他"), QStringLiteral("旧合同"), today.addDays(3)});
        documents::openDocumentList(db, list, 1);
        seen << linesOf(list);
        documents::openExpiringList(db, list, today, 30);
        seen << linesOf(list);
        seen << QString::number(documents::expiringCount(db, today, 30));
        QByteArray bytes;
        QBuffer saved(&bytes);
        saved.open(QIODevice::WriteOnly);
        db.readBlob(QStringLiteral("fujian"), QStringLiteral("Content"), document, saved);
        seen << QString::fromLatin1(bytes.toHex().left(64)) << QString::number(bytes.size());
        documents::removeDocument(db, document);
    }
    seen << archiveFindings(db);
    removePersons(db, {{3, QStringLiteral("0003")}});
    return seen;
}

// Texts that only the file's engine runs (its pages, its row ids, its
// catalogue), and the transaction and schema statements, which are not
// prepared. The dialect's own texts are checked in the server's words.
bool engineOwn(const QString &sql)
{
    static const QRegularExpression own(
        QStringLiteral("\\b(pragma|sqlite_master|sqlite_sequence|zeroblob|rowid|vacuum|explain)\\b|"
                       "^\\s*(begin|commit|rollback|savepoint|release|create|alter|drop)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return own.match(sql).hasMatch();
}

// What the operator saw on the file and on the server, line by line, so that
// a difference reads as text (the first twenty of them).
void expectSameLines(const QStringList &onFile, const QStringList &onServer)
{
    EXPECT_EQ(onServer.size(), onFile.size());
    int differences = 0;
    for (qsizetype i = 0; i < qMin(onServer.size(), onFile.size()) && differences < 20; ++i) {
        if (onServer[i] != onFile[i]) {
            ++differences;
            ADD_FAILURE() << "line " << i << " on the file: " << onFile[i].toStdString()
                          << "\n        on the server: " << onServer[i].toStdString();
        }
    }
}

} // namespace

TEST(PortableStatements, WhatTheProgramSaysOnAFileAPostgreSqlServerAcceptsToo)
{
    if (!PgServer::available())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TempArchive archive;
    threeEmployees(archive);
    QStringList said;
    QSet<QString> seen;
    Database::setStatementObserver([&](const QString &sql) {
        const QString oneLine = sql.simplified();
        if (!seen.contains(oneLine)) {
            seen.insert(oneLine);
            said << oneLine;
        }
    });
    workOn(archive.db());
    Database::setStatementObserver({});
    ASSERT_GT(said.size(), 200) << "the work touched too little to say anything";

    PgServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    createServerSchema(archive.db(), *Database::openServer(server.connectionString()));

    // One PREPARE a line: psql names the line of each failure.
    QStringList checked;
    QString script = QStringLiteral("\\set ON_ERROR_STOP 0\n");
    for (const QString &sql : std::as_const(said)) {
        if (engineOwn(sql))
            continue;
        checked << sql;
        script += QStringLiteral("PREPARE s%1 AS %2;\n").arg(checked.size()).arg(sql::serverStatement(sql));
    }
    const QString output = server.psql(QStringLiteral("postgres"), script);
    static const QRegularExpression failure(QStringLiteral("psql:<stdin>:(\\d+): ERROR:\\s+([^\\n]*)"));
    QStringList refused;
    for (auto m = failure.globalMatch(output); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        const int line = match.captured(1).toInt(); // line 1 is the setting
        refused << QStringLiteral("%1\n    %2").arg(checked.value(line - 2), match.captured(2));
    }
    std::printf("%lld statements said, %lld checked on the server, %lld refused\n", qlonglong(said.size()),
                qlonglong(checked.size()), qlonglong(refused.size()));
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
}

// The same day's work on a server archive copied from the file, and the
// archive's content afterwards the same as the file's.
TEST(PortableStatements, ADaysWorkOnAServerArchiveLeavesWhatItLeavesOnAFile)
{
    if (!PgServer::available())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TempArchive archive;
    threeEmployees(archive);
    PgServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    const std::unique_ptr<Database> onServer = Database::openServer(server.connectionString());
    uploadArchive(archive.db(), *onServer); // with the operators' roles, as an office's archive has them

    const QStringList onFile = workOn(archive.db());
    const QStringList there = workOn(*onServer);
    ASSERT_GT(onFile.size(), 100);
    expectSameLines(onFile, there);
    for (const char *table : {"baseinfo", "ldht", "dfgl", "personchang", "lzda", "fzda", "department_set", "operator",
                              "baseset", "zdsz", "nation_set"}) {
        const QString columns = QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table));
        const ResultSet stored = onServer->query(columns);
        const ResultSet here = archive.db().query(columns);
        ASSERT_EQ(stored.rowCount(), here.rowCount()) << table;
        for (int r = 0; r < here.rowCount(); ++r) {
            for (int c = 0; c < here.columnCount(); ++c) {
                const QString column = here.columns().at(c);
                if (column.compare(QLatin1String("userpass"), Qt::CaseInsensitive) == 0)
                    continue; // salted anew
                EXPECT_EQ(stored.text(r, column), here.text(r, column)) << table << "." << column.toStdString() << " row " << r;
            }
        }
    }
}

// A generated archive (a thousand employees with every kind of record,
// photos, empty and missing values): the lists, statistics and reminders of
// the same work read the same on the server.
TEST(PortableStatements, AGeneratedArchiveAnswersTheSameOnAServer)
{
    if (!PgServer::available())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("generated.mdb"));
    bench::GeneratorOptions options;
    options.employees = 1000;
    options.deliverDir = QStringLiteral(QH_DELIVER_DIR);
    bench::generateArchive(file, options);
    const std::unique_ptr<Database> onFile = Database::open(file, defaultDatabaseKey());
    upgradeSchema(*onFile);
    PgServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    const std::unique_ptr<Database> onServer = Database::openServer(server.connectionString());
    uploadArchive(*onFile, *onServer);

    const QStringList here = workOn(*onFile, false);
    const QStringList there = workOn(*onServer, false);
    ASSERT_GT(here.size(), 10000);
    expectSameLines(here, there);
}
