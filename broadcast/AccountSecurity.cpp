/*
 * Translates a delivery account's security choice to and from its stored word, and decides which
 * port and security may go together with a host. problem() looks at the port first, then refuses
 * an unencrypted connection unless isLoopbackHost() accepts the server.
 */
#include "broadcast/AccountSecurity.h"

#include <QHostAddress>

namespace corvane::AccountSecurity {

QString word(ConnectionSecurity security)
{
    switch (security) {
    case ConnectionSecurity::Tls:
        return QStringLiteral("tls");
    case ConnectionSecurity::StartTls:
        return QStringLiteral("starttls");
    case ConnectionSecurity::None:
        return QStringLiteral("none");
    case ConnectionSecurity::Automatic:
        break;
    }
    return QString();
}

// Compares against word() itself, so the two directions cannot drift apart; a new enum value must
// also join this list. Blank text matches Automatic, whose word is empty.
std::optional<ConnectionSecurity> fromWord(const QString& text)
{
    for (const ConnectionSecurity security :
         {ConnectionSecurity::Automatic, ConnectionSecurity::Tls, ConnectionSecurity::StartTls,
          ConnectionSecurity::None}) {
        if (text.trimmed().compare(word(security), Qt::CaseInsensitive) == 0)
            return security;
    }
    return std::nullopt;
}

ConnectionSecurity defaultFor(int port)
{
    constexpr int ImplicitTlsPort = 465;
    return port == ImplicitTlsPort ? ConnectionSecurity::Tls : ConnectionSecurity::StartTls;
}

bool isLoopbackHost(const QString& host)
{
    QString bare = host.trimmed().toLower();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    if (bare == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    // setAddress only parses literal addresses and looks up no names, so a host name other than
    // localhost ends as false.
    return address.setAddress(bare) && address.isLoopback();
}

QString problem(const QString& host, const QString& portText, ConnectionSecurity security)
{
    // Blank text skips the range test. "25a" fails the conversion, and "0" or "65536" fails the
    // range.
    if (!portText.trimmed().isEmpty()) {
        bool number = false;
        const int port = portText.trimmed().toInt(&number);
        if (!number || port < 1 || port > 65535)
            return QStringLiteral("The port of the outgoing mail server must be a whole number "
                                  "from 1 to 65535 (or empty for the global port).");
    }
    if (security == ConnectionSecurity::None && !isLoopbackHost(host))
        return QStringLiteral("A connection without encryption is allowed only to a server on "
                              "this computer (127.0.0.1, ::1 or localhost); choose TLS or "
                              "STARTTLS for %1.")
            .arg(host.trimmed());
    return QString();
}

} // namespace corvane::AccountSecurity
