#pragma once

// What the parts of the connection (statements, the connection itself, its
// file operations and blob streams) share about the engine. Only src/data
// includes this; nothing outside it sees an engine type.

#include "DbError.h"
#include "SqlCipher.h"

#include <QString>
#include <functional>

namespace qh::engine {

// The engine's own text, preceded by what it means for the operator where the
// English text alone would leave an office user guessing.
QString explainedMessage(int code, const QString &engineText);
// The error of the connection's last call (or of `code` without a connection).
DbError engineError(sqlite3 *db, int code);

// Connections whose key was proven by a first read; for them "not a
// database" means another program re-keyed or replaced the file since.
void markProven(sqlite3 *db);
void forgetProven(sqlite3 *db);

// Called when an open archive no longer reads under its key.
std::function<void()> &archiveReplacedHandler();

// Why a file could not be made, in the operator's words.
QString whyNotWritten(int error);

} // namespace qh::engine
