#pragma once

#include <QString>

#include <optional>

namespace corvane {

/// How a delivery account's connection to its server is protected.
enum class ConnectionSecurity {
    Automatic, // as accounts made before the choice existed: TLS on port 465, else STARTTLS
               // whenever the server offers it (and required before a login to another host)
    Tls,       // TLS from the first byte
    StartTls,  // STARTTLS, required: the connect fails when the server does not offer it
    None,      // no encryption at all; only to a server on this computer
};

/// The words and rules of a delivery account's port and security.
namespace AccountSecurity {

/// "tls", "starttls", "none", or "" for Automatic.
QString word(ConnectionSecurity security);
/// The security a word names ("" is Automatic; letter case ignored); nothing for other words.
std::optional<ConnectionSecurity> fromWord(const QString& word);
/// The security a port asks for when none is chosen: TLS on 465, STARTTLS on any other.
ConnectionSecurity defaultFor(int port);

/// True for a literal loopback address (127.0.0.0/8, ::1, in brackets or not) and for
/// "localhost", which resolves to loopback without asking a name server; any other name might
/// resolve elsewhere.
bool isLoopbackHost(const QString& host);

/// "" when the account's port text and security can be stored, else what is wrong: a port
/// that is not a whole number from 1 to 65535 (an empty text means the global port), or no
/// security for a server that is not on this computer.
QString problem(const QString& host, const QString& portText, ConnectionSecurity security);

} // namespace AccountSecurity
} // namespace corvane
