/*
 * Encrypts passwords with libsodium's secretbox and decrypts them again. The key is read from its
 * file on each call that needs it and is not cached. Protecting creates a missing key, while
 * unprotecting only reads it, since a new key could not open an old value. The prefix on the
 * stored text decides whether a value is decrypted or handed back as it is.
 */
#include "core/PasswordVault.h"

#include "core/Error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::PasswordVault {
namespace {

// Stored values begin with this text; if it changed, isProtected would take them for plain
// passwords and unprotect would return them still encrypted.
const QLatin1String Prefix("enc:v1:");
constexpr long long VaultError = 3800;

void initSodium()
{
    // sodium_init returns 1 when the library is already running, so calling this before each use
    // does no harm.
    if (sodium_init() < 0)
        throw Error(VaultError, QStringLiteral("The password protection cannot be started."));
}

QString configFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/corvane");
}

QByteArray readKey(const QString& path)
{
    QFile file(path);
    // An empty result tells the callers that there is no key to be had; a key of the wrong size
    // throws instead.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = file.readAll();
    // secretbox reads exactly this many bytes through a bare pointer, so a shorter key must not
    // get through.
    if (key.size() != crypto_secretbox_KEYBYTES) {
        throw Error(VaultError, QStringLiteral("The password key file %1 is damaged.").arg(path));
    }
    return key;
}

// Creates the key with owner-only permissions from the first byte on; O_EXCL makes a
// concurrent second creator read the first one's key instead of replacing it.
QByteArray createKey(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The result is not checked here: without the folder, the open below fails and reports it.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        const QByteArray existing = readKey(path);
        if (!existing.isEmpty())
            return existing;
        throw Error(ErrorCode::PathAccess,
                    QStringLiteral("The password key file %1 cannot be created.").arg(path));
    }
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    // A short write counts as a failure, and the file is removed, because a partial key would make
    // each later readKey throw.
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    ::close(fd);
    if (!written) {
        ::unlink(native.constData());
        throw Error(ErrorCode::PathAccess,
                    QStringLiteral("The password key file %1 cannot be written.").arg(path));
    }
    return key;
}

// Without createWhenMissing the result may be empty, and the caller has to check for that. A key
// file that exists but cannot be opened is not replaced: the exclusive open in createKey fails and
// an error is thrown.
QByteArray key(bool createWhenMissing)
{
    initSodium();
    const QString path = keyFile();
    QByteArray existing = readKey(path);
    if (!existing.isEmpty() || !createWhenMissing)
        return existing;
    return createKey(path);
}

Error unreadable(const QString& enterAgainWhere)
{
    QString text = QStringLiteral("The stored password cannot be read; please enter it again");
    if (!enterAgainWhere.isEmpty())
        text += QLatin1Char(' ') + enterAgainWhere;
    return Error(VaultError, text + QLatin1Char('.'));
}

} // namespace

QString keyFile()
{
    return configFolder() + QStringLiteral("/secret.key");
}

bool isProtected(const QString& stored)
{
    return stored.startsWith(Prefix);
}

QString protect(const QString& clear)
{
    if (clear.isEmpty())
        return QString();
    const QByteArray secret = key(true);
    const QByteArray message = clear.toUtf8();
    // Laid out as nonce, then authentication tag and ciphertext: an 8-byte password takes 24 + 16
    // + 8 = 48 bytes, which is 64 characters of base64 after the prefix.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under the same key, so each call draws a new one; protecting the
    // same password twice gives different texts.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), out,
                          reinterpret_cast<const unsigned char*>(secret.constData()));
    return Prefix + QString::fromLatin1(sealed.toBase64());
}

QString unprotect(const QString& stored, const QString& enterAgainWhere)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(Prefix.size()).toLatin1());
    const QByteArray secret = key(false);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // The size test also keeps the length of the clear buffer below from going negative.
    if (secret.isEmpty() || sealed.size() < overhead) {
        throw unreadable(enterAgainWhere);
    }
    QByteArray clear(sealed.size() - overhead, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The tag is verified before anything is decrypted, so a wrong key or a changed byte ends here
    // and not in a garbled password.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(clear.data()), in + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), in,
            reinterpret_cast<const unsigned char*>(secret.constData())) != 0) {
        throw unreadable(enterAgainWhere);
    }
    const QString result = QString::fromUtf8(clear);
    // Wipes the decrypted bytes before their memory is released; this has to follow the conversion
    // above.
    sodium_memzero(clear.data(), size_t(clear.size()));
    return result;
}

} // namespace corvane::PasswordVault
