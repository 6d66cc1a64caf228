/*
 * Turns an issuer's address into the endpoints used for signing in, by reading its OpenID
 * configuration document. discover() checks the address with issuerProblem(), fetches the
 * document, compares the issuer it names and then checks the endpoint addresses one by one. The
 * first thing that does not hold ends it with an Error, so a caller never gets a half-filled
 * result.
 */
#include "signin/OAuthDiscovery.h"

#include "core/Error.h"
#include "signin/OAuthHttp.h"

namespace corvane::OAuthDiscovery {
namespace {

[[noreturn]] void fail(const QString& issuer, const QString& why)
{
    throw Error(ErrorCode::SignInFailed,
                QStringLiteral("The sign-in details of %1 cannot be read: %2").arg(issuer, why));
}

} // namespace

QString issuerProblem(const QString& issuer)
{
    const QUrl url(issuer, QUrl::StrictMode);
    // A path is accepted, but a query or fragment is not, because discover() appends the
    // document's path to the end of the text.
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return QStringLiteral("%1 is not the address of an issuer").arg(issuer);
    if (!OAuthHttp::isAllowed(url))
        return QStringLiteral("An issuer's address begins with https:// (http:// only on this "
                              "computer)");
    return QString();
}

OAuthEndpoints discover(const QString& issuer)
{
    if (const QString problem = issuerProblem(issuer); !problem.isEmpty())
        fail(issuer, problem);
    QString base = issuer;
    // An address ending in "/tenant//" becomes "/tenant", so the path added below does not start
    // with a doubled slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const OAuthHttp::Reply reply =
        OAuthHttp::get(QUrl(base + QStringLiteral("/.well-known/openid-configuration")));
    // Status 0 carries a failure text in place of an HTTP answer, so it is told apart from a
    // refusal by the server.
    if (reply.status == 0)
        fail(issuer, reply.failure);
    if (reply.status != 200)
        fail(issuer, QStringLiteral("the issuer answered %1").arg(reply.status));
    // RFC 8414 section 3.3: a document naming another issuer must not be used.
    QString named = reply.json.value(QLatin1String("issuer")).toString();
    while (named.endsWith(QLatin1Char('/')))
        named.chop(1);
    // Both sides have lost their trailing slashes, so only those may differ. A document without an
    // issuer gives an empty text, which cannot equal base.
    if (named != base)
        fail(issuer, QStringLiteral("the document names another issuer"));
    OAuthEndpoints endpoints;
    endpoints.issuer = base;
    const auto endpoint = [&](const char* key, bool required) {
        const QString text = reply.json.value(QLatin1String(key)).toString();
        // A missing optional endpoint stays an empty address, which DeviceSignIn reads as no
        // sign-in by code. One that is present must pass the same check as the required ones.
        if (text.isEmpty() && !required)
            return QUrl();
        const QUrl url(text, QUrl::StrictMode);
        if (!OAuthHttp::isAllowed(url))
            fail(issuer, QStringLiteral("its %1 is not a secure address").arg(QLatin1String(key)));
        return url;
    };
    endpoints.authorization = endpoint("authorization_endpoint", true);
    endpoints.token = endpoint("token_endpoint", true);
    endpoints.device = endpoint("device_authorization_endpoint", false);
    endpoints.revocation = endpoint("revocation_endpoint", false);
    return endpoints;
}

} // namespace corvane::OAuthDiscovery
