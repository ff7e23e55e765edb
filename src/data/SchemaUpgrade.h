#pragma once

#include <QString>

namespace qh {

class Database;

// The archive's schema is the delivered one plus the steps below, each of
// which brought what a later version of the program needs (the change
// history, the statistics index, the scanned documents). An archive records
// the steps it has had in `schema_version`; one without that table is from
// before the steps were counted and gets all of them. Every step is written
// so that it also runs on an archive that already holds part of it.
inline constexpr int kSchemaVersion = 3;

// The archive's version: 0 for an archive from before versions were counted.
int schemaVersion(Database &db);

// Brings the archive to kSchemaVersion in one transaction (nothing when it is
// there or newer, or when the file can only be read). The only place, besides
// the delivered schema, that creates or alters tables.
void upgradeSchema(Database &db);

// The operator every archive is delivered with; the commands a later version
// adds are granted to this operator alone until others are given them.
QString deliveredAdministrator();

} // namespace qh
