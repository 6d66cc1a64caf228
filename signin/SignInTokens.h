#pragma once

#include "signin/OAuthGrant.h"
#include "signin/OAuthTokenClient.h"

#include <QString>

#include <functional>

namespace corvane {

/// The access tokens of the accounts' sign-ins: the kept one while it has more than a minute
/// left, else a new one from the issuer with the refresh token (the rotated refresh token kept
/// in the same step). Two programs on one database refreshing at once take turns on the
/// sign-in's row, and the second one uses what the first obtained instead of spending a
/// refresh token that was already rotated. Failures throw Error: SignInExpired (its text the
/// program's "The sign-in for ACCOUNT has expired or was withdrawn. Sign in again.") when the
/// issuer refused the grant or there is none, SignInFailed for anything else.
class SignInTokens
{
public:
    /// Milliseconds since 1970 (UTC); the system's clock by default, a test's own otherwise.
    using Clock = std::function<qint64()>;

    explicit SignInTokens(Clock clock = {});

    /// A token the server should accept now.
    QString accessToken(const QString& account, SignInPurpose purpose) const;
    /// A token other than the one the server just refused: another program's newer one, or a
    /// new one from the issuer.
    QString renewAfterRefusal(const QString& account, SignInPurpose purpose,
                              const QString& refused) const;
    /// Keeps the tokens of a sign-in just completed (authorization code or device grant);
    /// returns who signed in (the ID token's address or subject, else fallbackSubject).
    QString keep(const QString& account, SignInPurpose purpose,
                 const OAuthTokenClient::TokenReply& reply, const QString& fallbackSubject) const;

    /// Forgets the tokens of the sign-in, and asks the issuer to revoke the refresh token where
    /// it offers that (RFC 7009; an issuer that cannot be reached does not keep the tokens
    /// here).
    void signOut(const QString& account, SignInPurpose purpose) const;

    /// The program's words for a sign-in that must be done again.
    static QString expiredMessage(const QString& account);
    /// Who an ID token names (email, preferred_username, else sub); "" when none.
    static QString subjectOf(const QString& idToken);

private:
    QString obtain(const QString& account, SignInPurpose purpose, const QString& refused) const;
    qint64 now() const;

    Clock m_clock;
};

} // namespace corvane
