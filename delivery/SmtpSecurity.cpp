#include "delivery/SmtpSecurity.h"

#include <QHostAddress>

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
    const QString bare = bareHost(host);
    if (bare == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(bare) && address.isLoopback();
}

bool loginAllowedInClear(const QString& host)
{
    return isLoopbackHost(host);
}

Tls tlsFor(const QString& host, int port, bool login, int implicitTlsPort)
{
    // The port is tested first, so a remote login on port 465 gets Implicit rather than Required.
    if (port == implicitTlsPort)
        return Tls::Implicit;
    if (login && !loginAllowedInClear(host))
        return Tls::Required;
    return Tls::IfOffered;
}

QString urlFor(const QString& host, int port, int implicitTlsPort)
{
    QString bare = bareHost(host);
    if (bare.contains(QLatin1Char(':')))
        bare = QLatin1Char('[') + bare + QLatin1Char(']');
    const QString scheme =
        port == implicitTlsPort ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return scheme + QStringLiteral("://") + bare + QLatin1Char(':') + QString::number(port);
}

} // namespace corvane::SmtpSecurity
