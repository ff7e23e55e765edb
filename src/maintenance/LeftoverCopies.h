#pragma once

#include <QStringList>

namespace qh {

// The program's own copies that a killed program left behind, removed at the
// next start and by `qinghe-cli check`:
// - beside the archive, the partial files of copies being written
//   ("<name>.<pid>.<n>.part") whose program has ended, and a restore's
//   scratch copy ("<archive>.restoring" with its journal) when no other
//   program has the archive open (a restore holds it alone while it runs);
// - in the temporary folder, this user's decrypted viewing copies of
//   documents whose program has ended.
// Returns the files and folders removed.
QStringList removeLeftoverCopies(const QString &archive);

} // namespace qh
