#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class MimeMessage;
struct SmtpServerSettings;

/// The mail transport the send engine drives: one connection to a server, opened and used one
/// operation at a time. Every operation returns at once; its result arrives later as
/// connectFinished or sendFinished (0 on success, else a code of SmtpResult.h), on the thread
/// the transport lives on, never from inside the call that began it. ConnectLog and Progress
/// may arrive meanwhile. SmtpSession is the real one; tests give the engine a scripted one.
class MailTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~MailTransport() override;

    /// The session transcript is appended to this file.
    virtual void setLogFile(const QString& path) = 0;
    /// Connects with these settings; the result comes with connectFinished.
    virtual void beginConnect(const SmtpServerSettings& settings) = 0;
    /// Sends one message over the open connection; the result comes with sendFinished. The
    /// message's body file must stay in place until then.
    virtual void beginSend(const MimeMessage& message) = 0;
    /// As beginSend, but the end of the message (the final dot, and so the server's acceptance)
    /// waits for releaseHeld(): the conversation of one copy runs while the copy before it is
    /// recorded, and the server never accepts a copy before that record is written. A failure
    /// before the end (a refused recipient) still comes as sendFinished; cancelTransfer()
    /// abandons a held message unsent.
    virtual void beginHeldSend(const MimeMessage& message) = 0;
    /// Lets the held message end. Harmless when none is held.
    virtual void releaseHeld() = 0;
    /// Abandons the operations under way or waiting: they finish with code 20.
    virtual void cancelTransfer() = 0;
    /// Ends the connection (after the operations already asked for); does not block.
    virtual void closeConnection() = 0;
    /// True after a connect that succeeded, until closeConnection.
    virtual bool isConnected() const = 0;
    /// The server's reply code to the last command of the operation that finished last (0 when
    /// the server gave none), so that a caller can tell "try later" (4xx) from a refusal (5xx).
    int lastReplyCode() const { return m_lastReplyCode; }
    /// Why the operation that finished last failed, in words the code does not give (the
    /// server's reply, STARTTLS not offered); "" when it succeeded or nothing more is known.
    const QString& lastReason() const { return m_lastReason; }
    /// That reply's text ("550 5.4.5 Daily user sending quota exceeded"); empty when none.
    const QString& lastReplyText() const { return m_lastReplyText; }

signals:
    /// Bytes of the current message handed to the server so far, of bytesTotal.
    void Progress(qint64 bytesSent, qint64 bytesTotal);
    /// One line of the dialogue with the server (login hidden); reserved is always 0.
    void ConnectLog(const QString& line, int reserved);
    void connectFinished(int code);
    void sendFinished(int code);

protected:
    /// Set by the transport before it emits connectFinished or sendFinished.
    void setLastReplyCode(int code) { setLastReply(code, QString()); }
    void setLastReply(int code, const QString& text)
    {
        m_lastReplyCode = code;
        m_lastReplyText = text;
    }
    void setLastReason(const QString& reason) { m_lastReason = reason; }

private:
    int m_lastReplyCode = 0;
    QString m_lastReplyText;
    QString m_lastReason;
};

/// Makes the transport of one send engine.
using MailTransportFactory = std::function<std::unique_ptr<MailTransport>()>;

} // namespace corvane
