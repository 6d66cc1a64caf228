#include "signin/OAuthIssuer.h"

#include "core/Error.h"
#include "signin/OAuthDiscovery.h"

#include <QRegularExpression>

#ifndef CORVANE_OAUTH_MICROSOFT_CLIENT_ID
#define CORVANE_OAUTH_MICROSOFT_CLIENT_ID ""
#endif
#ifndef CORVANE_OAUTH_GOOGLE_CLIENT_ID
#define CORVANE_OAUTH_GOOGLE_CLIENT_ID ""
#endif

namespace corvane::OAuthIssuer {
namespace {

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Microsoft's identity platform (v2.0 endpoints); the tenant is "common" for work, school and
// personal accounts alike, or the organisation's own.
OAuthEndpoints microsoftEndpoints(const QString& tenant, SignInPurpose purpose)
{
    const QString base = QStringLiteral("https://login.microsoftonline.com/%1/oauth2/v2.0/")
                             .arg(tenant.isEmpty() ? QStringLiteral("common") : tenant);
    OAuthEndpoints e;
    e.issuer = QStringLiteral("https://login.microsoftonline.com/%1/v2.0").arg(tenant);
    e.authorization = QUrl(base + QStringLiteral("authorize"));
    e.token = QUrl(base + QStringLiteral("token"));
    e.device = QUrl(base + QStringLiteral("devicecode"));
    e.scopes = {purpose == SignInPurpose::Sending
                    ? QStringLiteral("https://outlook.office.com/SMTP.Send")
                    : QStringLiteral("https://outlook.office.com/IMAP.AccessAsUser.All"),
                QStringLiteral("offline_access")};
    return e;
}

OAuthEndpoints googleEndpoints()
{
    OAuthEndpoints e;
    e.issuer = QStringLiteral("https://accounts.google.com");
    e.authorization = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    e.token = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
    e.device = QUrl(QStringLiteral("https://oauth2.googleapis.com/device/code"));
    e.revocation = QUrl(QStringLiteral("https://oauth2.googleapis.com/revoke"));
    e.scopes = {QStringLiteral("https://mail.google.com/")};
    return e;
}

} // namespace

QString microsoft()
{
    return QStringLiteral("microsoft");
}

QString google()
{
    return QStringLiteral("google");
}

QString normalized(const QString& provider)
{
    const QString word = provider.trimmed();
    if (same(word, microsoft()))
        return microsoft();
    if (same(word, google()))
        return google();
    if (!OAuthDiscovery::issuerProblem(word).isEmpty())
        return QString();
    QString issuer = word;
    while (issuer.endsWith(QLatin1Char('/')))
        issuer.chop(1);
    return issuer;
}

bool isPreset(const QString& provider)
{
    return provider == microsoft() || provider == google();
}

QString tenantProblem(const QString& tenant)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]*$"));
    if (tenant.isEmpty() || allowed.match(tenant).hasMatch())
        return QString();
    return QStringLiteral("A tenant is a name such as common, contoso.onmicrosoft.com or the "
                          "organisation's ID.");
}

QString displayName(const QString& provider)
{
    if (provider == microsoft())
        return QStringLiteral("Microsoft");
    if (provider == google())
        return QStringLiteral("Google");
    return QString();
}

QString defaultClientId(const QString& provider)
{
    if (provider == microsoft())
        return QStringLiteral(CORVANE_OAUTH_MICROSOFT_CLIENT_ID);
    if (provider == google())
        return QStringLiteral(CORVANE_OAUTH_GOOGLE_CLIENT_ID);
    return QString();
}

MailServer mailServer(const QString& provider, SignInPurpose purpose)
{
    const bool sending = purpose == SignInPurpose::Sending;
    if (provider == microsoft())
        return sending ? MailServer{QStringLiteral("smtp.office365.com"), 587,
                                    ConnectionSecurity::StartTls}
                       : MailServer{QStringLiteral("outlook.office365.com"), 993,
                                    ConnectionSecurity::Tls};
    if (provider == google())
        return sending
                   ? MailServer{QStringLiteral("smtp.gmail.com"), 587, ConnectionSecurity::StartTls}
                   : MailServer{QStringLiteral("imap.gmail.com"), 993, ConnectionSecurity::Tls};
    return {};
}

OAuthEndpoints endpointsFor(const OAuthGrant& grant)
{
    if (grant.provider == microsoft()) {
        if (const QString problem = tenantProblem(grant.tenant); !problem.isEmpty())
            throw Error(ErrorCode::SignInFailed, problem);
        return microsoftEndpoints(grant.tenant.isEmpty() ? QStringLiteral("common") : grant.tenant,
                                  grant.purpose);
    }
    if (grant.provider == google())
        return googleEndpoints();
    OAuthEndpoints endpoints = OAuthDiscovery::discover(grant.provider);
    // Any issuer: an OpenID Connect login that may be refreshed; the mail server decides
    // what the token is good for.
    endpoints.scopes = {QStringLiteral("openid"), QStringLiteral("email"),
                        QStringLiteral("offline_access")};
    return endpoints;
}

} // namespace corvane::OAuthIssuer
