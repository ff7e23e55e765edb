#include "ArchiveCheck.h"

#include "data/ChangeLog.h"
#include "personnel/PersonEntryRules.h"
#include "data/Database.h"
#include "data/DbError.h"

#include <functional>

namespace qh {

namespace {

// Runs one check; a check the damaged file cannot answer becomes a finding of its own,
// so that the others still run and every problem is told.
void runCheck(QStringList &findings, const QString &what, const std::function<void()> &check)
{
    try {
        check();
    } catch (const AppError &e) {
        findings << QStringLiteral("%1无法完成：%2").arg(what, e.message());
    }
}

} // namespace

QStringList archiveFindings(Database &db, const QList<ChainAnchor> &anchors)
{
    QStringList findings = archiveFindings(db);
    if (findings.isEmpty()) {
        if (const auto lost = firstLostAnchor(db, anchors))
            findings << *lost;
    }
    return findings;
}

QStringList archiveFindings(Database &db)
{
    QStringList findings;
    // An encrypted page that no longer decrypts stops the engine's check with a bare
    // error; the finding says what that means. A server checks its own pages.
    if (!db.isServer()) {
        runCheck(findings, QStringLiteral("数据库完整性检查（文件中有无法读取的页，已经损坏）"), [&] {
            // The engine stops at 100 errors unless told a limit; the operator is told every one.
            const ResultSet integrity = db.query(QStringLiteral("PRAGMA integrity_check(2147483647)"));
            for (int r = 0; r < integrity.rowCount(); ++r) {
                const QString line = integrity.value(r, 0).toString();
                if (line != QLatin1String("ok"))
                    findings << QStringLiteral("数据库：") + line;
            }
        });
    }
    // Every table read to its end: a page that cannot be decrypted names its table.
    QStringList tables;
    runCheck(findings, QStringLiteral("读取数据表清单"), [&] {
        tables = db.tableNames();
    });
    for (const QString &table : std::as_const(tables)) {
        runCheck(findings, QStringLiteral("读取数据表 %1 ").arg(table), [&] {
            db.scalar(QStringLiteral("select count(*) from (select * from %1) as whole").arg(Database::quoteIdentifier(table)));
        });
    }
    const struct {
        const char *what;
        const char *sql;
    } rules[] = {
        {"在职人员编号重复", "select BID from baseinfo where sflz=0 group by BID having count(*) > 1"},
        {"编号中含有引号", "select BID from baseinfo where BID like '%''%'"},
        {"姓名为空", "select BID from baseinfo where trim(coalesce(Name, '')) = ''"},
        {"设置记录不是一条", "select n from (select count(*) as n from baseset) as settings where n <> 1"},
        {"部门的子部门标记不符", "select d.department from department_set d where d.haschild <> "
                                 "case when exists (select 1 from department_set c where c.pid = d.id) then 1 else 0 end"},
    };
    for (const auto &rule : rules) {
        runCheck(findings, QStringLiteral("检查“%1”").arg(QString::fromUtf8(rule.what)), [&] {
            const ResultSet rs = db.query(QString::fromLatin1(rule.sql));
            for (int r = 0; r < rs.rowCount(); ++r)
                findings << QString::fromUtf8(rule.what) + QStringLiteral("：") + rs.value(r, 0).toString();
        });
    }
    for (const QString &table : referringTables()) {
        runCheck(findings, QStringLiteral("检查 %1 的人员对应").arg(table), [&] {
            const QVariant orphans = db.scalar(
                QStringLiteral("select count(*) from %1 t where not exists (select 1 from baseinfo b where b.BID = t.BID)")
                    .arg(Database::quoteIdentifier(db.checkedTable(table))));
            if (orphans.toInt() > 0)
                findings << QStringLiteral("%1 中有 %2 条记录找不到对应的人员").arg(table).arg(orphans.toInt());
        });
    }
    runCheck(findings, QStringLiteral("检查变更记录的校验链"), [&] {
        const changelog::ChainCheck chain = changelog::verifyChangeChain(db);
        if (!chain.intact())
            findings << changelog::brokenChainMessage(chain);
    });
    return findings;
}

} // namespace qh
