// Result codes of the mail session: their log texts, the choice of code for a libcurl
// outcome, the 31-line delivery log and the rule for sending a login.
#include "transport/SmtpResult.h"
#include "transport/SmtpLogLines.h"
#include "transport/SmtpSecurity.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace corvane;
using Command = SmtpResult::CurlOutcome::Command;

namespace {

QString shown(const std::optional<QString>& line)
{
    SmtpLogLines log;
    return line ? log.AddLogLine(*line) : QStringLiteral("<none>");
}

} // namespace

TEST(SmtpResultTest, ConnectLogLinesAsShown)
{
    // The rows at the end have no line: 0 is success, and 8 is a refused recipient, which has a
    // text only in the table for sending.
    const std::pair<int, const char*> cases[] = {
        {3, "3 The process has run out of memory, please clear any applications that may be "
            "running and try again."},
        {5, "5 Error initiating the conversation with the mail server. Please ensure that you "
            "had entered the correct domain."},
        {9, "9 Error connecting to the SMTP mail server."},
        {15, "15 No mail server was specified, please make sure you have a valid delivery "
             "account."},
        {16, "16 There was a problem with the connection and a socket error occurred"},
        {17, "17 Could not resolve host."},
        {18, "18 Connection succeeded, however SMTP server is sending a bad response."},
        {20, "20 Operation cancelled by user."},
        {21, "21 The operation timed-out while the host was being resolved."},
        {22, "22 The operation timed-out while connecting."},
        {24, "24 ESMTP Authentication failed."},
        {25, "25 The selected ESMTP Authentication mode is not supported by the server."},
        {26, "26 ESMTP Authentication protocol error."},
        {27, "27 Socket Timeout Error."},
        {0, "<none>"},
        {1, "<none>"},
        {8, "<none>"},
        {99, "<none>"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(shown(SmtpResult::connectLogLine(code)), QString::fromUtf8(text)) << code;
}

TEST(SmtpResultTest, SendLogLinesAsShown)
{
    // Begins with a space because the number is put directly in front. Codes 10 and 11 share this
    // text and differ only in that number.
    const QString readError = QStringLiteral(
        " Error opening/reading a file. If you have specified file attachments, ensure that "
        "they exist and that you have access to them.");
    // The two tables are separate. Codes 9 and 20 have a line when connecting but none here, so a
    // caller cannot read a missing line as success.
    const std::pair<int, QString> cases[] = {
        {3, QStringLiteral("3 The process has run out of memory, please clear any applications "
                           "that may be running and try again.")},
        {4, QStringLiteral("4 An error has occurred due to a problem with the message body or "
                           "attachments.")},
        {7, QStringLiteral("7 The from address was not formatted correctly or was rejected by "
                           "the SMTP mail server")},
        {8, QStringLiteral("8 An error was reported in response to a recipient address.")},
        {10, QStringLiteral("10") + readError},
        {11, QStringLiteral("11") + readError},
        {16, QStringLiteral("16 There was a problem with the connection and a socket error "
                            "occurred")},
        {19, QStringLiteral("19 Could not create thread.")},
        {27, QStringLiteral("27 Socket Timeout Error.")},
        {6, QStringLiteral("<none>")}, // unknown code: no line, the send still failed
        {9, QStringLiteral("<none>")},
        {20, QStringLiteral("<none>")},
        {0, QStringLiteral("<none>")},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(shown(SmtpResult::sendLogLine(code)), text) << code;
}

TEST(SmtpResultTest, CodeForCurlOutcome)
{
    struct Case
    {
        const char* what;
        SmtpResult::CurlOutcome outcome;
        int code;
    };
    // Starts from a connection that was resolved and established, then applies the edits from left
    // to right. A row therefore names only what differs from that state, and with no edits the
    // fold does nothing.
    auto make = [](int curl, bool sending, auto&&... edit) {
        SmtpResult::CurlOutcome o;
        o.curlCode = curl;
        o.sending = sending;
        o.resolved = o.tcpConnected = true;
        (edit(o), ...);
        return o;
    };
    auto command = [](Command c, int reply) {
        // The values are captured by copy because the returned function runs later, inside make,
        // when the parameters of this call no longer exist.
        return [=](SmtpResult::CurlOutcome& o) {
            o.lastCommand = c;
            o.lastReplyCode = reply;
        };
    };
    auto login = [](bool sent) {
        return [=](SmtpResult::CurlOutcome& o) {
            o.authWanted = true;
            o.authSent = sent;
        };
    };
    // The libcurl code alone often does not decide. CURLE_SEND_ERROR after RCPT gives 8 when the
    // last reply was 550, but 16 when it was 250, since the server had then refused nothing.
    // CURLE_LOGIN_DENIED gives 24 if a login was sent and 25 if none was. A time-out gives 21, 22
    // or 27 depending on how far the connection had come. An abort by the callback takes the code
    // in readFailure if one is set, otherwise it counts as cancelled, 20.
    const Case cases[] = {
        {"success", make(CURLE_OK, false), 0},
        {"login asked, server offers none", make(CURLE_OK, false, login(false)), 25},
        {"login asked, connection reused",
         make(CURLE_OK, false, login(false), [](auto& o) { o.newConnection = false; }), 0},
        {"unknown host", make(CURLE_COULDNT_RESOLVE_HOST, false), 17},
        {"refused", make(CURLE_COULDNT_CONNECT, false), 9},
        {"login denied", make(CURLE_LOGIN_DENIED, false, login(true)), 24},
        {"no usable mechanism", make(CURLE_LOGIN_DENIED, false, login(false)), 25},
        {"STARTTLS missing for a login", make(CURLE_USE_SSL_FAILED, false, login(false)), 25},
        {"untrusted certificate", make(CURLE_PEER_FAILED_VERIFICATION, false), 5},
        {"TLS handshake", make(CURLE_SSL_CONNECT_ERROR, false), 5},
        {"time-out resolving",
         make(CURLE_OPERATION_TIMEDOUT, false,
              [](auto& o) { o.resolved = o.tcpConnected = false; }),
         21},
        {"time-out connecting",
         make(CURLE_OPERATION_TIMEDOUT, false, [](auto& o) { o.tcpConnected = false; }), 22},
        {"time-out waiting for the greeting", make(CURLE_OPERATION_TIMEDOUT, false), 27},
        {"time-out sending", make(CURLE_OPERATION_TIMEDOUT, true), 27},
        {"bad greeting", make(CURLE_WEIRD_SERVER_REPLY, false, command(Command::Greeting, 554)),
         18},
        {"sender refused", make(CURLE_SEND_ERROR, true, command(Command::Mail, 550)), 7},
        {"recipient refused", make(CURLE_SEND_ERROR, true, command(Command::Rcpt, 550)), 8},
        {"message refused", make(CURLE_WEIRD_SERVER_REPLY, true, command(Command::EndOfData, 554)),
         4},
        {"connection lost", make(CURLE_SEND_ERROR, true, command(Command::Rcpt, 250)), 16},
        {"nothing received", make(CURLE_GOT_NOTHING, true), 16},
        {"body unreadable",
         make(CURLE_ABORTED_BY_CALLBACK, true, [](auto& o) { o.readFailure = 10; }), 10},
        {"attachment unreadable",
         make(CURLE_ABORTED_BY_CALLBACK, true, [](auto& o) { o.readFailure = 11; }), 11},
        {"cancelled", make(CURLE_ABORTED_BY_CALLBACK, true), 20},
        {"out of memory", make(CURLE_OUT_OF_MEMORY, true), 3},
        {"anything else", make(CURLE_FILESIZE_EXCEEDED, true), 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmtpResult::fromCurl(c.outcome), c.code) << c.what;
}

TEST(SmtpLogLinesTest, KeepsThirtyNewestAndTheFirstLine)
{
    SmtpLogLines log;
    for (int i = 1; i <= 40; ++i)
        log.AddLogLine(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(log.lines().size(), 31);
    EXPECT_EQ(log.lines().first(), QStringLiteral("line 40"));
    EXPECT_EQ(log.lines().at(29), QStringLiteral("line 11"));
    EXPECT_EQ(log.lines().last(), QStringLiteral("line 1"));
    // The index tells a view which row to drop. It is the place just before the first line, not
    // the last place, because the first line is kept.
    EXPECT_EQ(log.lastRemovedIndex(), 30);
}

// Parts joined at a CR LF pair are separated by exactly one space, so two sentences never run
// together; a lone LF is no joint, and is shown escaped so that it cannot start a line.
TEST(SmtpLogLinesTest, JoinsLineBreakPairsWithOneSpace)
{
    // A space that ends a part already serves as the separator, so "file. " and "If" get no second
    // one. A space that begins the next part is kept, which is why "that " and " they" end up with
    // two. Empty parts add nothing: a doubled break gives one space, and a break at the start or
    // end gives none.
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\nb\r\n", "a b"},        {"server.\r\nPlease", "server. Please"},
        {"file. \r\nIf", "file. If"}, {"that \r\n they", "that  they"},
        {"a\r\n\r\nb", "a b"},        {"\r\nb", "b"},
        {"no break", "no break"},
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(SmtpLogLines::oneLine(QString::fromUtf8(text)), QString::fromUtf8(line)) << text;

    SmtpLogLines log;
    EXPECT_EQ(log.AddLogLine(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a b"));
    // The expected text has four characters, with a backslash and the letter n in place of the
    // line feed. One call thus adds one row, whatever the text contains.
    EXPECT_EQ(log.AddLogLine(QStringLiteral("a\nb")), QStringLiteral("a\\nb"));
    // Nothing has been removed yet, and -1 cannot be confused with a row, as rows start at 0.
    EXPECT_EQ(log.lastRemovedIndex(), -1);
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("a\\nb"), QStringLiteral("a b")}));
}

TEST(SmtpSecurityTest, LoginInClearOnlyToLoopback)
{
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"::1", true},
        {"[::1]", true},
        {"localhost", true},
        {"LOCALHOST", true},
        {"10.0.0.1", false},
        {"192.168.1.10", false},
        {"smtp.example.com", false},
        {"localhost.example.com", false},
        {"127.0.0.1.example.com", false},
        {"", false},
    };
    for (const auto& [host, allowed] : cases)
        EXPECT_EQ(SmtpSecurity::loginAllowedInClear(QString::fromUtf8(host)), allowed) << host;
}

TEST(SmtpSecurityTest, TlsForPortLoginAndHost)
{
    using Tls = SmtpSecurity::Tls;
    struct Case
    {
        const char* host;
        int port;
        bool login;
        Tls tls;
        const char* url;
    };
    // Port 465 means TLS from the first byte, even on loopback and without a login. On the other
    // ports a login to another computer makes TLS a requirement, while without a login, or on
    // loopback, it is used if offered. Only the implicit kind changes the scheme to smtps.
    const Case cases[] = {
        {"smtp.example.com", 465, true, Tls::Implicit, "smtps://smtp.example.com:465"},
        {"127.0.0.1", 465, false, Tls::Implicit, "smtps://127.0.0.1:465"},
        {"smtp.example.com", 587, true, Tls::Required, "smtp://smtp.example.com:587"},
        {"smtp.example.com", 25, false, Tls::IfOffered, "smtp://smtp.example.com:25"},
        {"127.0.0.1", 2525, true, Tls::IfOffered, "smtp://127.0.0.1:2525"},
        {"::1", 25, true, Tls::IfOffered, "smtp://[::1]:25"},
        {" Mail.Example.com ", 25, false, Tls::IfOffered, "smtp://mail.example.com:25"},
    };
    for (const Case& c : cases) {
        const QString host = QString::fromUtf8(c.host);
        EXPECT_EQ(SmtpSecurity::tlsFor(host, c.port, c.login), c.tls) << c.host << c.port;
        // The host is trimmed and put in lower case, and an IPv6 address gets brackets, since its
        // colons could not be told from the one before the port.
        EXPECT_EQ(SmtpSecurity::urlFor(host, c.port), QString::fromUtf8(c.url));
    }
}

// An account's own security wins over the port; "none" holds only for a loopback host.
TEST(SmtpSecurityTest, TlsForAnAccountsSecurity)
{
    using Tls = SmtpSecurity::Tls;
    using S = ConnectionSecurity;
    struct Case
    {
        const char* host;
        int port;
        S security;
        Tls tls;
        const char* url;
    };
    // Port 2465 with Tls is implicit and port 465 with StartTls is not, so the port decides only
    // for Automatic. StartTls keeps the smtp scheme because the connection begins in clear and is
    // upgraded; Required means that it must not go on without that.
    const Case cases[] = {
        {"smtp.example.com", 2465, S::Tls, Tls::Implicit, "smtps://smtp.example.com:2465"},
        {"smtp.example.com", 465, S::StartTls, Tls::Required, "smtp://smtp.example.com:465"},
        {"smtp.example.com", 25, S::StartTls, Tls::Required, "smtp://smtp.example.com:25"},
        {"127.0.0.1", 2525, S::None, Tls::Off, "smtp://127.0.0.1:2525"},
        {"[::1]", 465, S::None, Tls::Off, "smtp://[::1]:465"},
        // Stored by hand for another computer: nothing goes out in clear there.
        {"smtp.example.com", 25, S::None, Tls::Required, "smtp://smtp.example.com:25"},
        {"smtp.example.com", 465, S::Automatic, Tls::Implicit, "smtps://smtp.example.com:465"},
        {"smtp.example.com", 25, S::Automatic, Tls::IfOffered, "smtp://smtp.example.com:25"},
    };
    for (const Case& c : cases) {
        // Only host, port and security are set. The login stays at its default, so the last row
        // gives the same IfOffered as port 25 without a login in the test above.
        SmtpServerSettings settings;
        settings.host = QString::fromUtf8(c.host);
        settings.port = c.port;
        settings.security = c.security;
        EXPECT_EQ(SmtpSecurity::tlsFor(settings), c.tls) << c.host << c.port;
        EXPECT_EQ(SmtpSecurity::urlFor(settings), QString::fromUtf8(c.url)) << c.host << c.port;
    }
}
