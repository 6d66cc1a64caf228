#pragma once

#include "compose/MimeMessage.h"
#include "transport/SmtpSession.h"

#include <QString>

namespace corvane::test {

/// The mail session driven call by call, as the old mail component was (SetSenderAddress …
/// SendMessage, OpenConnection, CloseConnection): the session tests prepare their messages
/// this way. The program itself hands SmtpSession whole messages.
class ComponentSession : public SmtpSession
{
    Q_OBJECT
public:
    using SmtpSession::SmtpSession;

    void SetLogFile(const QString& path) { setLogFile(path); }
    /// Connects again with the settings of the last connect; blocks as connectTo.
    int OpenConnection(int reserved = 0);
    void SetSenderAddress(const QString& address);
    void SetReplyTo(const QString& address) { m_message.setReplyTo(address); }
    void SetSenderName(const QString& name);
    void SetSubject(const QString& subject) { m_message.setSubject(subject); }
    /// The one recipient of the next message (a later call replaces it); kind is ignored.
    void AddToRecipient(const QString& displayName, const QString& address, int kind = 1);
    /// One attachment; a path naming no existing file is skipped.
    void AttachFile(const QString& path, int kind = 1);
    void LoadTextBody(const QString& path);
    void SetLineLength(int length) { m_message.setLineLength(length); }
    /// Sends the message the calls above prepared; blocks as send.
    int SendMessage() { return send(m_message); }
    /// Forgets recipient, attachments and body; sender, reply-to and subject stay.
    void ResetMessage(int reserved = 3);
    void CancelTransfer() { cancelTransfer(); }
    void CloseConnection(int reserved = 0);
    /// Connects with the settings given last, without waiting (connectFinished answers).
    void beginConnect() { SmtpSession::beginConnect(settings()); }
    using SmtpSession::beginConnect;

    /// The message the calls above prepare.
    const MimeMessage& message() const { return m_message; }

private:
    MimeMessage m_message;
    QString m_senderName;
    QString m_senderAddress;
};

} // namespace corvane::test
