#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qh {

class Database;

// What holding one permission lets an operator's role do to one table on a
// server archive: the same the program's commands under that permission do.
struct ServerRight {
    QString permission;       // column of table operator
    QString windowPermission; // also needed: the window the command sits in (empty: none)
    QString table;            // "*": every table of the archive
    QString privilege;        // SELECT, INSERT, UPDATE or DELETE
    QStringList columns;      // empty: the whole table
};

// Every permission's rights, from the descriptors of the record kinds, code
// tables and commands.
const std::vector<ServerRight> &serverRights();

// What every operator may do whatever their ticks: read the code tables,
// settings and personnel rows; the history's ids, keys and authors (for the
// stale-row message) and appending to it; the dates the start-up reminders count.
struct BaseRight {
    QString table;
    QString privilege;
    QStringList columns; // empty: the whole table
};
std::vector<BaseRight> baseRights(Database &server);

// The database owner's step: the operators' group gets the base rights, and
// the function that makes an operator's role hold what its ticks give (run by
// 设置操作员权限 in the same transaction as the ticks) is made anew with its
// table of rights.
void installServerRights(Database &server);

} // namespace qh
