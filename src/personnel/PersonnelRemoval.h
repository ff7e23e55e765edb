#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qh {

class Database;

// A personnel row picked for deletion: its key and its number.
struct PersonRow {
    qint64 id;
    QString number;
};

// The first picked row that no longer exists (by key and number), if any.
std::optional<PersonRow> firstMissingPerson(Database &db, const QList<PersonRow> &rows);

// Removes the employees and everything recorded under their numbers in the
// referring tables, all in one transaction. Records under a number that
// another personnel row (a former employee) still holds stay, since they may
// be that person's.
void removePersons(Database &db, const QList<PersonRow> &rows);

// Recomputes gl and bdwgl of every current employee from JobDate and EmployDate
// in one transaction; a row whose date is empty or no date gets an empty value.
// Returns the number of rows written.
int recomputeSeniority(Database &db, const QDate &today = QDate::currentDate());

} // namespace qh
