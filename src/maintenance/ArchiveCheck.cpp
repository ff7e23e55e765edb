#include "ArchiveCheck.h"

#include "archive/PersonEntryRules.h"
#include "data/Database.h"

namespace qh {

QStringList archiveFindings(Database &db)
{
    QStringList findings;
    const ResultSet integrity = db.query(QStringLiteral("PRAGMA integrity_check"));
    for (int r = 0; r < integrity.rowCount(); ++r) {
        const QString line = integrity.value(r, 0).toString();
        if (line != QLatin1String("ok"))
            findings << QStringLiteral("数据库：") + line;
    }
    const struct {
        const char *what;
        const char *sql;
    } rules[] = {
        {"在职人员编号重复", "select BID from baseinfo where sflz=0 group by BID having count(*) > 1"},
        {"编号中含有引号", "select BID from baseinfo where instr(BID, '''') > 0"},
        {"姓名为空", "select BID from baseinfo where trim(ifnull(Name, '')) = ''"},
        {"设置记录不是一条", "select n from (select count(*) as n from baseset) where n <> 1"},
        {"部门的子部门标记不符", "select d.department from department_set d where d.haschild <> "
                                 "(select count(*) > 0 from department_set c where c.pid = d.id)"},
    };
    for (const auto &rule : rules) {
        const ResultSet rs = db.query(QString::fromLatin1(rule.sql));
        for (int r = 0; r < rs.rowCount(); ++r)
            findings << QString::fromUtf8(rule.what) + QStringLiteral("：") + rs.value(r, 0).toString();
    }
    for (const QString &table : referringTables()) {
        const QVariant orphans = db.scalar(
            QStringLiteral("select count(*) from %1 t where not exists (select 1 from baseinfo b where b.BID = t.BID)")
                .arg(Database::quoteIdentifier(db.checkedTable(table))));
        if (orphans.toInt() > 0)
            findings << QStringLiteral("%1 中有 %2 条记录找不到对应的人员").arg(table).arg(orphans.toInt());
    }
    return findings;
}

} // namespace qh
