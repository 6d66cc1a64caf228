/*
 * Loads a DKIM private key and writes the signature field for one message at a time. load() checks
 * the names and the key before an object exists, so a DkimSigner holds a key of a kind that sign()
 * handles. signatureField() collects the relaxed header fields, adds its own field with an empty
 * b= tag, passes the whole to sign() and appends the result. The body comes in as a finished hash.
 * Each signature uses its own digest context, and the key is shared between calls without being
 * changed.
 */
#include "compose/DkimSigner.h"

#include "compose/DkimCanonicalization.h"
#include "core/Error.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace corvane {

// Owns the OpenSSL key. EVP_PKEY_free accepts null, so a Key whose reading failed can be destroyed
// as well.
struct DkimSigner::Key
{
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

constexpr int MinimumRsaBits = 2048;
constexpr int FoldColumn = 76;

// A protected key would make OpenSSL ask for a pass phrase on the terminal: refuse instead.
int noPassphrase(char*, int, int, void*)
{
    return 0;
}

// Each label takes 1 to 63 characters: one, then up to 61 and a last one that is a letter or
// digit. An empty name fails because the first label needs a character. An underscore may begin a
// label, a hyphen may not.
bool isDnsName(const QString& name)
{
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9])?"
                       "(\\.[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9])?)*$"));
    return name.size() <= 253 && label.match(name).hasMatch();
}

// Marked noreturn because load() relies on it: code after a refused check runs only with a good
// key.
[[noreturn]] void refuse(long long number, const QString& text)
{
    throw Error(number, text);
}

// Frees the context on each way out of sign(), also when refuse() throws.
struct DigestContext
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

// The tags joined with "; ", folded before a tag that would pass the fold column.
QByteArray foldedTags(const QList<QByteArray>& tags, int used)
{
    QByteArray out;
    int column = used;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // The last tag gets no semicolon, so that the signature can be appended right after "b=".
        const QByteArray piece = tags[i] + (i + 1 < tags.size() ? ";" : "");
        if (i > 0) {
            // A tag is never split, so one longer than the column stands on a line of its own.
            // With 16 columns used, "v=1;" ends at 20 and "a=rsa-sha256;" at 20 + 1 + 13 = 34,
            // both on the first line.
            if (column + 1 + piece.size() > FoldColumn) {
                out += "\r\n\t";
                // The tab that begins a folded line is counted as 8 columns.
                column = 8;
            } else {
                out += ' ';
                ++column;
            }
        }
        out += piece;
        column += int(piece.size());
    }
    return out;
}

} // namespace

const QList<QByteArray>& DkimSigner::signedFields()
{
    static const QList<QByteArray> names = {"from",
                                            "reply-to",
                                            "to",
                                            "cc",
                                            "subject",
                                            "date",
                                            "message-id",
                                            "mime-version",
                                            "content-type",
                                            "list-unsubscribe",
                                            "list-unsubscribe-post"};
    return names;
}

const QList<QByteArray>& DkimSigner::overSignedFields()
{
    static const QList<QByteArray> names = {"from", "reply-to", "to", "cc", "subject"};
    return names;
}

std::shared_ptr<const DkimSigner> DkimSigner::load(const QString& domain, const QString& selector,
                                                   const QString& keyFile)
{
    if (!isDnsName(domain))
        refuse(ErrorCode::InvalidArgument,
               QStringLiteral("The DKIM signing domain '%1' is not a domain name.").arg(domain));
    if (!isDnsName(selector))
        refuse(ErrorCode::InvalidArgument,
               QStringLiteral("The DKIM selector '%1' is not a valid selector.").arg(selector));
    QFile file(keyFile);
    if (keyFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        refuse(ErrorCode::FileNotFound, QStringLiteral("The DKIM key file %1 cannot be read: %2")
                                            .arg(keyFile, file.errorString()));
    const QByteArray pem = file.readAll();
    // The BIO reads straight from the bytes of pem without copying them, so pem has to live until
    // BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    // The key is owned before the checks below, so a refusal frees it.
    auto key = std::make_unique<Key>();
    key->pkey = PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr);
    BIO_free(bio);
    if (!key->pkey)
        refuse(ErrorCode::InvalidArgument,
               QStringLiteral("The DKIM key file %1 holds no private key in PEM form (a key "
                              "protected by a pass phrase cannot be used).")
                   .arg(keyFile));
    Algorithm algorithm = Algorithm::RsaSha256;
    switch (EVP_PKEY_get_base_id(key->pkey)) {
    case EVP_PKEY_RSA:
        if (EVP_PKEY_get_bits(key->pkey) < MinimumRsaBits)
            refuse(ErrorCode::InvalidArgument,
                   QStringLiteral("The DKIM key in %1 is an RSA key of %2 bits; at least %3 "
                                  "bits are needed.")
                       .arg(keyFile)
                       .arg(EVP_PKEY_get_bits(key->pkey))
                       .arg(MinimumRsaBits));
        break;
    case EVP_PKEY_ED25519:
        algorithm = Algorithm::Ed25519Sha256;
        break;
    default:
        refuse(ErrorCode::InvalidArgument,
               QStringLiteral("The DKIM key in %1 is neither an RSA nor an Ed25519 key.")
                   .arg(keyFile));
    }
    // The constructor is private, which rules out make_shared. The domain is stored in lower case,
    // the selector as given.
    return std::shared_ptr<const DkimSigner>(
        new DkimSigner(std::move(key), algorithm, domain.toLower(), selector));
}

DkimSigner::DkimSigner(std::unique_ptr<Key> key, Algorithm algorithm, const QString& domain,
                       const QString& selector)
    : m_key(std::move(key))
    , m_algorithm(algorithm)
    , m_domain(domain)
    , m_selector(selector)
{
}

// Defined here, where Key is complete; the unique_ptr in the header could not delete it there.
DkimSigner::~DkimSigner() = default;

QString DkimSigner::dnsName() const
{
    return m_selector + QStringLiteral("._domainkey.") + m_domain;
}

// An Ed25519 key is published as its raw 32 bytes (44 characters in base64), an RSA key as its DER
// SubjectPublicKeyInfo. Both branches call OpenSSL twice, first with a null buffer to learn the
// length.
QString DkimSigner::dnsRecord() const
{
    QByteArray publicKey;
    if (m_algorithm == Algorithm::Ed25519Sha256) {
        size_t length = 0;
        EVP_PKEY_get_raw_public_key(m_key->pkey, nullptr, &length);
        publicKey.resize(qsizetype(length));
        EVP_PKEY_get_raw_public_key(m_key->pkey, reinterpret_cast<unsigned char*>(publicKey.data()),
                                    &length);
    } else {
        const int length = i2d_PUBKEY(m_key->pkey, nullptr);
        publicKey.resize(std::max(0, length));
        // i2d_PUBKEY moves the pointer it is given past what it wrote, so it gets a copy of the
        // buffer's address.
        auto* write = reinterpret_cast<unsigned char*>(publicKey.data());
        i2d_PUBKEY(m_key->pkey, &write);
    }
    const QString kind =
        m_algorithm == Algorithm::Ed25519Sha256 ? QStringLiteral("ed25519") : QStringLiteral("rsa");
    return QStringLiteral("v=DKIM1; k=%1; p=%2")
        .arg(kind, QString::fromLatin1(publicKey.toBase64()));
}

QByteArray DkimSigner::sign(const QByteArray& data) const
{
    DigestContext context;
    const auto* input = reinterpret_cast<const unsigned char*>(data.constData());
    size_t inputSize = size_t(data.size());
    QByteArray digest;
    const EVP_MD* md = EVP_sha256();
    if (m_algorithm == Algorithm::Ed25519Sha256) {
        // RFC 8463: the Ed25519 signature is over the SHA-256 of the signed data.
        digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
        input = reinterpret_cast<const unsigned char*>(digest.constData());
        inputSize = size_t(digest.size());
        // OpenSSL takes no digest for Ed25519 and wants the data in a single call, hence the null
        // and the one-shot EVP_DigestSign.
        md = nullptr;
    }
    // The first EVP_DigestSign has no buffer and gives the greatest length; the second signs and
    // sets the length really used, to which the result is cut.
    size_t length = 0;
    if (!context.ctx || EVP_DigestSignInit(context.ctx, nullptr, md, nullptr, m_key->pkey) != 1 ||
        EVP_DigestSign(context.ctx, nullptr, &length, input, inputSize) != 1)
        refuse(ErrorCode::InvalidArgument, QStringLiteral("The DKIM signature could not be made."));
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       input, inputSize) != 1)
        refuse(ErrorCode::InvalidArgument, QStringLiteral("The DKIM signature could not be made."));
    signature.truncate(qsizetype(length));
    return signature;
}

QByteArray DkimSigner::signatureField(const QByteArray& header, const QByteArray& bodyHash,
                                      qint64 timestamp) const
{
    using namespace DkimCanonicalization;
    const auto fields = headerFields(header);
    QList<QByteArray> names;
    QByteArray signedData;
    for (const QByteArray& name : signedFields()) {
        // Every field of the name, the last first: a verifier takes them from the bottom up.
        for (qsizetype i = fields.size() - 1; i >= 0; --i) {
            if (fields[i].first.trimmed().toLower() == name) {
                names << name;
                signedData += relaxedField(fields[i].first, fields[i].second);
            }
        }
    }
    // Named once more than the copy has them: the extra name signs "no further field", so a
    // From, To, Subject, Reply-To or Cc added on the way breaks the signature (RFC 6376, 8.15).
    names += overSignedFields();
    const QByteArray algorithm =
        m_algorithm == Algorithm::Ed25519Sha256 ? "ed25519-sha256" : "rsa-sha256";
    const QList<QByteArray> tags = {"v=1",
                                    "a=" + algorithm,
                                    "c=relaxed/relaxed",
                                    "d=" + m_domain.toLatin1(),
                                    "s=" + m_selector.toLatin1(),
                                    "t=" + QByteArray::number(timestamp),
                                    "h=" + names.join(':'),
                                    "bh=" + bodyHash.toBase64(),
                                    "b="};
    const QByteArray name = "DKIM-Signature";
    // The name's 14 characters, the colon and the space make the 16 columns already used on the
    // first line.
    const QByteArray value = ' ' + foldedTags(tags, int(name.size()) + 2);
    // The own field goes last and with b= empty, since a verifier empties b= before it checks. Its
    // other tags must go out exactly as signed here; only the value of b= is added.
    QByteArray own = relaxedField(name, value);
    own.chop(2); // the signature field is signed without its line end
    const QByteArray signature = sign(signedData + own).toBase64();

    QByteArray folded;
    // White space inside b= does not count, so the base64 may be folded freely: a 2048-bit RSA
    // signature has 256 bytes, thus 344 characters, on five lines.
    for (qsizetype i = 0; i < signature.size(); i += 72)
        folded += (i > 0 ? "\r\n\t" : "") + signature.mid(i, 72);
    return name + ':' + value + folded + "\r\n";
}

} // namespace corvane
