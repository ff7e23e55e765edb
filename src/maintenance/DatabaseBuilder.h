#pragma once

#include "admin/PasswordHash.h"

#include <QString>

namespace qh {

// Builds persondata.mdb from the text files of the deliver folder: db/schema.sql
// (tables and indexes), db/seed.sql (initial rows), db/ybqh.csv (postcodes), plus
// the administrator with every permission and a hash of its initial password.
// An existing file at `target` is replaced. Throws DbError on failure.
void buildDeliveredDatabase(const QString &deliverDir, const QString &target, const QString &key,
                            HashCost cost = HashCost::Interactive);

// Splits one CSV line (commas, optional double quotes with "" inside).
QStringList splitCsvLine(const QString &line);

} // namespace qh
