#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace corvane::test {

/// The SMTP server of the tests: tests/scripts/smtp_server.py (aiosmtpd) run by
/// /usr/bin/python3 on 127.0.0.1 and a free port. Started by the constructor (waits a bounded
/// time for the port), stopped by its process id in the destructor. Every message it accepts
/// is kept in folder() and read back with messages().
class SmtpTestServer
{
public:
    enum class Security { Plain, StartTls, ImplicitTls };

    struct Options
    {
        Security security = Security::Plain;
        QString user; // offer and require AUTH when not empty
        QString password;
        QString mechanisms = QStringLiteral("LOGIN,PLAIN");
        QString authRefusal;          // every login answered with this reply (with user set)
        QStringList refuseRecipients; // answered with 550
        QString refusal;              // the words after 550 (default "5.1.1 Mailbox unavailable")
        QStringList refuseSenders;    // answered with 550
        QStringList refuseData;       // a message to each: its end of data answered with 554
        QStringList tempFailOnce;     // the first RCPT for each is answered with 451
        QStringList dropInData;       // the first message to each: connection dropped in DATA
        QStringList answerDataOnce;   // "ADDRESS=REPLY": the first message to ADDRESS is
                                      // answered with REPLY at its end (and not kept)
        QStringList holdRcptOnce;     // the first RCPT for each waits for releaseHeld()
        QStringList holdDataOnce;     // the first message to each: kept, answered at releaseHeld()
        int holdAfter = -1;           // messages after this many are kept but never answered
        QString delayAt;              // "greeting", "ehlo", "mail", "rcpt" or "data"
        double delaySeconds = 0;
        QString folder;        // default: a new folder in TestHome::scratchFolder()
        QString listenAddress; // default 127.0.0.1
        int sizeLimit = 0;     // the SIZE offered (0: aiosmtpd's own)
        int port = 0;          // 0: a free port; else this one (a server restarted where it was)
    };

    /// One message as the server received it.
    struct Received
    {
        QString mailFrom;
        QStringList rcptTos;
        int connection = 0; // numbers the client connections from 1
        bool tls = false;   // the message came over TLS (STARTTLS or implicit)
        QString login;      // the user that logged in, or empty
        QByteArray data;    // the message bytes, CR LF line ends
    };

    /// A plain server without login.
    SmtpTestServer();
    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    /// True when the server printed its port; otherwise error() says why.
    bool isRunning() const { return m_port != 0; }
    QString error() const { return m_error; }
    /// The address the server listens on (127.0.0.1 unless another was asked for).
    QString host() const { return m_host; }
    int port() const { return m_port; }

    /// Folder of the received messages (NNNN.eml and NNNN.json).
    QString folder() const { return m_folder; }
    /// The test CA's certificate (PEM) for the TLS modes.
    QString caCertificate() const;
    /// Points $CURL_CA_BUNDLE at the test CA, so that the mail session trusts the server.
    void trustCertificate() const;

    /// The messages received so far, in order.
    QList<Received> messages() const;
    /// How many copies each recipient received so far.
    QMap<QString, int> copiesPerAddress() const;

    /// The recipients (holdRcptOnce, holdDataOnce; lower case) whose RCPT or message the
    /// server holds unanswered now.
    QStringList heldRecipients() const;
    /// Answers every recipient held now; a hold that begins later waits for the next release.
    void releaseHeld() const;

    /// A port on 127.0.0.1 where nothing listens (for connection-refused tests).
    static int closedPort();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_folder;
    QString m_error;
    QString m_host;
    int m_port = 0;
};

} // namespace corvane::test
