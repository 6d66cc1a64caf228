#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace corvane {

/// Where and how to reach a returns mailbox.
struct ImapSettings
{
    QString host;
    int port = 993;
    QString user;
    QString password;
    QString bearerToken; // an OAuth 2.0 access token: the login is XOAUTH2 or OAUTHBEARER
    int timeoutSeconds = 60;
    /// The port that speaks TLS from the first byte (993; tests name their server's).
    int implicitTlsPort = 993;
    /// For tests: "HOST:PORT:ADDRESS:PORT" connects there instead, without resolving HOST.
    QString connectTo;
};

/// One logged-in IMAP connection over libcurl: libcurl connects, protects the connection (TLS
/// from the first byte on port 993, otherwise STARTTLS whenever offered and required unless
/// the host is loopback, certificates verified against the system's store or the bundle named
/// by CURL_CA_BUNDLE) and logs in; the commands of a returns run are then spoken over that
/// connection. Every failure throws corvane::Error with one clear message (unknown host,
/// refused connection, untrusted certificate, refused login, missing folder, ...), except a
/// message the server cannot read, which is answered with the server's reason so that the
/// messages beside it can still be read. A server that sends a literal over MaxMessageBytes
/// (after sizes() said less) or a line over 1 MB ends the session with such an error before
/// the memory runs out; reading takes time in proportion to what was sent.
class ImapConnection
{
public:
    static constexpr int ImplicitTlsPort = 993;
    /// The largest message the program reads: 64 MB.
    static constexpr qint64 MaxMessageBytes = 64LL * 1024 * 1024;
    /// The keyword of the messages set aside (setAside); unseen() does not give them again.
    static constexpr const char* SetAsideKeyword = "CorvaneSetAside";

    /// One message as the server gave it: its size (sizes) or its bytes (fetch), or why the
    /// server could not give them (its answer; the other fields are then empty).
    struct Message
    {
        qint64 uid = 0;
        qint64 size = -1;
        QByteArray bytes;
        QString problem;
    };
    /// The number of the Error thrown when the server refused the login.
    static constexpr int LoginRefused = 24;

    /// Connects and logs in.
    explicit ImapConnection(const ImapSettings& settings);
    ~ImapConnection();
    ImapConnection(const ImapConnection&) = delete;
    ImapConnection& operator=(const ImapConnection&) = delete;

    /// Opens a folder for reading and changing; answers its UIDVALIDITY.
    QString select(const QString& folder);
    /// The UIDs of the messages not yet read and not set aside, in ascending order.
    QList<qint64> unseen();
    /// The sizes of the messages of those UIDs (RFC822.SIZE), in the server's order; a message
    /// the server cannot read comes with its problem. A message that is gone is not listed.
    QList<Message> sizes(const QList<qint64>& uids);
    /// The messages of those UIDs, without marking them read, in the server's order; a message
    /// the server cannot read comes with its problem. A message that is gone is not listed.
    QList<Message> fetch(const QList<qint64>& uids);
    /// Flags the messages with SetAsideKeyword, leaving them unread; false when the server
    /// refuses (it keeps no keywords, for one).
    bool setAside(const QList<qint64>& uids);
    /// Marks the messages read.
    void markRead(const QList<qint64>& uids);
    /// Moves the messages to another folder (which must exist).
    void move(const QList<qint64>& uids, const QString& folder);
    /// Deletes the messages for good.
    void remove(const QList<qint64>& uids);
    /// True when the folder exists.
    bool folderExists(const QString& folder);
    /// True when the connection failed mid-conversation (closed, timed out, or a server that
    /// sent more than it may): nothing more can be said on it.
    bool isBroken() const { return m_broken; }

private:
    struct Reply
    {
        bool ok = false;
        QByteArray status; // the tagged line after the tag
        QList<QByteArray> untagged;
        QList<QList<QByteArray>> literals; // per untagged line
    };
    Reply command(const QByteArray& text);
    QList<Message> fetchEach(const QList<qint64>& uids, const QByteArray& item);
    QByteArray readLine();
    QByteArray readBytes(qint64 count);
    void fill();
    void compact();
    [[noreturn]] void failTooLarge(const QString& what);

    struct Curl;
    std::unique_ptr<Curl> m_curl;
    QByteArray m_buffer;
    qsizetype m_readFrom = 0; // bytes of m_buffer before this are read
    qsizetype m_scanFrom = 0; // no line end before this (from m_readFrom on)
    int m_timeoutSeconds = 60;
    int m_nextTag = 1;
    bool m_broken = false; // the connection failed mid-conversation
    QString m_host;
};

/// Quotes a mailbox name for a command (ASCII names).
QByteArray imapQuoted(const QString& name);

} // namespace corvane
