#pragma once

#include "admin/PasswordHash.h"
#include "admin/Session.h"

namespace qh::test {

// The session of an operator who logged in as 管理员 (every permission) for
// as long as the object lives; the session is empty again afterwards.
struct LoggedInAsAdministrator {
    LoggedInAsAdministrator()
    {
        session() = Session{};
        session().currentOperator = administratorName();
        session().loginSucceeded = true;
    }
    ~LoggedInAsAdministrator() { session() = Session{}; }
    LoggedInAsAdministrator(const LoggedInAsAdministrator &) = delete;
    LoggedInAsAdministrator &operator=(const LoggedInAsAdministrator &) = delete;
};

} // namespace qh::test
