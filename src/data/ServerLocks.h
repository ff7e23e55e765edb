#pragma once

#include <QtGlobal>

// The server's advisory locks of an archive, as every program that writes it
// takes them: the archive-in-use lock, held shared by every connected program
// and alone by a whole-archive command (restore, initialisation, upgrade);
// and the write lock, one writing transaction at a time, as on a file.
namespace qh::server {

inline constexpr qint64 kInUseLock = 0x51480001;
inline constexpr qint64 kWriteLock = 0x51480002;

} // namespace qh::server
