/*
 * Speaks IMAP over a connection that libcurl has opened, protected and logged in. The constructor
 * does that opening; afterwards command sends one tagged line and collects the answer through
 * readLine and readBytes, which take their bytes from m_buffer and call fill when it runs short.
 * The public operations build a command text and read its Reply. A folder has to be selected
 * before the operations that work on UIDs. m_broken records that reading failed, and the
 * destructor then leaves out the LOGOUT.
 */
#include "transport/ImapConnection.h"

#include "core/Error.h"
#include "transport/SmtpSecurity.h"

#include <curl/curl.h>

#include <QRegularExpression>

#include <mutex>
#include <poll.h>

namespace corvane {
namespace {

// Numbers of the returns mailbox's failures, in the range of the mail session's results.
constexpr int UnknownHost = 17;
// These numbers go into the thrown Error, so callers can tell the failures apart without reading
// the text; changing one changes what they see.
constexpr int NoConnection = 9;
constexpr int Untrusted = 35;
constexpr int NoTls = 64;
constexpr int TimedOut = 21;
constexpr int ServerRefused = 40;

// What a server may send: a message (a literal) of 64 MB, a line of 1 MB. A server that sends
// more is broken or hostile; the session ends before the memory runs out.
constexpr qint64 MaxLiteralBytes = ImapConnection::MaxMessageBytes;
constexpr qsizetype MaxLineBytes = 1024 * 1024;
// Bytes already read are dropped from the front of the buffer once they are this many (and
// more than what is left), so that reading stays linear however the answer is cut.
constexpr qsizetype CompactAfter = 256 * 1024;

// libcurl's global setup should run once per process, and call_once also makes a second thread
// wait until the first has finished it.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Serves the opening as well as later sends and receives, so the default case has to fit both. It
// takes libcurl's detailed text when there is one and the general text for the code when the
// buffer is empty.
[[noreturn]] void failConnect(CURLcode code, const QString& host, const char* detail)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        throw Error(UnknownHost,
                    QStringLiteral("The returns mailbox server '%1' is not known.").arg(host));
    case CURLE_COULDNT_CONNECT:
        throw Error(
            NoConnection,
            QStringLiteral("The returns mailbox server '%1' refused the connection.").arg(host));
    case CURLE_LOGIN_DENIED:
        throw Error(ImapConnection::LoginRefused,
                    QStringLiteral("The returns mailbox server refused the login: check the user "
                                   "name and the password."));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        throw Error(Untrusted,
                    QStringLiteral("The certificate of the returns mailbox server '%1' is not "
                                   "trusted: %2")
                        .arg(host, QString::fromUtf8(detail)));
    case CURLE_USE_SSL_FAILED:
        // libcurl gives this code when CURLUSESSL_ALL was asked for and the connection could not
        // be switched to TLS, so it ends before the login.
        throw Error(NoTls, QStringLiteral("The returns mailbox server '%1' does not offer "
                                          "STARTTLS: the login is not sent over an unencrypted "
                                          "connection.")
                               .arg(host));
    case CURLE_OPERATION_TIMEDOUT:
        throw Error(
            TimedOut,
            QStringLiteral("The returns mailbox server '%1' did not answer in time.").arg(host));
    default:
        throw Error(ServerRefused,
                    QStringLiteral("The returns mailbox could not be opened: %1")
                        .arg(QString::fromUtf8(detail[0] ? detail : curl_easy_strerror(code))));
    }
}

// Writes the UIDs as an IMAP set: 4, 7 and 9 become "4,7,9". An empty list would give an empty
// set, which is not valid in a command, so each caller returns before that.
QByteArray uidSet(const QList<qint64>& uids)
{
    QByteArray set;
    for (const qint64 uid : uids) {
        if (!set.isEmpty())
            set += ',';
        set += QByteArray::number(uid);
    }
    return set;
}

} // namespace

// Owns the libcurl handle together with the error buffer that libcurl writes to, so the buffer
// lives as long as the handle. When the constructor throws, ~ImapConnection does not run, but this
// destructor does and still frees the handle.
struct ImapConnection::Curl
{
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Curl()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

QByteArray imapQuoted(const QString& name)
{
    QByteArray text = name.toUtf8();
    // Backslashes are doubled first; the other way round, the backslash put before a quote would
    // be doubled too. The name a"b becomes "a\"b" and a\b becomes "a\\b".
    text.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + text + '"';
}

ImapConnection::ImapConnection(const ImapSettings& s)
    : m_curl(std::make_unique<Curl>())
    , m_timeoutSeconds(std::max(1, s.timeoutSeconds))
    , m_host(s.host.trimmed())
{
    initCurlOnce();
    if (m_host.isEmpty())
        throw Error(UnknownHost, QStringLiteral("No returns mailbox server is set."));
    m_curl->handle = curl_easy_init();
    CURL* curl = m_curl->handle;
    // The same protection as sending: a login is always sent, so only a loopback host may
    // get it without TLS.
    const auto tls = SmtpSecurity::tlsFor(m_host, s.port, true, s.implicitTlsPort);
    QString url = SmtpSecurity::urlFor(m_host, s.port, s.implicitTlsPort);
    // Everything before the first colon is the scheme; only that part is exchanged, so host and
    // port stay as urlFor wrote them.
    url.replace(0, url.indexOf(QLatin1Char(':')),
                tls == SmtpSecurity::Tls::Implicit ? QStringLiteral("imaps")
                                                   : QStringLiteral("imap"));
    curl_easy_setopt(curl, CURLOPT_URL, (url + QLatin1Char('/')).toUtf8().constData());
    // With CURLUSESSL_ALL libcurl gives up when the server has no STARTTLS; with CURLUSESSL_TRY it
    // goes on unencrypted. For imaps the choice does not matter, as TLS is there from the first
    // byte.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     tls == SmtpSecurity::Tls::Required ? long(CURLUSESSL_ALL)
                                                        : long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // When set, this bundle takes the place of libcurl's default certificate file; the checks of
    // certificate and host name stay on.
    const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (!bundle.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.constData());
    // libcurl copies the strings it is given, so these temporary byte arrays may end with the
    // statement. The error buffer and the connect-to list are not copied and must outlive their
    // use.
    curl_easy_setopt(curl, CURLOPT_USERNAME, s.user.toUtf8().constData());
    if (s.bearerToken.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.toUtf8().constData());
    } else {
        // libcurl logs in with OAUTHBEARER or XOAUTH2, whichever the server offers.
        curl_easy_setopt(curl, CURLOPT_XOAUTH2_BEARER, s.bearerToken.toUtf8().constData());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_timeoutSeconds));
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_curl->error);
    curl_slist* connectTo = nullptr;
    if (!s.connectTo.isEmpty()) {
        connectTo = curl_slist_append(nullptr, s.connectTo.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    }
    // Connect, protect and log in, then leave the connection to the commands below.
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // The handle still points to the list, so it is taken off the handle before the list is freed.
    // Both happen before the result is checked, so a failed opening frees the list too.
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, nullptr);
    curl_slist_free_all(connectTo);
    if (result != CURLE_OK)
        failConnect(result, m_host, m_curl->error);
}

ImapConnection::~ImapConnection()
{
    if (!m_curl->handle || m_broken)
        return; // nothing to say goodbye on: do not wait for a server that stopped answering
    // An exception that left a destructor would end the program, so a failure of the goodbye stops
    // here.
    try {
        command("LOGOUT");
    } catch (const Error&) {
        // The connection is closed either way.
    }
}

// Waits for more bytes and appends them to m_buffer. The flag is set first and cleared only when
// bytes have arrived, so each throw below leaves the connection marked as broken.
void ImapConnection::fill()
{
    m_broken = true; // until the server answers
    char chunk[16384];
    for (;;) {
        size_t received = 0;
        const CURLcode result = curl_easy_recv(m_curl->handle, chunk, sizeof chunk, &received);
        if (result == CURLE_OK) {
            if (received == 0)
                throw Error(NoConnection, QStringLiteral("The returns mailbox server closed the "
                                                         "connection."));
            m_buffer.append(chunk, qsizetype(received));
            m_broken = false;
            return;
        }
        // CURLE_AGAIN only means that nothing has arrived yet: the socket does not block, so the
        // wait is done with poll.
        if (result != CURLE_AGAIN)
            failConnect(result, m_host, m_curl->error);
        curl_socket_t socket = CURL_SOCKET_BAD;
        curl_easy_getinfo(m_curl->handle, CURLINFO_ACTIVESOCKET, &socket);
        pollfd wait{int(socket), POLLIN, 0};
        // The time-out applies to each wait and not to the whole answer: a long message may take
        // longer as long as bytes keep coming. A poll result other than 0 leads back to the
        // receive, which reports what happened.
        if (::poll(&wait, 1, m_timeoutSeconds * 1000) == 0)
            failConnect(CURLE_OPERATION_TIMEDOUT, m_host, "");
    }
}

[[noreturn]] void ImapConnection::failTooLarge(const QString& what)
{
    // fill cleared the flag when the last bytes came in, so it has to be set again here.
    m_broken = true; // mid-answer: no goodbye on this connection
    throw Error(ServerRefused, QStringLiteral("The returns mailbox server %1; the session was "
                                              "ended.")
                                   .arg(what));
}

// Drops the bytes already read. Both callers leave m_scanFrom at or after m_readFrom, so the
// subtraction cannot go below zero; it has to happen before m_readFrom is reset. Example: with
// 1000 KB in the buffer and 600 KB read, both limits are passed and the 400 KB left move to the
// front; with 300 KB read nothing moves.
void ImapConnection::compact()
{
    if (m_readFrom >= m_buffer.size()) {
        m_buffer.clear();
        m_scanFrom = m_readFrom = 0;
    } else if (m_readFrom > CompactAfter && m_readFrom > m_buffer.size() / 2) {
        m_buffer.remove(0, m_readFrom);
        m_scanFrom -= m_readFrom;
        m_readFrom = 0;
    }
}

// Returns the next line without its CR LF and reads more until one is complete.
QByteArray ImapConnection::readLine()
{
    for (;;) {
        // Only the bytes not searched yet are searched (one back, for a CR at the end).
        const qsizetype end = m_buffer.indexOf("\r\n", std::max(m_readFrom, m_scanFrom));
        if (end >= 0) {
            const QByteArray line = m_buffer.mid(m_readFrom, end - m_readFrom);
            m_readFrom = m_scanFrom = end + 2;
            compact();
            return line;
        }
        // The last byte is searched again because it may be the CR of a pair cut in two: with "*
        // OK\r" in the buffer the next search starts at 4, and once "\n" has arrived the line end
        // is found there.
        m_scanFrom = std::max(m_readFrom, m_buffer.size() - 1);
        if (m_buffer.size() - m_readFrom > MaxLineBytes)
            failTooLarge(QStringLiteral("sent a line longer than 1 MB"));
        fill();
    }
}

QByteArray ImapConnection::readBytes(qint64 count)
{
    // Checked before reading, so an announced size over the limit costs no memory.
    if (count > MaxLiteralBytes)
        failTooLarge(QStringLiteral("announced a message of %1 bytes, more than the 64 MB the "
                                    "program reads")
                         .arg(count));
    while (m_buffer.size() - m_readFrom < count)
        fill();
    const QByteArray bytes = m_buffer.mid(m_readFrom, qsizetype(count));
    m_readFrom += qsizetype(count);
    // The search for the next line end must not start inside the literal, whose content may hold
    // line breaks of its own.
    m_scanFrom = std::max(m_scanFrom, m_readFrom);
    compact();
    return bytes;
}

// Sends one command and reads until the line with its tag. A NO or BAD is not thrown but returned
// with ok false, so each caller decides what a refusal means.
ImapConnection::Reply ImapConnection::command(const QByteArray& text)
{
    const QByteArray tag = "R" + QByteArray::number(m_nextTag++);
    const QByteArray line = tag + ' ' + text + "\r\n";
    qsizetype sentAll = 0;
    // A send may take only part of the line; the loop goes on from the first byte not yet sent.
    while (sentAll < line.size()) {
        size_t sent = 0;
        const CURLcode result = curl_easy_send(m_curl->handle, line.constData() + sentAll,
                                               size_t(line.size() - sentAll), &sent);
        if (result != CURLE_OK && result != CURLE_AGAIN)
            failConnect(result, m_host, m_curl->error);
        sentAll += qsizetype(sent);
    }
    static const QRegularExpression literal(QStringLiteral("\\{(\\d+)\\}$"));
    Reply reply;
    for (;;) {
        QByteArray response = readLine();
        // The space belongs to the comparison: without it the tag R1 would also match a line of
        // R12. "R1 OK done" gives the status "OK done".
        if (response.startsWith(tag + ' ')) {
            reply.status = response.mid(tag.size() + 1);
            reply.ok = reply.status.startsWith("OK");
            return reply;
        }
        QList<QByteArray> literals;
        // A line ending in {n} is followed by n bytes, then the rest of the response.
        for (;;) {
            const QRegularExpressionMatch match = literal.match(QString::fromLatin1(response));
            if (!match.hasMatch())
                break;
            bool ok = false;
            const qint64 size = match.captured(1).toLongLong(&ok);
            // A size too large for qint64 is passed on as one byte over the limit, so readBytes
            // ends the session as for any other oversized message.
            literals.append(readBytes(ok ? size : MaxLiteralBytes + 1));
            // For "* 1 FETCH (UID 7 BODY[] {5}" five bytes are read and then ")", which gives "...
            // {5}<literal>)". The marker also moves {5} away from the end: with an empty rest of
            // line the pattern would otherwise match again and read a second literal. The content
            // itself stays out of the response, so nothing in a message can pass for a UID.
            response += "<literal>" + readLine();
        }
        // Both lists grow together, also for a line without a literal, so that literals[i] belongs
        // to untagged[i], as fetchEach relies on.
        reply.untagged.append(response);
        reply.literals.append(literals);
    }
}

QString ImapConnection::select(const QString& folder)
{
    const Reply reply = command("SELECT " + imapQuoted(folder));
    if (!reply.ok)
        throw Error(
            ServerRefused,
            QStringLiteral("The folder '%1' of the returns mailbox does not exist.").arg(folder));
    // The number comes in an untagged line such as "* OK [UIDVALIDITY 42]", which gives "42". UIDs
    // from an earlier session hold only while this value is the same; a server that names none
    // yields an empty string.
    static const QRegularExpression validity(QStringLiteral("\\[UIDVALIDITY (\\d+)\\]"));
    for (const QByteArray& line : reply.untagged) {
        const QRegularExpressionMatch match = validity.match(QString::fromLatin1(line));
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

QList<qint64> ImapConnection::unseen()
{
    const Reply reply =
        command(QByteArray("UID SEARCH UNSEEN NOT KEYWORD ") + QByteArray(SetAsideKeyword));
    if (!reply.ok)
        throw Error(ServerRefused, QStringLiteral("The returns mailbox refused to search: %1")
                                       .arg(QString::fromUtf8(reply.status)));
    QList<qint64> uids;
    for (const QByteArray& line : reply.untagged) {
        if (!line.startsWith("* SEARCH"))
            continue;
        // The 8 is the length of "* SEARCH". From "* SEARCH 12 7" the words are an empty one, 12
        // and 7; the empty one is no number and is passed over. Several SEARCH lines are joined,
        // and sorting then gives 7, 12.
        for (const QByteArray& word : line.mid(8).split(' ')) {
            bool ok = false;
            const qint64 uid = word.toLongLong(&ok);
            if (ok)
                uids.append(uid);
        }
    }
    std::sort(uids.begin(), uids.end());
    return uids;
}

// One FETCH of the item for the messages. When the server refuses it (NO), each message it gave
// nothing for is asked for alone, and one it refuses alone is answered with the server's reason:
// one message the server cannot read never keeps it from giving the others. A command the
// server does not understand (BAD) is an error.
QList<ImapConnection::Message> ImapConnection::fetchEach(const QList<qint64>& uids,
                                                         const QByteArray& item)
{
    QList<Message> messages;
    if (uids.isEmpty())
        return messages;
    const Reply reply = command("UID FETCH " + uidSet(uids) + " (UID " + item + ")");
    if (!reply.ok && !reply.status.startsWith("NO"))
        throw Error(ServerRefused, QStringLiteral("The returns mailbox refused to fetch: %1")
                                       .arg(QString::fromUtf8(reply.status)));
    static const QRegularExpression uid(QStringLiteral("\\bUID (\\d+)"));
    static const QRegularExpression size(QStringLiteral("\\bRFC822\\.SIZE (\\d+)"));
    QList<qint64> given;
    for (qsizetype i = 0; i < reply.untagged.size(); ++i) {
        const QString line = QString::fromLatin1(reply.untagged[i]);
        const QRegularExpressionMatch number = uid.match(line);
        if (!line.contains(QLatin1String(" FETCH ")) || !number.hasMatch())
            continue;
        Message message;
        message.uid = number.captured(1).toLongLong();
        if (!uids.contains(message.uid) || given.contains(message.uid))
            continue; // a change of flags the server tells unasked, or said twice
        if (item == "RFC822.SIZE") {
            const QRegularExpressionMatch bytes = size.match(line);
            if (!bytes.hasMatch())
                continue;
            message.size = bytes.captured(1).toLongLong();
        } else {
            // A message without content is still listed, with a problem, and counts as given
            // below, so it is not asked for again after a NO.
            if (reply.literals[i].isEmpty()) {
                message.problem = QStringLiteral("the server sent no content for it");
            } else {
                message.bytes = reply.literals[i].first();
                message.size = message.bytes.size();
            }
        }
        given << message.uid;
        messages << message;
    }
    // After an OK, a UID without an answer is a message that is gone, so it is simply left out.
    if (reply.ok)
        return messages;
    // Ends the recursion: a single message is not asked for again, and its refusal becomes its
    // problem.
    if (uids.size() == 1) {
        if (given.isEmpty())
            messages << Message{uids.first(), -1, QByteArray(), QString::fromUtf8(reply.status)};
        return messages;
    }
    // Example: of 3, 5 and 9 the server gives 3 and answers NO; then 5 and 9 are each fetched
    // alone and follow 3 in the list. Each of these calls has one UID, so it goes no deeper.
    for (const qint64 alone : uids) {
        if (!given.contains(alone))
            messages += fetchEach({alone}, item);
    }
    return messages;
}

QList<ImapConnection::Message> ImapConnection::sizes(const QList<qint64>& uids)
{
    return fetchEach(uids, "RFC822.SIZE");
}

QList<ImapConnection::Message> ImapConnection::fetch(const QList<qint64>& uids)
{
    // PEEK leaves the \Seen flag alone. A plain BODY[] would set it, and unseen would not give the
    // message again if the run stopped before handling it.
    return fetchEach(uids, "BODY.PEEK[]");
}

// Only a refusal gives false; a lost connection still throws from command. SILENT asks the server
// not to send the changed flags back.
bool ImapConnection::setAside(const QList<qint64>& uids)
{
    if (uids.isEmpty())
        return true;
    return command("UID STORE " + uidSet(uids) + " +FLAGS.SILENT (" + QByteArray(SetAsideKeyword) +
                   ")")
        .ok;
}

void ImapConnection::markRead(const QList<qint64>& uids)
{
    if (uids.isEmpty())
        return;
    if (!command("UID STORE " + uidSet(uids) + " +FLAGS.SILENT (\\Seen)").ok)
        throw Error(ServerRefused, QStringLiteral("The returns mailbox refused to mark messages "
                                                  "read."));
}

void ImapConnection::move(const QList<qint64>& uids, const QString& folder)
{
    if (uids.isEmpty())
        return;
    // UID MOVE is an extension of IMAP; a server that does not know it refuses the command, and
    // that ends in this error.
    if (!command("UID MOVE " + uidSet(uids) + ' ' + imapQuoted(folder)).ok)
        throw Error(
            ServerRefused,
            QStringLiteral("The returns mailbox refused to move messages to '%1'.").arg(folder));
}

void ImapConnection::remove(const QList<qint64>& uids)
{
    if (uids.isEmpty())
        return;
    // The flag has to be set first, since an expunge removes only messages marked \Deleted. UID
    // EXPUNGE limits it to these UIDs, where a plain EXPUNGE would also remove messages marked by
    // someone else. When the first command is refused, the second is not sent.
    if (!command("UID STORE " + uidSet(uids) + " +FLAGS.SILENT (\\Deleted)").ok ||
        !command("UID EXPUNGE " + uidSet(uids)).ok)
        throw Error(ServerRefused, QStringLiteral("The returns mailbox refused to delete "
                                                  "messages."));
}

bool ImapConnection::folderExists(const QString& folder)
{
    const Reply reply = command("LIST \"\" " + imapQuoted(folder));
    // A server answers OK to LIST even when no folder matches, so it is the untagged line that
    // shows the folder exists.
    return reply.ok && !reply.untagged.isEmpty();
}

} // namespace corvane
