/*
 * Generates a private key with OpenSSL, turns it into unencrypted PEM in memory and writes that to
 * a file only its owner can use.
 */
#include "support/DkimTestKeys.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace corvane::test {
namespace DkimTestKeys {
namespace {

// The caller owns the key and frees it; null means OpenSSL could not make it.
EVP_PKEY* makeKey(Kind kind)
{
    switch (kind) {
    case Kind::Rsa2048:
        // The bit count is a variadic argument read as size_t, so a plain int would have the wrong
        // width.
        return EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    case Kind::Rsa1024:
        return EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
    case Kind::Ed25519:
        return EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    case Kind::EcP256:
        return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    }
    return nullptr;
}

} // namespace

bool write(Kind kind, const QString& path)
{
    EVP_PKEY* key = makeKey(kind);
    if (!key)
        return false;
    BIO* bio = BIO_new(BIO_s_mem());
    const bool written = PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // Copied, because data points into the BIO's own buffer, which BIO_free releases.
    const QByteArray pem(data, size);
    BIO_free(bio);
    EVP_PKEY_free(key);
    QFile file(path);
    if (!written || !file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(pem) == pem.size();
}

} // namespace DkimTestKeys

} // namespace corvane::test
