#pragma once

#include "compose/MimeMessage.h"
#include "transport/MailTransport.h"
#include "transport/SmtpServerSettings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QThread>

#include <memory>

class QEventLoop;

namespace corvane {

class SmtpJobGate;
class SmtpWorker;
struct SmtpReport;

/// The mail session: SMTP/ESMTP over libcurl. One connection is kept open from a connect to
/// closeConnection and reused for every message sent in between.
///
/// Security: as the settings' security says (SmtpSecurity::tlsFor); without a choice,
/// implicit TLS on port 465 and STARTTLS whenever the server offers it; certificates
/// always verified (system store, or the bundle named by $CURL_CA_BUNDLE); a login is sent
/// over an unencrypted connection only to a loopback host, otherwise the connect fails with
/// code 25 and a log line saying why. Neither the log file nor a ConnectLog line ever holds
/// the login: the argument of AUTH and every answer to a 334 challenge read "****".
///
/// Threads: libcurl runs on a worker thread owned by the session. ConnectLog, Progress and the
/// results arrive as queued signals on the session's thread. The blocking forms (connectTo,
/// send), for a single message outside a broadcast, run a local event loop until their result
/// is in, so windows keep repainting meanwhile. Operations run on the worker in the order they
/// were called.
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

    /// Takes the settings and connects (greeting, EHLO, STARTTLS, login), keeping the
    /// connection; returns 0 or a result code. Blocks with the event loop running.
    int connectTo(const SmtpServerSettings& settings);
    /// Sends a message over the open connection; returns 0 or a result code (1 when no
    /// connection is open). Blocks with the event loop running; Progress is raised meanwhile.
    int send(const MimeMessage& message);

    // --- MailTransport ------------------------------------------------------------------

    /// The session transcript is appended to this file (created owner-only).
    void setLogFile(const QString& path) override { m_logFile = path; }
    void beginConnect(const SmtpServerSettings& settings) override;
    void beginSend(const MimeMessage& message) override;
    void beginHeldSend(const MimeMessage& message) override;
    void releaseHeld() override;
    /// Abandons every operation under way or waiting (they end with code 20). Any thread.
    void cancelTransfer() override;
    /// Ends the session (QUIT) after the operations already asked for; does not block.
    void closeConnection() override;
    /// True after a connect that succeeded, until closeConnection.
    bool isConnected() const override { return m_connected; }

    const SmtpServerSettings& settings() const { return m_settings; }
    void setSettings(const SmtpServerSettings& settings) { m_settings = settings; }
    /// True while an operation is under way or waiting on the worker.
    bool isBusy() const { return !m_pending.isEmpty(); }

private:
    enum class Kind { Connect, Send, Close };
    quint64 post(Kind kind, std::shared_ptr<const MimeMessage> message, bool holdEnd = false);
    int wait(quint64 id);
    void onFinished(quint64 id, int kind, int code, const SmtpReport& report);
    void relay(const SmtpReport& report);

    SmtpServerSettings m_settings;
    QString m_logFile;
    bool m_connected = false;

    QThread m_thread;
    std::unique_ptr<SmtpWorker> m_worker;
    std::shared_ptr<SmtpJobGate> m_gate;
    quint64 m_lastId = 0;
    quint64 m_lastCloseId = 0;
    QSet<quint64> m_pending;
    QSet<quint64> m_waiting;
    QHash<quint64, int> m_results;
    QHash<quint64, QEventLoop*> m_loops;
};

} // namespace corvane
