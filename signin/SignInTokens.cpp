#include "signin/SignInTokens.h"

#include "core/Error.h"
#include "core/PasswordVault.h"
#include "signin/OAuthGrantStore.h"
#include "signin/OAuthHttp.h"
#include "signin/OAuthIssuer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {
namespace {

// A token with less left than this is renewed before a connection uses it: a login and the
// first messages should not meet its end.
constexpr qint64 RenewBeforeMs = 60 * 1000;

QString clear(const QString& stored, const QString& account)
{
    return PasswordVault::unprotect(stored, QStringLiteral("by signing in to %1").arg(account));
}

} // namespace

SignInTokens::SignInTokens(Clock clock)
    : m_clock(std::move(clock))
{
}

qint64 SignInTokens::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString SignInTokens::expiredMessage(const QString& account)
{
    return QStringLiteral("The sign-in for %1 has expired or was withdrawn. Sign in again.")
        .arg(account);
}

QString SignInTokens::subjectOf(const QString& idToken)
{
    // Only read, never trusted for anything: it came straight from the token endpoint and
    // names who signed in for the user to see.
    const QList<QString> parts = idToken.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return QString();
    const QByteArray payload = QByteArray::fromBase64(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QJsonObject claims = QJsonDocument::fromJson(payload).object();
    for (const char* key : {"email", "preferred_username", "sub"}) {
        const QString value = claims.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString SignInTokens::accessToken(const QString& account, SignInPurpose purpose) const
{
    const std::optional<OAuthGrant> grant = OAuthGrantStore::find(account, purpose);
    if (grant && grant->isSignedIn() && grant->expiresAtMs - now() > RenewBeforeMs) {
        const QString kept = clear(grant->storedAccessToken, account);
        if (!kept.isEmpty())
            return kept;
    }
    return obtain(account, purpose, QString());
}

QString SignInTokens::renewAfterRefusal(const QString& account, SignInPurpose purpose,
                                        const QString& refused) const
{
    return obtain(account, purpose, refused);
}

QString SignInTokens::obtain(const QString& account, SignInPurpose purpose,
                             const QString& refused) const
{
    QString result;
    OAuthGrantStore::whileHeld(account, purpose, [&](const OAuthGrant& grant) {
        if (!grant.isSignedIn())
            throw Error(ErrorCode::SignInExpired, expiredMessage(account));
        // Another program may have renewed it while this one waited for the row.
        const QString kept = clear(grant.storedAccessToken, account);
        if (!kept.isEmpty() && kept != refused && grant.expiresAtMs - now() > RenewBeforeMs) {
            result = kept;
            return;
        }
        const OAuthEndpoints endpoints = OAuthIssuer::endpointsFor(grant);
        const OAuthTokenClient::Client client{grant.clientId,
                                              clear(grant.storedClientSecret, account)};
        const OAuthTokenClient::TokenReply reply =
            OAuthTokenClient::refresh(endpoints, client, clear(grant.storedRefreshToken, account));
        if (!reply.ok) {
            if (reply.error == QLatin1String("invalid_grant"))
                throw Error(ErrorCode::SignInExpired, expiredMessage(account));
            throw Error(
                ErrorCode::SignInFailed,
                QStringLiteral("The sign-in for %1 could not be renewed: %2")
                    .arg(account, reply.description.isEmpty() ? reply.error : reply.description));
        }
        OAuthGrantStore::storeTokens(account, purpose, reply.accessToken, reply.refreshToken,
                                     now() + reply.expiresInSeconds * 1000,
                                     subjectOf(reply.idToken));
        result = reply.accessToken;
    });
    return result;
}

void SignInTokens::signOut(const QString& account, SignInPurpose purpose) const
{
    const std::optional<OAuthGrant> grant = OAuthGrantStore::find(account, purpose);
    if (!grant || !grant->isSignedIn())
        return;
    try {
        const OAuthEndpoints endpoints = OAuthIssuer::endpointsFor(*grant);
        if (!endpoints.revocation.isEmpty()) {
            OAuthHttp::Form form{
                {QStringLiteral("token"), clear(grant->storedRefreshToken, account)},
                {QStringLiteral("token_type_hint"), QStringLiteral("refresh_token")},
                {QStringLiteral("client_id"), grant->clientId}};
            if (const QString secret = clear(grant->storedClientSecret, account); !secret.isEmpty())
                form.append({QStringLiteral("client_secret"), secret});
            OAuthHttp::postForm(endpoints.revocation, form);
        }
    } catch (const Error&) {
        // The tokens are forgotten here all the same; the issuer lets them run out.
    }
    OAuthGrantStore::forgetTokens(account, purpose);
}

QString SignInTokens::keep(const QString& account, SignInPurpose purpose,
                           const OAuthTokenClient::TokenReply& reply,
                           const QString& fallbackSubject) const
{
    QString subject = subjectOf(reply.idToken);
    if (subject.isEmpty())
        subject = fallbackSubject;
    if (reply.refreshToken.isEmpty())
        throw Error(ErrorCode::SignInFailed,
                    QStringLiteral("The issuer granted no refresh token for %1, so the sign-in "
                                   "could not be kept.")
                        .arg(account));
    OAuthGrantStore::whileHeld(account, purpose, [&](const OAuthGrant&) {
        OAuthGrantStore::storeTokens(account, purpose, reply.accessToken, reply.refreshToken,
                                     now() + reply.expiresInSeconds * 1000, subject);
    });
    return subject;
}

} // namespace corvane
