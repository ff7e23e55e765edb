#include "PersonnelRemoval.h"

#include "PersonEntryRules.h"
#include "PersonRules.h"
#include "data/Database.h"
#include "data/Transaction.h"

#include <memory>
#include <vector>

namespace qh {

std::optional<PersonRow> firstMissingPerson(Database &db, const QList<PersonRow> &rows)
{
    for (const PersonRow &row : rows) {
        const qint64 count =
            db.scalar(QStringLiteral("select count(*) as yg_count from baseinfo where id=? and BID=?"),
                      {row.id, row.number})
                .toLongLong();
        if (count == 0)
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
    Statement removeRow(db.handle(), QStringLiteral("delete from baseinfo where id=?"));
    Statement stillHeld(db.handle(), QStringLiteral("select count(*) from baseinfo where BID=?"));
    std::vector<std::unique_ptr<Statement>> removeRecords;
    for (const QString &table : referringTables())
        removeRecords.push_back(std::make_unique<Statement>(
            db.handle(), QStringLiteral("delete from %1 where BID=?").arg(Database::quoteIdentifier(db.checkedTable(table)))));
    for (const PersonRow &row : rows) {
        run(removeRow, row.id);
        db.noteRowChange({QStringLiteral("baseinfo"), QStringLiteral("id"), row.id, RowChange::Removed});
        // Records under a number that another personnel row still holds stay.
        if (run(stillHeld, row.number).toLongLong() > 0)
            continue;
        for (const std::unique_ptr<Statement> &remove : removeRecords)
            run(*remove, row.number);
    }
    transaction.commit();
}

int recomputeSeniority(Database &db, const QDate &today)
{
    const ResultSet rows = db.query(QStringLiteral("select id, JobDate, EmployDate, gl, bdwgl from baseinfo where sflz=0"));
    Transaction transaction(db);
    Statement update(db.handle(), QStringLiteral("update baseinfo set gl=?, bdwgl=? where id=?"));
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
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant seniority = years(rows.text(r, QStringLiteral("JobDate")));
        const QVariant here = years(rows.text(r, QStringLiteral("EmployDate")));
        // Only rows whose values change are written: a second run on the same
        // day reads the list and writes nothing (no record with its photo is rewritten).
        if (same(rows.value(r, QStringLiteral("gl")), seniority) && same(rows.value(r, QStringLiteral("bdwgl")), here))
            continue;
        update.bindAll({seniority, here, rows.value(r, QStringLiteral("id"))});
        update.step();
        update.reset();
    }
    transaction.commit();
    return rows.rowCount();
}

} // namespace qh
