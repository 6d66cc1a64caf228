#pragma once

#include "signin/OAuthGrant.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

/// The accounts' OAuth sign-ins in the database (table OAuthGrant, one row per account and
/// purpose). Secrets are written protected (PasswordVault) and read back in that form only.
namespace OAuthGrantStore {

/// The word a purpose is stored as ("smtp", "imap").
QString purposeWord(SignInPurpose purpose);

/// The account's sign-in for the purpose, if it signs in with OAuth.
std::optional<OAuthGrant> find(const QString& account, SignInPurpose purpose);
/// Stores the issuer and the application of a sign-in (a plain client secret is protected).
/// Tokens already kept stay when issuer, tenant and client are the same, and are forgotten
/// otherwise: they were granted to another application.
void saveSettings(const OAuthGrant& grant);
/// The account no longer signs in with OAuth for the purpose.
void remove(const QString& account, SignInPurpose purpose);
/// Forgets the tokens of a sign-in, keeping its settings.
void forgetTokens(const QString& account, SignInPurpose purpose);
/// Keeps new tokens in clear (stored protected); an empty refresh token or subject keeps the
/// one stored. Counts one generation up.
void storeTokens(const QString& account, SignInPurpose purpose, const QString& accessToken,
                 const QString& refreshToken, qint64 expiresAtMs, const QString& subject);
/// Runs work on the sign-in as it is now while no other program can change it: the row is
/// held for this connection (the write lock on SQLite, the row's lock on PostgreSQL) until the
/// work returns, and what the work stored commits with it; a throw rolls it back. Inside a
/// running transaction the work joins it. Throws Error when the sign-in does not exist.
void whileHeld(const QString& account, SignInPurpose purpose,
               const std::function<void(const OAuthGrant&)>& work);

} // namespace OAuthGrantStore
} // namespace corvane
