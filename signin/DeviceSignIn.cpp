/*
 * Signs in by polling, blocking the caller until there is an outcome. run() asks the issuer for a
 * code, passes it to the show callback once, then alternates the wait callback with a poll of the
 * token endpoint. Tokens go to SignInTokens, and failures leave as an Error through fail().
 * isOffered() makes the same endpoint check as run(), so it can be asked beforehand.
 */
#include "signin/DeviceSignIn.h"

#include "core/Error.h"
#include "core/PasswordVault.h"
#include "signin/OAuthGrantStore.h"
#include "signin/OAuthIssuer.h"
#include "signin/OAuthTokenClient.h"

namespace corvane {
namespace {

OAuthGrant grantOf(const QString& account, SignInPurpose purpose)
{
    const std::optional<OAuthGrant> grant = OAuthGrantStore::find(account, purpose);
    if (!grant)
        throw Error(ErrorCode::SignInFailed,
                    QStringLiteral("%1 does not sign in with OAuth.").arg(account));
    return *grant;
}

[[noreturn]] void fail(const QString& account, const QString& why)
{
    throw Error(ErrorCode::SignInFailed,
                QStringLiteral("The sign-in for %1 did not succeed: %2").arg(account, why));
}

} // namespace

DeviceSignIn::DeviceSignIn(Show show, Wait wait, SignInTokens tokens)
    : m_show(std::move(show))
    , m_wait(std::move(wait))
    , m_tokens(std::move(tokens))
{
}

bool DeviceSignIn::isOffered(const QString& account, SignInPurpose purpose)
{
    // An account without a grant throws here rather than giving false.
    return !OAuthIssuer::endpointsFor(grantOf(account, purpose)).device.isEmpty();
}

QString DeviceSignIn::run(const QString& account, SignInPurpose purpose,
                          const QString& fallbackSubject) const
{
    const OAuthGrant grant = grantOf(account, purpose);
    const OAuthEndpoints endpoints = OAuthIssuer::endpointsFor(grant);
    if (endpoints.device.isEmpty())
        fail(account, QStringLiteral("the issuer offers no sign-in by code"));
    const OAuthTokenClient::Client client{grant.clientId,
                                          PasswordVault::unprotect(grant.storedClientSecret)};
    const OAuthTokenClient::DeviceStart start = OAuthTokenClient::startDevice(endpoints, client);
    if (!start.ok)
        fail(account, start.description);
    m_show(start.verificationUri, start.userCode);
    qint64 interval = start.intervalSeconds;
    // Without a time limit from the issuer, RFC 8628's recommended lifetime of a code.
    const qint64 limit = start.expiresInSeconds > 0 ? start.expiresInSeconds : 1800;
    // Counts the seconds asked of m_wait, not a clock, so the time the requests take is not
    // included. The limit is tested before each wait: with 12 seconds and an interval of 5, polls
    // come at 5, 10 and 15.
    for (qint64 waited = 0; waited < limit;) {
        m_wait(interval);
        waited += interval;
        const OAuthTokenClient::TokenReply reply =
            OAuthTokenClient::pollDevice(endpoints, client, start.deviceCode);
        if (reply.ok)
            return m_tokens.keep(account, purpose, reply, fallbackSubject);
        if (reply.error == QLatin1String("authorization_pending"))
            continue;
        if (reply.error == QLatin1String("slow_down")) {
            // The interval must grow after slow_down. From 5, a reply naming 8 gives 8, while one
            // naming 5 or nothing larger gives 10. The new value holds for the remaining polls.
            interval = reply.interval > interval ? reply.interval : interval + 5;
            continue;
        }
        if (reply.error == QLatin1String("access_denied"))
            fail(account, QStringLiteral("the sign-in was refused"));
        // Leaves the loop to end with the same message as a limit that ran out here.
        if (reply.error == QLatin1String("expired_token"))
            break;
        // Other errors are final, so polling does not go on after them; the bare error code serves
        // when there is no description.
        fail(account, reply.description.isEmpty() ? reply.error : reply.description);
    }
    fail(account, QStringLiteral("the code was not entered in time"));
}

} // namespace corvane
