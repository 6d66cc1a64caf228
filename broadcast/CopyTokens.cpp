/*
 * Makes and checks the short signatures that tie a return or an unsubscribe request to one copy.
 * mac signs a label, address and group with the database's key; token joins two such signatures,
 * record stores the first with the address and group, and check finds that row and recomputes the
 * second. A token can therefore be checked only after record has run for its copy, while mark and
 * isMark work without the table.
 */
#include "broadcast/CopyTokens.h"

#include "broadcast/BroadcastSql.h"
#include "datastore/DatabaseSecret.h"
#include "datastore/Statement.h"

#include <QRegularExpression>

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace corvane {
namespace {

constexpr int HalfBytes = 10; // key of the copy, then signature: 2 x 80 bits
const char Alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";

// RFC 4648 base32 in lower case, without padding (whole 5-byte groups only).
QString base32(const QByteArray& bytes)
{
    QString out;
    // count tells how many low bits of bits are still unwritten; the mask drops the older ones
    // above each group of five. A first byte of 0xFF gives 31, written as '7', and leaves 3 bits
    // for the next byte. Ten bytes are 80 bits, exactly 16 characters.
    quint64 bits = 0;
    int count = 0;
    for (const char byte : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(byte);
        count += 8;
        while (count >= 5) {
            count -= 5;
            out += QLatin1Char(Alphabet[(bits >> count) & 31]);
        }
    }
    return out;
}

std::optional<QByteArray> fromBase32(const QString& text)
{
    QByteArray out;
    quint64 bits = 0;
    int count = 0;
    for (const QChar c : text) {
        const char lower = char(c.toLower().toLatin1());
        // toLatin1 gives 0 for a character outside Latin-1, and strchr would find that 0 at the
        // end of Alphabet, at position 32, so it is refused first.
        const char* at = lower ? std::strchr(Alphabet, lower) : nullptr;
        if (!at)
            return std::nullopt;
        bits = (bits << 5) | quint64(at - Alphabet);
        count += 5;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

QByteArray labelOf(TokenKind kind)
{
    return kind == TokenKind::ReturnPath ? QByteArrayLiteral("return-path")
                                         : QByteArrayLiteral("unsubscribe");
}

const QByteArray CopyLabel = QByteArrayLiteral("copy");
const QByteArray MarkLabel = QByteArrayLiteral("message-id");
static_assert(CopyTokens::MarkLength * 5 == HalfBytes * 8, "a mark is one signature in base32");

} // namespace

CopyTokens::CopyTokens()
    : m_key(DatabaseSecret::tokenKey(BroadcastSql::db()))
{
}

// Defaulted here because the header only declares Statement, and the unique_ptr needs the whole
// type to delete it.
CopyTokens::~CopyTokens() = default;

QByteArray CopyTokens::mac(const QByteArray& label, const QString& address,
                           const QString& group) const
{
    // The parts are joined by NUL, which none of them holds, so no two inputs read alike.
    const QByteArray message = label + '\0' + address.trimmed().toLower().toUtf8() + '\0' +
                               group.trimmed().toLower().toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), m_key.constData(), int(m_key.size()),
         reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
         digest, &length);
    // SHA-256 fills 32 bytes, of which the first 10 are kept. Changing this, the labels or the
    // trimming and lower-casing above makes tokens already sent fail.
    return QByteArray(reinterpret_cast<const char*>(digest), HalfBytes);
}

QString CopyTokens::token(const QString& address, const QString& group, TokenKind kind) const
{
    return base32(mac(CopyLabel, address, group) + mac(labelOf(kind), address, group));
}

void CopyTokens::record(const QString& address, const QString& group)
{
    if (!m_insert)
        m_insert = std::make_unique<Statement>(
            BroadcastSql::prepare(QStringLiteral("INSERT OR IGNORE INTO CopyToken (CopyKey, "
                                                 "EmailAdd, BroadGroup) VALUES (?, ?, ?)")));
    // The statement is used again for each copy, and SQLite takes new binds only after a reset.
    m_insert->reset();
    m_insert->bindText(1, base32(mac(CopyLabel, address, group)))
        .bindText(2, address.trimmed())
        .bindText(3, group.trimmed());
    m_insert->exec();
}

std::optional<TokenedCopy> CopyTokens::check(const QString& token, TokenKind kind) const
{
    if (!hasShape(token))
        return std::nullopt;
    const std::optional<QByteArray> bytes = fromBase32(token);
    if (!bytes || bytes->size() != 2 * HalfBytes)
        return std::nullopt;
    // Encoding the first half again gives the lower-case key that record stored, so a token whose
    // letters were turned to capitals still finds its row.
    Statement copies = BroadcastSql::prepare(
        QStringLiteral("SELECT EmailAdd, BroadGroup FROM CopyToken WHERE CopyKey=?"),
        {base32(bytes->left(HalfBytes))});
    const QByteArray signature = bytes->mid(HalfBytes);
    while (copies.step()) {
        const TokenedCopy copy{copies.text(0), copies.text(1)};
        const QByteArray expected = mac(labelOf(kind), copy.address, copy.group);
        // CRYPTO_memcmp takes the same time wherever the bytes differ, so the duration does not
        // tell how much of a signature was right.
        if (CRYPTO_memcmp(expected.constData(), signature.constData(), size_t(HalfBytes)) == 0)
            return copy;
    }
    return std::nullopt;
}

QString CopyTokens::mark(const QString& address, const QString& group) const
{
    return base32(mac(MarkLabel, address, group));
}

bool CopyTokens::isMark(const QString& mark, const QString& address, const QString& group) const
{
    if (mark.size() != MarkLength)
        return false;
    const std::optional<QByteArray> given = fromBase32(mark);
    if (!given || given->size() != HalfBytes)
        return false;
    const QByteArray expected = mac(MarkLabel, address, group);
    return CRYPTO_memcmp(expected.constData(), given->constData(), size_t(HalfBytes)) == 0;
}

bool CopyTokens::hasShape(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z2-7]{%1}$").arg(Length));
    return shape.match(text).hasMatch();
}

QStringList CopyTokens::candidatesIn(const QString& text)
{
    // The bounds also cover 0, 1, 8 and 9, which no token has: a run of 33 letters yields nothing
    // rather than its first 32 characters.
    static const QRegularExpression word(
        QStringLiteral("(?<![A-Za-z0-9])[A-Za-z2-7]{%1}(?![A-Za-z0-9])").arg(Length));
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString candidate = it.next().captured(0).toLower();
        if (!found.contains(candidate))
            found << candidate;
    }
    return found;
}

} // namespace corvane
