#pragma once

#include <QString>

namespace corvane {

/// Keeps passwords protected at rest (delivery accounts, returns mailboxes, the PostgreSQL
/// database). A per-user 32-byte key lives in
/// $XDG_CONFIG_HOME/corvane/secret.key (created owner-only on first use); a protected value is
/// "enc:v1:" + base64(nonce + secretbox ciphertext). A stored value without that prefix comes
/// from an older file and is taken as plain text. Failures throw corvane::Error.
namespace PasswordVault {

/// The stored form of a clear password; "" stays "" (there is nothing to hide).
QString protect(const QString& clear);
/// The clear password of a stored value: protected values are decrypted (a damaged value or a
/// wrong key throws, its message ending "please enter it again" + " " + enterAgainWhere), plain
/// values come back unchanged.
QString unprotect(const QString& stored, const QString& enterAgainWhere = QString());
/// True when the stored value is in protected form.
bool isProtected(const QString& stored);
/// Path of the per-user key file.
QString keyFile();

} // namespace PasswordVault
} // namespace corvane
