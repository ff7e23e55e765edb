#pragma once

#include <QStringList>

namespace qh {

class Database;

// Moving an archive's content between a file and a server.

// Creates on `server` (an empty database) the tables and indexes `file` has,
// in the server's types.
void createServerSchema(Database &file, Database &server);

// Copies every row of every table of `from` into the same tables of `to`
// (empty, with the same tables), in one transaction of `to`; the keys the
// tables give later follow the highest key copied. Returns the tables copied.
QStringList copyArchiveRows(Database &from, Database &to);

} // namespace qh
