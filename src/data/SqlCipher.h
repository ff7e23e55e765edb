#pragma once

// SQLCipher's own copy of the SQLite header. Debian also ships a newer plain
// sqlite3.h; picking that one up by accident would mix two engines.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1 // declares sqlite3_key
#endif
#include <sqlcipher/sqlite3.h>

static_assert(SQLITE_VERSION_NUMBER == 3015002,
              "expected the SQLite 3.15.2 engine bundled with SQLCipher 3.4.1");
