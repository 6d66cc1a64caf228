#pragma once

#include "broadcast/AccountSecurity.h"
#include "signin/OAuthEndpoints.h"
#include "signin/OAuthGrant.h"

#include <QString>

namespace corvane {

/// The issuers an account can sign in with: the presets for Microsoft 365 / Outlook.com
/// (login.microsoftonline.com, tenant "common" or the organisation's own) and Google, each with
/// its endpoints, scopes and mail servers, and any other issuer by its discovery document.
namespace OAuthIssuer {

/// Where a preset's mail is: host, port and security of its SMTP or IMAP server.
struct MailServer
{
    QString host;
    int port = 0;
    ConnectionSecurity security = ConnectionSecurity::Automatic;
};

QString microsoft(); // "microsoft"
QString google();    // "google"

/// The stored form of what the user named: "microsoft", "google" (any letter case), or an
/// issuer's address (https, or http on a loopback address) without a trailing slash; "" when
/// it is none of these.
QString normalized(const QString& provider);
/// True for "microsoft" and "google".
bool isPreset(const QString& provider);
/// "" when the tenant can be put into Microsoft's addresses (letters, digits, dots, dashes),
/// else what is wrong.
QString tenantProblem(const QString& tenant);
/// "Microsoft", "Google", or "" for another issuer: how the buttons and messages name it.
QString displayName(const QString& provider);
/// The client ID the build set for a preset (-DCORVANE_OAUTH_MICROSOFT_CLIENT_ID=...,
/// -DCORVANE_OAUTH_GOOGLE_CLIENT_ID=...); "" when none was set or for another issuer.
QString defaultClientId(const QString& provider);
/// A preset's mail server for the purpose; host "" for another issuer.
MailServer mailServer(const QString& provider, SignInPurpose purpose);
/// The endpoints and scopes of the grant's issuer: a preset's own, or those of the issuer's
/// discovery document (fetched now). Throws Error when they cannot be had.
OAuthEndpoints endpointsFor(const OAuthGrant& grant);

} // namespace OAuthIssuer
} // namespace corvane
