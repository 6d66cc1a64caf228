#pragma once

#include "delivery/SmtpServerSettings.h"

namespace corvane {

struct DeliveryAccount;

/// Where the copies of a delivery account go.
namespace AccountServer {

/// The account's server and login with the global port and time-out, as a broadcast run
/// connects. Throws Error when the stored password cannot be read.
SmtpServerSettings settingsFor(const DeliveryAccount& account);

} // namespace AccountServer
} // namespace corvane
