#include "signin/OAuthTokenClient.h"

#include "signin/OAuthHttp.h"

namespace corvane::OAuthTokenClient {
namespace {

OAuthHttp::Form withClient(OAuthHttp::Form form, const Client& client)
{
    form.append({QStringLiteral("client_id"), client.id});
    if (!client.secret.isEmpty())
        form.append({QStringLiteral("client_secret"), client.secret});
    return form;
}

qint64 number(const QJsonValue& value)
{
    // Some issuers send the numbers as strings.
    return value.isString() ? value.toString().toLongLong() : qint64(value.toDouble());
}

TokenReply tokenRequest(const OAuthEndpoints& endpoints, const OAuthHttp::Form& form)
{
    const OAuthHttp::Reply reply = OAuthHttp::postForm(endpoints.token, form);
    TokenReply result;
    if (reply.status == 0) {
        result.description = reply.failure;
        return result;
    }
    const QJsonObject& json = reply.json;
    result.error = json.value(QLatin1String("error")).toString();
    result.description = json.value(QLatin1String("error_description")).toString();
    result.interval = number(json.value(QLatin1String("interval")));
    result.accessToken = json.value(QLatin1String("access_token")).toString();
    if (reply.status != 200 || result.accessToken.isEmpty()) {
        if (result.error.isEmpty() && result.description.isEmpty())
            result.description = QStringLiteral("the issuer answered %1").arg(reply.status);
        result.accessToken.clear();
        return result;
    }
    result.ok = true;
    result.refreshToken = json.value(QLatin1String("refresh_token")).toString();
    result.expiresInSeconds = number(json.value(QLatin1String("expires_in")));
    result.idToken = json.value(QLatin1String("id_token")).toString();
    return result;
}

} // namespace

TokenReply refresh(const OAuthEndpoints& endpoints, const Client& client,
                   const QString& refreshToken)
{
    return tokenRequest(endpoints,
                        withClient({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                    {QStringLiteral("refresh_token"), refreshToken}},
                                   client));
}

TokenReply exchangeCode(const OAuthEndpoints& endpoints, const Client& client, const QString& code,
                        const QString& redirectUri, const QString& codeVerifier)
{
    return tokenRequest(
        endpoints, withClient({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), code},
                               {QStringLiteral("redirect_uri"), redirectUri},
                               {QStringLiteral("code_verifier"), codeVerifier}},
                              client));
}

DeviceStart startDevice(const OAuthEndpoints& endpoints, const Client& client)
{
    DeviceStart start;
    const OAuthHttp::Reply reply = OAuthHttp::postForm(
        endpoints.device,
        withClient({{QStringLiteral("scope"), endpoints.scopes.join(QLatin1Char(' '))}}, client));
    const QJsonObject& json = reply.json;
    start.deviceCode = json.value(QLatin1String("device_code")).toString();
    start.userCode = json.value(QLatin1String("user_code")).toString();
    // Microsoft's endpoint said verification_url before the RFC was final.
    start.verificationUri = json.value(QLatin1String("verification_uri")).toString();
    if (start.verificationUri.isEmpty())
        start.verificationUri = json.value(QLatin1String("verification_url")).toString();
    start.verificationUriComplete =
        json.value(QLatin1String("verification_uri_complete")).toString();
    start.expiresInSeconds = number(json.value(QLatin1String("expires_in")));
    if (const qint64 interval = number(json.value(QLatin1String("interval"))); interval > 0)
        start.intervalSeconds = interval;
    start.ok = reply.status == 200 && !start.deviceCode.isEmpty() && !start.userCode.isEmpty() &&
               !start.verificationUri.isEmpty();
    if (!start.ok) {
        start.description = reply.status == 0 ? reply.failure
                            : json.contains(QLatin1String("error"))
                                ? json.value(QLatin1String("error")).toString()
                                : QStringLiteral("the issuer answered %1").arg(reply.status);
    }
    return start;
}

TokenReply pollDevice(const OAuthEndpoints& endpoints, const Client& client,
                      const QString& deviceCode)
{
    return tokenRequest(
        endpoints, withClient({{QStringLiteral("grant_type"),
                                QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")},
                               {QStringLiteral("device_code"), deviceCode}},
                              client));
}

} // namespace corvane::OAuthTokenClient
