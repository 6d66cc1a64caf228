/*
 * Defaults a window's sending parts, which callers may overwrite after construction.
 */
#include "run/SendEngineParts.h"

#include "run/SendClock.h"
#include "transport/SmtpSession.h"

namespace corvane {

// Stores the factory uncalled, so no transport exists yet; the clock is borrowed.
SendEngineParts::SendEngineParts()
    : makeTransport(&SmtpSession::makeTransport)
    , clock(&SendClock::system())
{
}

} // namespace corvane
