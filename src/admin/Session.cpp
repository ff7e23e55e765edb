/*
 * Hands out the one Session shared by the program, created on first call.
 */
#include "Session.h"

namespace qh {

Session &session()
{
    static Session s;
    return s;
}

} // namespace qh
