#pragma once

#include "transport/SmtpServerSettings.h"

#include <QString>

namespace corvane {

/// How the mail session protects a connection and the login sent over it.
namespace SmtpSecurity {

enum class Tls {
    Implicit,  // TLS from the first byte (port 465)
    Required,  // STARTTLS, and the connect fails when the server does not offer it
    IfOffered, // STARTTLS whenever the server offers it, else plain
    Off,       // no TLS at all (an account's choice, to a loopback server only)
};

/// True for a literal loopback address (127.0.0.0/8, ::1) and for "localhost", which libcurl
/// resolves to loopback without asking a name server; any other name might resolve elsewhere.
bool isLoopbackHost(const QString& host);

/// True when a login may be sent over a connection that is not encrypted: only to loopback.
bool loginAllowedInClear(const QString& host);

constexpr int ImplicitTlsPort = 465;

/// The protection of a connection: implicit TLS on port 465 (or the one given); otherwise
/// STARTTLS whenever offered, and required when a login is to be sent to a host that is not
/// loopback.
Tls tlsFor(const QString& host, int port, bool login, int implicitTlsPort = ImplicitTlsPort);

/// The URL libcurl connects to ("smtp://host:port", or "smtps://host:port" for implicit TLS;
/// IPv6 addresses in brackets).
QString urlFor(const QString& host, int port, int implicitTlsPort = ImplicitTlsPort);

/// The protection of a connection with these settings: the account's security when it chose
/// one, else tlsFor(host, port, login). An account's "none" to a host that is not loopback (a
/// database changed by hand) is taken as required STARTTLS: nothing goes out in clear there.
Tls tlsFor(const SmtpServerSettings& settings);
/// The URL libcurl connects to with these settings ("smtps" exactly when tlsFor is Implicit).
QString urlFor(const SmtpServerSettings& settings);

} // namespace SmtpSecurity
} // namespace corvane
