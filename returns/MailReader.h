#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane {

/// A received message (or one part of it) split into its header fields and its body, enough
/// to look inside returns: fields unfolded, the content type and its parameters, multipart
/// bodies split into their parts, and the body decoded from base64 or quoted-printable.
class MailReader
{
public:
    /// Reads a message or part; LF and CR LF line ends both do.
    explicit MailReader(const QByteArray& raw);

    /// The first field of that name (letter case ignored), unfolded and trimmed; "" when
    /// absent.
    QString field(const QByteArray& name) const;
    /// The content type in lower case ("text/plain" when absent).
    QString contentType() const;
    /// A parameter of the Content-Type field (quotes removed; "" when absent).
    QString typeParameter(const QByteArray& name) const;
    /// The body as it is in the message (transfer encoding kept).
    const QByteArray& rawBody() const { return m_body; }
    /// The body decoded from its transfer encoding.
    QByteArray body() const;
    /// The parts of a multipart body, in order (none for other types).
    QList<MailReader> parts() const;

    /// Field blocks as a message/delivery-status body holds them: groups of fields
    /// separated by blank lines, each as (name in lower case, value) pairs.
    static QList<QList<std::pair<QByteArray, QString>>> fieldBlocks(const QByteArray& text);
    /// The bare address of an address field value or an "rfc822; address" value: the part in
    /// angle brackets if any, without the address type.
    static QString bareAddress(const QString& value);

private:
    QList<std::pair<QByteArray, QString>> m_fields;
    QByteArray m_body;
};

} // namespace corvane
