#pragma once

#include "delivery/MailTransport.h"
#include "delivery/MimeMessage.h"
#include "delivery/SmtpServerSettings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QEventLoop;

namespace corvane {

class SmtpWorker;
struct SmtpReport;

/// The mail session: SMTP/ESMTP over libcurl with the operations and events of the mail
/// component the broadcast status window drives. One connection is kept open from
/// OpenConnection to CloseConnection and reused for every message sent in between.
///
/// Security: as the settings' security says (SmtpSecurity::tlsFor); without a choice,
/// implicit TLS on port 465 and STARTTLS whenever the server offers it; certificates
/// always verified (system store, or the bundle named by $CURL_CA_BUNDLE); a login is sent
/// over an unencrypted connection only to a loopback host, otherwise the connect fails with
/// code 25 and a log line saying why. Neither the log file nor a ConnectLog line ever holds
/// the login: the argument of AUTH and every answer to a 334 challenge read "****".
///
/// Threads: libcurl runs on a worker thread owned by the session. ConnectLog, Progress and the
/// results arrive as queued signals on the session's thread. The blocking operations
/// (OpenConnection, SendMessage, connectTo, send) run a local event loop until their result
/// is in, so windows keep repainting and a Stop button (CancelTransfer) is seen meanwhile.
/// Operations run on the worker in the order they were called.
///
/// Result codes: 0 on success, else a code of SmtpResult.h; SmtpResult::connectLogLine /
/// sendLogLine give the log line the caller shows for a code.
///
/// As a MailTransport (the send engine's view) it is driven only through the asynchronous
/// forms, so the engine never waits in a local event loop.
class SmtpSession : public MailTransport
{
    Q_OBJECT
public:
    explicit SmtpSession(QObject* parent = nullptr);
    ~SmtpSession() override;

    /// The transport factory of the program: a new SmtpSession for each send engine.
    static std::unique_ptr<MailTransport> makeTransport();

    // --- The operations of the mail component, in the order of first use ----------------

    /// The session transcript is appended to this file (created owner-only).
    void SetLogFile(const QString& path);
    void SetTimeout(long seconds);
    void SetServerPort(long port);
    void SetServerHost(const QString& host);
    /// 1: the next connect logs in with the user name and password below; 0: no login.
    void SetAuthMode(int mode);
    void SetAuthUser(const QString& user);
    void SetAuthPassword(const QString& password);
    /// Connects (greeting, EHLO, STARTTLS, login) and keeps the connection; returns 0 or a
    /// result code. Blocks with the event loop running.
    int OpenConnection(int reserved = 0);

    void SetSenderAddress(const QString& address);
    void SetReplyTo(const QString& address);
    void SetSenderName(const QString& name);
    void SetSubject(const QString& subject);
    /// The one recipient of the next message (a later call replaces it); kind is ignored.
    void AddToRecipient(const QString& displayName, const QString& address, int kind = 1);
    /// One attachment; a path naming no existing file is skipped.
    void AttachFile(const QString& path, int kind = 1);
    /// 0 plain text, 1 HTML.
    void SetBodyFormat(int format);
    void LoadTextBody(const QString& path);
    void SetLineLength(int length);
    void LoadHtmlBody(const QString& path, int reserved = 2);
    /// Sends the message prepared by the calls above; returns 0 or a result code (1 when no
    /// connection is open). Blocks with the event loop running; Progress is raised meanwhile.
    int SendMessage();
    /// Forgets recipient, attachments and body; sender, reply-to and subject stay.
    void ResetMessage(int reserved = 3);
    /// Abandons every operation under way or waiting (they end with code 20). Any thread.
    void CancelTransfer();
    /// Ends the session (QUIT) after the operations already asked for; does not block.
    void CloseConnection(int reserved = 0);

    // --- The same, in one call each ------------------------------------------------------

    /// Takes the settings and connects (blocking, as OpenConnection).
    int connectTo(const SmtpServerSettings& settings);
    /// Sends a message built by the caller (blocking, as SendMessage).
    int send(const MimeMessage& message);

    /// Asynchronous forms: return at once; the result comes with connectFinished or
    /// sendFinished.
    void beginConnect();
    void beginSend(const MimeMessage& message) override;

    // --- MailTransport ------------------------------------------------------------------

    void setLogFile(const QString& path) override { SetLogFile(path); }
    void beginConnect(const SmtpServerSettings& settings) override;
    void cancelTransfer() override { CancelTransfer(); }
    void closeConnection() override { CloseConnection(0); }

    /// The message the Set…/Load…/AttachFile calls prepare.
    const MimeMessage& message() const { return m_message; }
    const SmtpServerSettings& settings() const { return m_settings; }
    void setSettings(const SmtpServerSettings& settings) { m_settings = settings; }
    /// True after a connect that succeeded, until CloseConnection.
    bool isConnected() const override { return m_connected; }
    /// True while an operation is under way or waiting on the worker.
    bool isBusy() const { return !m_pending.isEmpty(); }

private:
    enum class Kind { Connect, Send, Close };
    quint64 post(Kind kind, std::shared_ptr<const MimeMessage> message);
    int wait(quint64 id);
    void onFinished(quint64 id, int kind, int code, const SmtpReport& report);
    void relay(const SmtpReport& report);

    SmtpServerSettings m_settings;
    QString m_logFile;
    MimeMessage m_message;
    QString m_senderName;
    QString m_senderAddress;
    MimeMessage::BodyFormat m_format = MimeMessage::BodyFormat::PlainText;
    bool m_connected = false;

    QThread m_thread;
    std::unique_ptr<SmtpWorker> m_worker;
    std::shared_ptr<std::atomic<quint64>> m_cancelUpTo;
    quint64 m_lastId = 0;
    quint64 m_lastCloseId = 0;
    QSet<quint64> m_pending;
    QSet<quint64> m_waiting;
    QHash<quint64, int> m_results;
    QHash<quint64, QEventLoop*> m_loops;
};

} // namespace corvane
