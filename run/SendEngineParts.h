#pragma once

#include "transport/MailTransport.h"

namespace corvane {

class SendClock;

/// What the windows that send make their send engine with: the transport to the mail server
/// and the clock of its pauses. The program sends through SMTP on the real time; a window test
/// hands in a scripted transport and a clock it moves itself. The clock must outlive every
/// window given these parts.
struct SendEngineParts
{
    /// The real ones: SmtpSession::makeTransport and SendClock::system().
    SendEngineParts();

    MailTransportFactory makeTransport;
    SendClock* clock = nullptr;
};

} // namespace corvane
