#pragma once

#include <QString>

namespace corvane {

/// What a sign-in is for: the account's outgoing server, or its returns mailbox.
enum class SignInPurpose { Sending, Returns };

/// An account's sign-in with OAuth 2.0 for one purpose: the issuer ("microsoft", "google" or
/// the address of any issuer with a discovery document), the registered application (client
/// ID and, where the provider issues one to desktop programs, its secret) and the tokens. The
/// secrets (client secret, refresh and access token) are kept only in their stored form,
/// protected at rest as passwords are; generation counts the changes of the tokens, so that
/// two programs refreshing at once can tell whose tokens are the newest.
struct OAuthGrant
{
    QString account;
    SignInPurpose purpose = SignInPurpose::Sending;
    QString provider;
    QString tenant; // Microsoft: "common" or the organisation's own
    QString clientId;
    QString storedClientSecret;
    QString storedRefreshToken;
    QString storedAccessToken;
    qint64 expiresAtMs = 0; // of the access token, ms since 1970 (UTC)
    QString subject;        // who signed in, as the issuer named him
    qint64 generation = 0;

    bool isSignedIn() const { return !storedRefreshToken.isEmpty(); }
};

} // namespace corvane
