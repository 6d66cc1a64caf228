#include "transport/SmtpSecurity.h"

namespace corvane::SmtpSecurity {
namespace {

QString bareHost(const QString& host)
{
    QString bare = host.trimmed().toLower();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    return bare;
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    return AccountSecurity::isLoopbackHost(host);
}

bool loginAllowedInClear(const QString& host)
{
    return isLoopbackHost(host);
}

Tls tlsFor(const QString& host, int port, bool login, int implicitTlsPort)
{
    if (port == implicitTlsPort)
        return Tls::Implicit;
    if (login && !loginAllowedInClear(host))
        return Tls::Required;
    return Tls::IfOffered;
}

namespace {

QString url(const QString& host, int port, bool implicitTls)
{
    QString bare = bareHost(host);
    if (bare.contains(QLatin1Char(':')))
        bare = QLatin1Char('[') + bare + QLatin1Char(']');
    const QString scheme = implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return scheme + QStringLiteral("://") + bare + QLatin1Char(':') + QString::number(port);
}

} // namespace

QString urlFor(const QString& host, int port, int implicitTlsPort)
{
    return url(host, port, port == implicitTlsPort);
}

Tls tlsFor(const SmtpServerSettings& s)
{
    switch (s.security) {
    case ConnectionSecurity::Tls:
        return Tls::Implicit;
    case ConnectionSecurity::StartTls:
        return Tls::Required;
    case ConnectionSecurity::None:
        return isLoopbackHost(s.host) ? Tls::Off : Tls::Required;
    case ConnectionSecurity::Automatic:
        break;
    }
    return tlsFor(s.host, s.port, s.authenticate, s.implicitTlsPort);
}

QString urlFor(const SmtpServerSettings& s)
{
    return url(s.host, s.port, tlsFor(s) == Tls::Implicit);
}

} // namespace corvane::SmtpSecurity
