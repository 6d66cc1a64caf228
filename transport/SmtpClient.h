#pragma once

#include "transport/MailTransport.h"
#include "transport/SmtpReplyReader.h"
#include "transport/SmtpServerSettings.h"
#include "transport/SmtpTranscript.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>

#include <deque>
#include <memory>

class QSslSocket;
class QTimer;

namespace corvane {

class MimeStream;

/// The program's own SMTP client: one connection, driven from the event loop of the thread it
/// lives on, with no blocking call and no thread of its own, so that every connection of a run
/// can share one loop.
///
/// The conversation: greeting, EHLO (HELO when refused), STARTTLS or implicit TLS as
/// SmtpSecurity::tlsFor says, with the certificate and host name checked against the system's
/// store or the bundle named by $CURL_CA_BUNDLE; a login (PLAIN, LOGIN, or with a bearer token
/// OAUTHBEARER, XOAUTH2) never over an unencrypted connection except to loopback. Each message
/// goes with SIZE, BODY=8BITMIME, SMTPUTF8 and DSN (RET=HDRS, NOTIFY=FAILURE,DELAY) when the
/// server offers them; an address with a non-ASCII local part goes only to a server offering
/// SMTPUTF8.
///
/// Pipelining: with PIPELINING the end of one message, the next message's MAIL, RCPT and DATA
/// go out in one write, so a run costs one round trip per message; a server without it gets
/// one command at a time. The held end (beginHeldSend) keeps a message's final "." back until
/// releaseHeld(), so the server accepts a message only after the one before it was recorded.
/// A server known to break on a group that spans two messages (Dovecot's submission service)
/// gets each message's commands in one group, after the answer to the message before it.
/// Every reply is matched to the command it answers: a refusal inside a group belongs to the
/// message that sent that command, never to the one before.
///
/// Result codes and log lines as SmtpSession's (SmtpResult.h, SmtpTranscript).
class SmtpClient : public MailTransport
{
    Q_OBJECT
public:
    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    void setLogFile(const QString& path) override;
    void beginConnect(const SmtpServerSettings& settings) override;
    void beginSend(const MimeMessage& message) override;
    void beginHeldSend(const MimeMessage& message) override;
    void releaseHeld() override;
    void cancelTransfer() override;
    void closeConnection() override;
    bool isConnected() const override { return m_connected; }

    /// True when the server's last EHLO offered this extension (upper case: "PIPELINING").
    bool offers(const QByteArray& keyword) const { return m_extensions.contains(keyword); }

private:
    enum class Phase {
        Idle,
        Connecting,
        Greeting,
        Ehlo,
        Helo,
        StartTls,
        Handshake,
        Auth,
        Ready,
        Quitting,
    };
    // What a reply that is still to come answers.
    enum class Step { Mail, Rcpt, Data, End, Rset };
    struct Copy;
    struct Awaited
    {
        Step step;
        Copy* copy;
    };

    void queueSend(const MimeMessage& message, bool held);
    void startConnection();
    void onConnected();
    void onEncrypted();
    void onReadyRead();
    void onSocketError();
    void onTimeout();
    void onConnectReply(const SmtpReply& reply);
    void onCopyReply(const SmtpReply& reply);
    void afterEhlo();
    void startAuth();
    void finishConnect(int code, int replyCode = 0, const QString& reason = QString());
    /// Answers, in order, the first messages that have their result.
    void finishReady();
    void failCopy(Copy& copy, int code, int replyCode, const QString& reason,
                  const QString& replyText = QString());
    /// Writes what can go now: envelopes, bodies, ends, as pipelining allows.
    void pump();
    void schedulePump();
    bool writeEnvelope(Copy& copy);
    bool writeBody(Copy& copy);
    void command(const QByteArray& line);
    void flush();
    void armTimer();
    /// Drops the connection; the operations under way end with code.
    void dropConnection(int code, const QString& reason = QString());
    void quit();
    void note(const QString& text);
    void log(SmtpTranscript::Direction direction, const QByteArray& bytes);
    void finishLater(int code, bool connect);

    SmtpServerSettings m_settings;
    std::unique_ptr<QSslSocket> m_socket;
    QTimer* m_timer = nullptr;
    Phase m_phase = Phase::Idle;
    bool m_connected = false;
    bool m_connectPending = false; // a beginConnect waits for its result
    bool m_tls = false;
    bool m_startTlsSent = false;
    bool m_quietConnect = false; // a new connection for waiting messages: no connectFinished
    bool m_closeWanted = false;
    bool m_pumpScheduled = false;
    bool m_acrossMessages = true; // the next message's envelope may follow an end unanswered
    QSet<QByteArray> m_extensions;
    QList<QByteArray> m_authMechanisms;
    QByteArray m_authMechanism;
    int m_authStep = 0;
    SmtpReplyReader m_reader;
    SmtpTranscript m_transcript;
    QFile m_log;
    QByteArray m_out;
    std::deque<std::unique_ptr<Copy>> m_copies;
    std::deque<Awaited> m_awaited;
};

} // namespace corvane
