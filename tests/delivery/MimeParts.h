#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace corvane::test {

/// A small reader of the MIME messages the program writes, for tests: header fields
/// (unfolded, names lower-cased), parts of a multipart body, bodies decoded from
/// quoted-printable or base64.
struct MailPart
{
    QMap<QByteArray, QByteArray> headers; // raw values, folding removed
    QByteArray body;                      // decoded by its Content-Transfer-Encoding
    QList<MailPart> parts;                // the parts of a multipart, in order
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    /// The content type without parameters, in lower case.
    QByteArray type() const;
    /// This part or the first nested one (depth first) of that content type, or nullptr.
    const MailPart* find(const QByteArray& contentType) const;
};

struct ParsedMail
{
    MailPart top;          // the message's own header and (single-part) body
    QList<MailPart> parts; // the parts of a multipart message, in order (top.parts)
    /// The decoded text of the message (the single part, or the first part).
    QString text() const;
};

/// Splits raw message bytes (CR LF line ends) into header and parts.
ParsedMail parseMail(const QByteArray& raw);

QByteArray decodeQuotedPrintable(const QByteArray& encoded);

/// A header value with RFC 2047 encoded words decoded (adjacent words joined).
QString decodeHeader(const QByteArray& value);

} // namespace corvane::test
