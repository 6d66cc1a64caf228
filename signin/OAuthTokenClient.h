#pragma once

#include "signin/OAuthEndpoints.h"

#include <QString>

namespace corvane {

/// The token requests of OAuth 2.0 (RFC 6749 section 4.1.3 and 6, RFC 7636, RFC 8628),
/// made directly to the issuer's token endpoint. The secrets pass through in clear only here
/// and are never logged.
namespace OAuthTokenClient {

/// The registered application the requests are made for.
struct Client
{
    QString id;
    QString secret; // "" for a public client
};

/// What the token endpoint answered.
struct TokenReply
{
    bool ok = false;
    QString accessToken;
    QString refreshToken; // "" when the issuer kept the old one
    qint64 expiresInSeconds = 0;
    QString idToken;
    QString error;       // the OAuth error code ("invalid_grant", "authorization_pending", …)
    QString description; // the issuer's own words, or why no answer came
    qint64 interval = 0; // with slow_down: a new polling interval, when the issuer gave one
};

/// The start of a device authorization (RFC 8628 section 3.2).
struct DeviceStart
{
    bool ok = false;
    QString deviceCode;
    QString userCode;
    QString verificationUri;
    QString verificationUriComplete;
    qint64 expiresInSeconds = 0;
    qint64 intervalSeconds = 5;
    QString description; // why it failed
};

TokenReply refresh(const OAuthEndpoints& endpoints, const Client& client,
                   const QString& refreshToken);
TokenReply exchangeCode(const OAuthEndpoints& endpoints, const Client& client, const QString& code,
                        const QString& redirectUri, const QString& codeVerifier);
DeviceStart startDevice(const OAuthEndpoints& endpoints, const Client& client);
TokenReply pollDevice(const OAuthEndpoints& endpoints, const Client& client,
                      const QString& deviceCode);

} // namespace OAuthTokenClient
} // namespace corvane
