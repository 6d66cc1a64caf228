#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace corvane::test {

/// The IMAP server of the tests: Dovecot with a throwaway configuration written by
/// tests/scripts/imap_server.py, run as the current user (its login processes as "dovenull"
/// when that is root) on 127.0.0.1 and two free ports: STARTTLS offered on plainPort(), TLS
/// from the first byte on tlsPort(), both with a certificate of the test CA that the SMTP
/// server uses. One user with a plain password; a Maildir filled with the given messages,
/// unread. Started by the constructor (waits a bounded time for the port), stopped by its
/// process id in the destructor.
class ImapTestServer
{
public:
    struct Options
    {
        QString user = QStringLiteral("returns");
        QString password = QStringLiteral("imap-secret");
        QStringList messages;                      // files delivered, in order
        QString mailbox = QStringLiteral("INBOX"); // where they go
        QStringList otherMailboxes;                // made empty
        // The user may also log in with an OAuth 2.0 token (XOAUTH2, OAUTHBEARER) that this
        // RFC 7662 introspection address says is active (user:password@ in it for its login).
        QString oauthIntrospection;
        // Not 0: Dovecot's submission service too (STARTTLS), relaying to 127.0.0.1:relayPort.
        int relayPort = 0;
    };

    /// One message as it lies in the Maildir now.
    struct Stored
    {
        QByteArray data;
        bool seen = false;
        bool deleted = false;
        QStringList keywords; // the IMAP keywords set on it
    };

    explicit ImapTestServer(const Options& options);
    ~ImapTestServer();
    ImapTestServer(const ImapTestServer&) = delete;
    ImapTestServer& operator=(const ImapTestServer&) = delete;

    /// True when the server answers on its port; otherwise error() says why.
    bool isRunning() const { return m_plainPort != 0; }
    QString error() const { return m_error; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int plainPort() const { return m_plainPort; }
    int tlsPort() const { return m_tlsPort; }
    /// The submission service's port (Options::relayPort), else 0.
    int submissionPort() const { return m_submissionPort; }
    QString folder() const { return m_folder; }

    /// The test CA's certificate (PEM).
    QString caCertificate() const;
    /// Points $CURL_CA_BUNDLE at the test CA, so that libcurl trusts the server.
    void trustCertificate() const;

    /// What Dovecot logged so far (for the messages of failing tests).
    QString log() const;

    /// The Maildir folder of a mailbox (its files are in new/ until a client opens it, then
    /// in cur/).
    QString maildir(const QString& mailbox = QStringLiteral("INBOX")) const;
    /// The messages of a mailbox, in the order of their files' names.
    QList<Stored> stored(const QString& mailbox = QStringLiteral("INBOX")) const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_folder;
    QString m_user;
    QString m_error;
    int m_plainPort = 0;
    int m_tlsPort = 0;
    int m_submissionPort = 0;
};

} // namespace corvane::test
