#pragma once

#include <QString>

namespace corvane::test {

/// Private keys written as PEM files for the DKIM tests, made fresh by OpenSSL.
namespace DkimTestKeys {

enum class Kind { Rsa2048, Rsa1024, Ed25519, EcP256 };

/// Writes a new key of that kind to path (owner-only); false when it could not be made.
bool write(Kind kind, const QString& path);

} // namespace DkimTestKeys

} // namespace corvane::test
