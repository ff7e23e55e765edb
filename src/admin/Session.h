#pragma once

#include <QString>

namespace qh {

// Who is working with the program in this run.
struct Session {
    QString currentOperator;     // set by login and re-login
    bool loginSucceeded = false; // no while the login or lock window is open
    bool returnFromLock = false; // yes once the lock window was unlocked
};

Session &session();

} // namespace qh
