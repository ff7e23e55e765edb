#pragma once

#include <QStringList>

namespace qh {

class Database;

// The employees' scanned documents live in the archive itself (table fujian,
// the file's bytes in its Content cell), keyed by the personnel row they
// belong to, so a former employee's documents stay with the archived record
// and a reused number never shows another person's papers. Their kinds are a
// code table of their own (fujian_set).
namespace documents {

inline constexpr const char *kTable = "fujian";
inline constexpr const char *kKindTable = "fujian_set";
inline constexpr const char *kKindColumn = "fujianlx";

// The kinds an archive starts with.
const QStringList &defaultKinds();

} // namespace documents

} // namespace qh
