#pragma once

#include "data/ListModel.h"
#include "data/MsgIcon.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qh {

class Database;

// Why a personnel record cannot be saved, with the message the entry windows
// show and the field that takes the focus afterwards.
struct EntryRefusal {
    enum Field { Number, Name };
    QString text;
    QString caption;
    MsgIcon icon;
    Field field;
};

// The checks before a registration or an edit is saved, in their order:
// number given, no quote in it, name given, number not held by another current
// employee. `loadedNumber` is the number the edited row had when shown (the
// uniqueness test is skipped while the number is unchanged); null for a new record.
std::optional<EntryRefusal> checkPersonEntry(Database &db, const QString &number, const QString &name,
                                             const std::optional<QString> &loadedNumber = std::nullopt);

// True when a current employee holds the number.
bool numberHeldByCurrentEmployee(Database &db, const QString &number);
// The refusal of a number a current employee holds. The check runs again in
// the transaction that writes: another program may have taken the number since.
EntryRefusal duplicateNumberRefusal();

// The former employees who held a number and the side and history rows still
// kept under it: an employee given that number would show them as his own.
struct FormerHolders {
    QStringList names;
    qint64 records = 0;
};
// Nothing when no former employee held the number.
std::optional<FormerHolders> formerHoldersOfNumber(Database &db, const QString &number);
// The question asked before such a number is saved.
QString formerNumberQuestion(const QString &number, const FormerHolders &holders);

// The side and history tables that refer to an employee by BID, in the order
// the renumbering rewrites them.
const QStringList &referringTables();

// Rewrites BID from `from` to `to` in every referring table, one statement a
// table. Runs inside the caller's transaction so that it never stays half done.
void renumberReferringTables(Database &db, const QString &from, const QString &to);

// The integer in a seniority box; AppError with the conversion message otherwise.
qint64 seniorityBoxValue(const QString &text);

} // namespace qh
