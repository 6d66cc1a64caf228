/*
 * Holds what one copy of a mail is made of and turns it into header fields and values for the
 * stream. Setters only store what they are given; cleaning happens on the way out, in the address
 * getters and headerBlock(). MimeStream::open() pulls the values: body, boundary and id first,
 * then the date and the header block. The methods ending in ForCopy return the fixed value when
 * one is set, else make a new one, so a caller that needs the same value twice must keep it.
 * render() runs the same stream into one buffer.
 */
#include "compose/MimeMessage.h"

#include "core/LocalClock.h"

#include "compose/BroadcastTag.h"
#include "compose/MimeEncoding.h"
#include "compose/MimeStream.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace corvane {
namespace {

// CR and LF go wherever they stand, other white space only at the ends, so a space inside the
// address stays.
QString envelopeAddress(const QString& address)
{
    QString clean = address;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    return clean.trimmed();
}

// An address of List-Unsubscribe: without white space or angle brackets, so that it stays
// one bracketed URL whatever a merge put in it.
QByteArray bracketedUrl(const QString& url)
{
    QByteArray out;
    for (const char c : MimeEncoding::cleanValue(url).trimmed().toUtf8()) {
        // The cast matters where char is signed: bytes of UTF-8 would be negative there and pass
        // the test. "é" becomes %C3%A9 and a space %20. "%" is left alone, so a URL that is
        // already encoded isn't encoded twice.
        if (c == ' ' || c == '<' || c == '>' || c == '"' || static_cast<unsigned char>(c) > 0x7E)
            out += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper();
        else
            out += c;
    }
    return '<' + out + '>';
}

// List-Unsubscribe (RFC 2369) with what is set, and List-Unsubscribe-Post (RFC 8058) when a
// web address allows one-click unsubscribing. Folded between the addresses; an address too
// long for a line of 998 octets is folded inside, white space that readers of the field
// ignore (RFC 2369, 2).
QByteArray listUnsubscribeFields(const QString& mailto, const QString& https)
{
    QList<QByteArray> urls;
    if (!mailto.trimmed().isEmpty())
        urls << bracketedUrl(mailto);
    if (!https.trimmed().isEmpty())
        urls << bracketedUrl(https);
    if (urls.isEmpty())
        return {};
    // The space after each comma is where foldedField can break the line between two URLs.
    QByteArray out = MimeEncoding::foldedField("List-Unsubscribe", urls.join(", "));
    if (!https.trimmed().isEmpty())
        out += "List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n";
    return out;
}

// Ids and boundaries need to be unique, not secret: the generator seeded once from the system
// serves every copy without asking the system each time.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // Fills whole 32-bit words, so bytes must be a multiple of 4 or the tail stays uninitialized.
    // 12 bytes are 3 words and give 24 hex digits.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toHex();
}

} // namespace

void MimeMessage::setSender(const QString& displayName, const QString& address)
{
    m_senderName = displayName;
    m_senderAddress = address;
}

void MimeMessage::setReplyTo(const QString& address)
{
    m_replyTo = address;
}

void MimeMessage::setRecipient(const QString& displayName, const QString& address)
{
    m_recipientName = displayName;
    m_recipientAddress = address;
}

void MimeMessage::setSubject(const QString& subject)
{
    m_subject = subject;
}

void MimeMessage::setBodyText(const QString& text, BodyFormat format)
{
    m_bodyText = text;
    // Text and path exclude each other: hasBodyFile() looks only at the path, so one left here
    // would win over the new text.
    m_bodyPath.clear();
    m_format = format;
}

void MimeMessage::setBodyFile(const QString& path, BodyFormat format)
{
    m_bodyText.clear();
    m_bodyPath = path;
    m_format = format;
}

bool MimeMessage::addAttachment(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    m_attachments << path;
    return true;
}

void MimeMessage::setListUnsubscribe(const QString& mailtoUrl, const QString& httpsUrl)
{
    m_unsubscribeMailto = mailtoUrl;
    m_unsubscribeHttps = httpsUrl;
}

QString MimeMessage::pictureFolder() const
{
    if (!m_pictureFolder.isEmpty())
        return m_pictureFolder;
    // A body file /mail/news.html gives /mail.
    return m_bodyPath.isEmpty() ? QDir::currentPath() : QFileInfo(m_bodyPath).absolutePath();
}

void MimeMessage::clearContent()
{
    // Format, pictures, signer and id mark stay as well, until they are set again.
    m_unsubscribeMailto.clear();
    m_unsubscribeHttps.clear();
    m_recipientName.clear();
    m_recipientAddress.clear();
    m_bodyText.clear();
    m_bodyPath.clear();
    m_attachments.clear();
}

QString MimeMessage::senderAddress() const
{
    return envelopeAddress(m_senderAddress);
}

QString MimeMessage::envelopeSender() const
{
    // Cleaned before the test, so an envelope sender of only white space also falls back to the
    // From address.
    const QString envelope = envelopeAddress(m_envelopeSender);
    return envelope.isEmpty() ? senderAddress() : envelope;
}

QString MimeMessage::recipientAddress() const
{
    return envelopeAddress(m_recipientAddress);
}

QDateTime MimeMessage::dateForCopy() const
{
    return m_date.isValid() ? m_date : LocalClock::now();
}

QString MimeMessage::idDomain() const
{
    QString domain = senderAddress().section(QLatin1Char('@'), 1).trimmed();
    domain.remove(QLatin1Char('>'));
    if (domain.isEmpty() || domain.contains(QLatin1Char(' ')))
        domain = QStringLiteral("corvane.localhost");
    return domain;
}

QString MimeMessage::messageIdForCopy() const
{
    // A fixed id is returned as it is, without the mark.
    if (!m_messageId.isEmpty())
        return m_messageId;
    const QString domain = idDomain();
    const QString unique = QString::fromLatin1(
        QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "." + randomHex(12));
    return BroadcastTag::messageId(unique, m_idMark, domain);
}

QByteArray MimeMessage::boundaryForCopy() const
{
    // "=_" never occurs in quoted-printable or base64 text, so the boundary cannot either.
    return m_boundary.isEmpty() ? "=_Corvane_" + randomHex(12) : m_boundary;
}

QByteArray MimeMessage::headerBlock(const QDateTime& date, const QString& messageId) const
{
    using namespace MimeEncoding;
    QByteArray out;
    out += "Date: " + dateValue(date) + "\r\n";
    out += addressField("From", m_senderName, m_senderAddress);
    // Tested after cleaning, so a value of only line breaks or spaces writes no Reply-To field.
    if (!cleanValue(m_replyTo).trimmed().isEmpty())
        out += addressField("Reply-To", QString(), m_replyTo);
    out += addressField("To", m_recipientName, m_recipientAddress);
    out += unstructuredField("Subject", m_subject);
    out += foldedField("Message-ID",
                       '<' + cleanValue(messageId).remove(QLatin1Char(' ')).toUtf8() + '>');
    out += "MIME-Version: 1.0\r\n";
    out += listUnsubscribeFields(m_unsubscribeMailto, m_unsubscribeHttps);
    out += "X-Mailer: Corvane\r\n";
    return out;
}

int MimeMessage::render(QByteArray& out) const
{
    MimeStream stream;
    out.clear();
    if (const int code = stream.open(*this))
        return code;
    out.resize(stream.size());
    // One call is enough: read() loops until the buffer is full or the pieces end, and it holds
    // back a trailing CR only before the end of the message.
    const qint64 count = stream.read(out.data(), out.size());
    if (count < 0)
        return stream.error();
    out.truncate(count);
    return 0;
}

} // namespace corvane
