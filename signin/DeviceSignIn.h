#pragma once

#include "signin/OAuthGrant.h"
#include "signin/SignInTokens.h"

#include <QString>

#include <functional>

namespace corvane {

/// Signs an account in with the device authorization grant (RFC 8628), for machines without
/// a browser: asks the issuer for a user code, has it shown with the address where the user
/// enters it, and polls the token endpoint at the interval the issuer asks for (five seconds
/// more after each slow_down) until the user approved, refused or the code ran out.
class DeviceSignIn
{
public:
    /// Shows the verification address and the user code.
    using Show = std::function<void(const QString& verificationUri, const QString& userCode)>;
    /// Waits that many seconds before the next poll; the program sleeps, a test moves on.
    using Wait = std::function<void(qint64 seconds)>;

    /// tokens keeps what the issuer granted (its clock dates the access token).
    DeviceSignIn(Show show, Wait wait, SignInTokens tokens = SignInTokens());

    /// True when the account's issuer offers the device grant (fetches its discovery document
    /// for an issuer other than the presets).
    static bool isOffered(const QString& account, SignInPurpose purpose);

    /// Signs in and keeps the tokens; returns who signed in (fallbackSubject when the issuer
    /// does not say). Throws Error when it did not succeed.
    QString run(const QString& account, SignInPurpose purpose,
                const QString& fallbackSubject) const;

private:
    Show m_show;
    Wait m_wait;
    SignInTokens m_tokens;
};

} // namespace corvane
