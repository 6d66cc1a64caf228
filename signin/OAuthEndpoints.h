#pragma once

#include <QStringList>
#include <QUrl>

namespace corvane {

/// Where an issuer's sign-in happens and what it is asked for: its authorization, token,
/// device authorization and revocation endpoints (device and revocation may be empty: not
/// every issuer offers them) and the scopes the mail login needs.
struct OAuthEndpoints
{
    QString issuer;
    QUrl authorization;
    QUrl token;
    QUrl device;
    QUrl revocation;
    QStringList scopes;
};

} // namespace corvane
