#pragma once

#include "transport/SmtpServerSettings.h"

namespace corvane {

struct DeliveryAccount;

/// Where the copies of a delivery account go.
namespace AccountServer {

/// The account's server, login, port and security with the global time-out, as a broadcast
/// run, a test copy, the preflight and the connection test connect; an account without a port
/// of its own uses the global one. An account that signs in with OAuth logs in with its access
/// token (renewed first when it is about to run out). Throws Error when the stored password
/// cannot be read or no token can be had (SignInExpired: the user must sign in again).
SmtpServerSettings settingsFor(const DeliveryAccount& account);
/// True when the account logs in to its server with an OAuth token.
bool signsIn(const DeliveryAccount& account);
/// The settings again after the server refused their token: with a new token (another
/// program's newer one, or one just obtained). Throws Error as settingsFor does.
SmtpServerSettings afterRefusedToken(const DeliveryAccount& account,
                                     const SmtpServerSettings& refused);

} // namespace AccountServer
} // namespace corvane
