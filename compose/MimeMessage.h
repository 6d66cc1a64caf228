#pragma once

#include "compose/MessagePictures.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane {

class DkimSigner;

/// One personal copy of a message as a MIME message: Date, From with display name, Reply-To,
/// To with the member's name, Subject, Message-ID, MIME-Version, List-Unsubscribe when set, a
/// UTF-8 body in quoted-printable and attachments in base64. An HTML body goes out with a
/// text alternative made from it (unless switched off) and with the pictures it takes from
/// the disk inside the copy (see MimeBody); with a signer the copy carries a DKIM signature.
/// Header values never carry CR or LF. The bytes are produced by MimeStream (streamed to the
/// server) or render() (whole, for tests).
class MimeMessage
{
public:
    enum class BodyFormat { PlainText, Html };

    void setSender(const QString& displayName, const QString& address);
    /// The envelope sender (MAIL FROM), where returns go, when it is not the From address.
    void setEnvelopeSender(const QString& address) { m_envelopeSender = address; }
    void setReplyTo(const QString& address);
    /// The one recipient; the name is trimmed and left out of the To field when empty.
    void setRecipient(const QString& displayName, const QString& address);
    void setSubject(const QString& subject);

    /// The body given as text.
    void setBodyText(const QString& text, BodyFormat format);
    /// The body read from a file (UTF-8, or Windows-1252 when not valid UTF-8) when the message
    /// is streamed; a file that cannot be read gives result code 10.
    void setBodyFile(const QString& path, BodyFormat format);
    /// Longest line of the quoted-printable body (at most 76).
    void setLineLength(int length) { m_lineLength = length; }
    /// An HTML body goes out as multipart/alternative with a text part made from it (on by
    /// default).
    void setTextAlternative(bool on) { m_textAlternative = on; }
    /// The folder that relative picture paths of an HTML body start from (by default the body
    /// file's folder, else the current one).
    void setPictureFolder(const QString& folder) { m_pictureFolder = folder; }
    /// The pictures an HTML body refers to by cid:, taken from the message file before any
    /// merge (MessagePictures::embed): the copy carries exactly these, and its body is never
    /// searched for pictures of its own, so nothing a merge put in it can bring a file along.
    /// Without this call the local pictures of an HTML body are found in the body itself (a
    /// message file sent as it is).
    void setPictures(const QList<MessagePictures::Picture>& pictures) { m_pictures = pictures; }
    /// The member's unsubscribe addresses for List-Unsubscribe: a mailto: URL and an https URL,
    /// either may be empty. An https URL also gives List-Unsubscribe-Post (one click).
    void setListUnsubscribe(const QString& mailtoUrl, const QString& httpsUrl);
    /// Signs each copy with this key (none: unsigned).
    void setSigner(std::shared_ptr<const DkimSigner> signer) { m_signer = std::move(signer); }
    /// The copy's mark (CopyTokens::mark): its generated Message-ID carries it (see
    /// BroadcastTag), so that returns can be traced back to the copy.
    void setIdMark(const QString& mark) { m_idMark = mark; }

    /// Adds an attachment when path names an existing file or folder; a missing one is skipped
    /// (returns false). An attachment that cannot be read when streamed gives result code 11.
    bool addAttachment(const QString& path);

    /// Fixed values instead of the current time, a generated Message-ID and a random boundary
    /// (used by tests that compare bytes).
    void setDate(const QDateTime& date) { m_date = date; }
    void setMessageId(const QString& id) { m_messageId = id; }
    void setBoundary(const QByteArray& boundary) { m_boundary = boundary; }

    /// Forgets recipients, body, attachments and unsubscribe addresses (the other header
    /// values stay).
    void clearContent();

    QString senderAddress() const;    // From address without CR, LF, spaces
    QString envelopeSender() const;   // MAIL FROM: the envelope sender if set, else From
    QString recipientAddress() const; // envelope recipient, cleaned the same way
    QString subject() const { return m_subject; }
    const QStringList& attachments() const { return m_attachments; }
    BodyFormat bodyFormat() const { return m_format; }
    bool hasBodyFile() const { return !m_bodyPath.isEmpty(); }
    QString bodyPath() const { return m_bodyPath; }
    const QString& bodyText() const { return m_bodyText; }
    int lineLength() const { return m_lineLength; }
    bool textAlternative() const { return m_textAlternative; }
    QString pictureFolder() const;
    /// The pictures set by setPictures(), or none when the body's own are to be found.
    const std::optional<QList<MessagePictures::Picture>>& pictures() const { return m_pictures; }
    /// The domain that ids made for the copy end in: the sender's, or "corvane.localhost" when
    /// the sender address has none.
    QString idDomain() const;
    const std::shared_ptr<const DkimSigner>& signer() const { return m_signer; }

    /// The header fields of the message before those of its body's content type (without the
    /// blank line that ends the header), given the date and id to write.
    QByteArray headerBlock(const QDateTime& date, const QString& messageId) const;

    /// The date, Message-ID and boundary to use for the next copy (the fixed ones when set).
    QDateTime dateForCopy() const;
    QString messageIdForCopy() const;
    QByteArray boundaryForCopy() const;

    /// The whole message in out; returns 0, or 10/11 when the body or an attachment cannot be
    /// read.
    int render(QByteArray& out) const;

private:
    QString m_senderName;
    QString m_senderAddress;
    QString m_envelopeSender;
    QString m_replyTo;
    QString m_recipientName;
    QString m_recipientAddress;
    QString m_subject;
    QString m_bodyText;
    QString m_bodyPath;
    BodyFormat m_format = BodyFormat::PlainText;
    int m_lineLength = 76;
    QStringList m_attachments;
    bool m_textAlternative = true;
    QString m_pictureFolder;
    std::optional<QList<MessagePictures::Picture>> m_pictures;
    QString m_unsubscribeMailto;
    QString m_unsubscribeHttps;
    std::shared_ptr<const DkimSigner> m_signer;
    QDateTime m_date;
    QString m_messageId;
    QString m_idMark;
    QByteArray m_boundary;
};

} // namespace corvane
