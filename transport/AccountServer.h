#pragma once

#include "transport/SmtpServerSettings.h"

namespace corvane {

struct DeliveryAccount;

/// Where the copies of a delivery account go.
namespace AccountServer {

/// The account's server, login, port and security with the global time-out, as a broadcast
/// run, a test copy, the preflight and the connection test connect; an account without a port
/// of its own uses the global one. Throws Error when the stored password cannot be read.
SmtpServerSettings settingsFor(const DeliveryAccount& account);

} // namespace AccountServer
} // namespace corvane
