#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace corvane {

/// A DKIM signing key with its domain and selector, read once and used for every copy of a
/// run (from any thread: signing changes nothing in it). Keys are PEM files holding an RSA key
/// of 2048 bits or more (rsa-sha256) or an Ed25519 key (ed25519-sha256, RFC 8463).
class DkimSigner
{
public:
    enum class Algorithm { RsaSha256, Ed25519Sha256 };

    /// The header fields signed when present, in the order of the signature's h= tag (each
    /// instance of a name, the last first).
    static const QList<QByteArray>& signedFields();
    /// The fields named once more at the end of h= (over-signed), so that a copy with such a
    /// field added after signing no longer verifies.
    static const QList<QByteArray>& overSignedFields();

    /// Reads the private key of keyFile. Throws corvane::Error with a message naming the file
    /// when it cannot be read, holds no private key, or holds a key of another kind or too
    /// short; or when the domain or selector is empty or not a DNS name.
    static std::shared_ptr<const DkimSigner> load(const QString& domain, const QString& selector,
                                                  const QString& keyFile);
    ~DkimSigner();

    Algorithm algorithm() const { return m_algorithm; }
    QString domain() const { return m_domain; }
    QString selector() const { return m_selector; }

    /// Where the public key is published: "selector._domainkey.domain".
    QString dnsName() const;
    /// The TXT record to publish there: "v=DKIM1; k=rsa; p=…" (or k=ed25519). An RSA record is
    /// longer than one DNS string of 255 characters; zone files take it as several quoted
    /// strings, which resolvers join.
    QString dnsRecord() const;

    /// The DKIM-Signature field, folded, ending with CR LF, for a header block (every field of
    /// the message, CR LF line ends) and the relaxed body's SHA-256 (raw bytes); timestamp is
    /// written as t=. Signs relaxed/relaxed over signedFields() that the block holds, then
    /// overSignedFields().
    QByteArray signatureField(const QByteArray& header, const QByteArray& bodyHash,
                              qint64 timestamp) const;

private:
    struct Key;
    DkimSigner(std::unique_ptr<Key> key, Algorithm algorithm, const QString& domain,
               const QString& selector);
    QByteArray sign(const QByteArray& data) const;

    std::unique_ptr<Key> m_key;
    Algorithm m_algorithm;
    QString m_domain;
    QString m_selector;
};

} // namespace corvane
