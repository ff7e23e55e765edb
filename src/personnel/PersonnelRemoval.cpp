#include "PersonnelRemoval.h"

#include "PersonEntryRules.h"
#include "PersonRules.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"

#include <memory>
#include <vector>

namespace qh {

std::optional<PersonRow> firstMissingPerson(Database &db, const QList<PersonRow> &rows)
{
    // Prepared once: a deletion may name thousands of employees.
    Statement present(db, QStringLiteral("select count(*) as yg_count from baseinfo where id=? and BID=?"));
    for (const PersonRow &row : rows) {
        present.reset();
        present.bindAll({row.id, row.number});
        if (!present.step() || present.column(0).toLongLong() == 0)
            return row;
    }
    return std::nullopt;
}

void removePersons(Database &db, const QList<PersonRow> &rows)
{
    Transaction transaction(db);
    // Each statement is prepared once for all the employees, and each table's
    // name is checked once, not once an employee.
    const auto run = [](Statement &st, const QVariant &value) {
        st.reset();
        st.bindAll({value});
        const bool row = st.step();
        return row ? st.column(0) : QVariant();
    };
    // Through the write path's batch writes: each statement prepared once for
    // all the employees, every row removed announced to the lists.
    BatchRowWrites people(db, QStringLiteral("baseinfo"), QStringLiteral("id"));
    Statement stillHeld(db, QStringLiteral("select count(*) from baseinfo where BID=?"));
    std::vector<std::unique_ptr<BatchRowWrites>> records;
    for (const QString &table : referringTables())
        records.push_back(std::make_unique<BatchRowWrites>(db, table, QStringLiteral("ID")));
    // Scanned documents belong to the personnel row itself, never to the number.
    BatchRowWrites documents(db, QStringLiteral("fujian"), QStringLiteral("ID"));
    changelog::RowReader readRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"));
    changelog::Writer history(db);
    for (const PersonRow &row : rows) {
        // The history keeps the removed row's values (and how many records went with it).
        const Record before = readRow.read(row.id);
        people.deleteRow(row.id);
        QStringList recordsRemoved;
        if (const int removed = documents.deleteWhere(QStringLiteral("PID"), row.id); removed > 0)
            recordsRemoved << QStringLiteral("档案附件 %1 份").arg(removed);
        // Records under a number that another personnel row still holds stay.
        if (run(stillHeld, row.number).toLongLong() == 0) {
            for (size_t t = 0; t < records.size(); ++t) {
                if (const int removed = records[t]->deleteWhere(QStringLiteral("BID"), row.number); removed > 0)
                    recordsRemoved << QStringLiteral("%1 %2 条").arg(changelog::tableCaption(referringTables().at(qsizetype(t)))).arg(removed);
            }
        }
        changelog::Entry entry = changelog::deletionEntry(db, QStringLiteral("baseinfo"), row.id, before);
        if (!recordsRemoved.isEmpty())
            entry.oldValue += QStringLiteral("；同时删除的记录：") + recordsRemoved.join(QStringLiteral("、"));
        history.append(entry);
    }
    transaction.commit();
}

int recomputeSeniority(Database &db, const QDate &today)
{
    const ResultSet rows = db.query(QStringLiteral("select id, JobDate, EmployDate, gl, bdwgl from baseinfo where sflz=0"));
    Transaction transaction(db);
    BatchRowWrites people(db, QStringLiteral("baseinfo"), QStringLiteral("id"));
    const auto years = [&today](const QString &date) -> QVariant {
        const auto value = SeniorityYears(date, today);
        return value ? QVariant(*value) : QVariant();
    };
    const auto same = [](const QVariant &stored, const QVariant &computed) {
        if (stored.isNull() || computed.isNull())
            return stored.isNull() && computed.isNull();
        bool isNumber = false;
        return stored.toLongLong(&isNumber) == computed.toLongLong() && isNumber;
    };
    int changed = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant seniority = years(rows.text(r, QStringLiteral("JobDate")));
        const QVariant here = years(rows.text(r, QStringLiteral("EmployDate")));
        // Only rows whose values change are written: a second run on the same
        // day reads the list and writes nothing (no record with its photo is rewritten).
        if (same(rows.value(r, QStringLiteral("gl")), seniority) && same(rows.value(r, QStringLiteral("bdwgl")), here))
            continue;
        people.updateRow(rows.value(r, QStringLiteral("id")),
                         {{QStringLiteral("gl"), seniority}, {QStringLiteral("bdwgl"), here}});
        ++changed;
    }
    // One entry for the whole run, not one per employee; a run that changed
    // nothing only read, and leaves none.
    if (changed == 0) {
        transaction.commit();
        return rows.rowCount();
    }
    changelog::Entry entry;
    entry.table = QStringLiteral("baseinfo");
    entry.field = QStringLiteral("工龄、本单位工龄");
    entry.newValue = QStringLiteral("重新计算了 %1 名在职员工的工龄，%2 名员工的工龄有变化").arg(rows.rowCount()).arg(changed);
    if (changelog::currentCommand().isEmpty())
        entry.command = QStringLiteral("重新计算工龄");
    changelog::appendEntry(db, entry);
    transaction.commit();
    return rows.rowCount();
}

} // namespace qh
