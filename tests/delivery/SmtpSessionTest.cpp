// The mail session against the real aiosmtpd server of the fixture: result codes and their
// log lines, STARTTLS, implicit TLS and logins, the hidden login, one connection for several
// messages, and the messages as they arrive.
#include "ComponentSession.h"
#include "MimeParts.h"

#include "support/EventWait.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"
#include "transport/SmtpLogLines.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkInterface>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using Security = SmtpTestServer::Security;

namespace {

// These two constants are both the login the server is set up with in serverOptions and the one
// Recorder::connect sends, and secretForms builds its search list from them. Changing them here
// keeps the three in step.
const QString User = QStringLiteral("mailer@example.com");
const QString Password = QStringLiteral("S3cret-pass!");

// A session with its ConnectLog lines and Progress events collected.
struct Recorder
{
    ComponentSession session;
    QStringList logLines;
    // The value -1 means that no Progress event has come yet. Both figures keep the last event's
    // values, so a test that watches a second message on the same Recorder has to put lastTotal
    // back first.
    qint64 lastComplete = -1;
    qint64 lastTotal = -1;

    // The lambdas hold the address of this Recorder, and the session serves as their context
    // object, so the connections end together with the session. The log file is named here, before
    // a test can connect, so that the dialogue is logged from its first line.
    Recorder()
    {
        QObject::connect(&session, &SmtpSession::ConnectLog, &session,
                         [this](const QString& line, int) { logLines << line; });
        QObject::connect(&session, &SmtpSession::Progress, &session,
                         [this](qint64 done, qint64 total) {
                             lastComplete = done;
                             lastTotal = total;
                         });
        session.SetLogFile(logPath());
    }

    // Static, so that a test can delete the file before it builds its Recorder. The path is the
    // same for each Recorder, so what one session logs is found under the name the next one uses.
    static QString logPath() { return TestHome::appFolder() + QStringLiteral("/emaillog.txt"); }

    // Reads the file afresh at each call, so the text is what the session had written by then and
    // two calls can differ.
    QString logFile() const
    {
        QFile file(logPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Takes host and port from the running server and gives back the code of connectTo, 0 for
    // success. User and password are filled in even when login is false; the authenticate flag
    // tells the session whether to use them. The implicit TLS port keeps its default, so tests for
    // implicit TLS fill in their own settings.
    int connect(const SmtpTestServer& server, bool login = false,
                const QString& password = Password, int timeout = 20)
    {
        SmtpServerSettings s;
        s.host = server.host();
        s.port = server.port();
        s.timeoutSeconds = timeout;
        s.authenticate = login;
        s.user = User;
        s.password = password;
        return session.connectTo(s);
    }

    // The message the way the status window prepares it.
    void prepare(const QString& to, const QString& bodyPath)
    {
        session.SetSenderAddress(QStringLiteral("news@example.com"));
        session.SetReplyTo(QStringLiteral("reply@example.com"));
        session.SetSenderName(QStringLiteral("Corvane News"));
        // The subject holds letters outside ASCII, so it has to travel as an encoded header;
        // StartTlsLoginAndMessageArriveIntact decodes it again before comparing. The address at
        // its end makes it differ for each recipient.
        session.SetSubject(QString::fromUtf8("Grüße für ") + to);
        session.AddToRecipient(QStringLiteral("Ann Lee"), to);
        session.LoadTextBody(bodyPath);
        session.SetLineLength(76);
    }
};

// Without login the user and password stay at their defaults. With it, the server gets the same
// pair that Recorder::connect sends by default, so a login fails only where a test passes another
// password.
SmtpTestServer::Options serverOptions(Security security, bool login = false)
{
    SmtpTestServer::Options o;
    o.security = security;
    if (login) {
        o.user = User;
        o.password = Password;
    }
    return o;
}

// A plain server that holds back its answer to the end of each message.
SmtpTestServer::Options slowAnswerToData(int seconds)
{
    auto options = serverOptions(Security::Plain);
    options.delayAt = QStringLiteral("data");
    // The delay must be well above the wait under test: 60 seconds against a time-out of 2, or 30
    // seconds for a send that is cancelled long before.
    options.delaySeconds = seconds;
    return options;
}

// Returns the full path for the session to open. Opening with WriteOnly empties an existing file
// of that name, so repeated calls don't add up, and the QFile closes on return, which puts the
// bytes on disk before the caller uses the path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(TestHome::scratchFolder()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QString bodyFile()
{
    // The text gathers what is easily damaged on the way: an equals sign, which quoted-printable
    // uses as its escape, a euro sign of three UTF-8 bytes, bare line feeds, and a line with a
    // single dot, which in SMTP would end the message unless it is escaped.
    return writeFile(QStringLiteral("member0.txt"),
                     "Dear Ann,\nthe price is 5 = five \xE2\x82\xAC.\n.\nBye\n");
}

// The login in every form it could leak in (AUTH PLAIN joins its parts with NUL bytes).
QStringList secretForms()
{
    // Built from a count and a character, because a QByteArray made from the literal "\0" would be
    // empty and the NUL separators below would vanish.
    const QByteArray Nul(1, '\0');
    // The forms are the password in clear, password and user each in base64 as AUTH LOGIN sends
    // them, and the AUTH PLAIN string twice: with an empty authorization identity and with the
    // user in that place. The user name in clear is not on the list.
    return {Password, QString::fromLatin1(Password.toUtf8().toBase64()),
            QString::fromLatin1(User.toUtf8().toBase64()),
            QString::fromLatin1((Nul + User.toUtf8() + Nul + Password.toUtf8()).toBase64()),
            QString::fromLatin1(
                (User.toUtf8() + Nul + User.toUtf8() + Nul + Password.toUtf8()).toBase64())};
}

// Uses EXPECT, so one form found does not stop the search for the others; the failure message
// names the form that was seen.
void expectNoSecret(const QString& text)
{
    for (const QString& secret : secretForms())
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}

// A macro and not a function, because ASSERT_TRUE returns from the function it stands in. Inside a
// helper it would leave only the helper, and the test would go on with a server that is not
// running.
#define START(server) ASSERT_TRUE((server).isRunning()) << (server).error().toStdString()

} // namespace

TEST(SmtpSessionTest, ConnectFailuresGiveTheirCodeAndLine)
{
    struct Case
    {
        QString host;
        int port;
        int code;
    };
    // The two cases fail at different points: a port nobody listens on gives code 9, and an empty
    // host name gives 15 although its port number is valid.
    const Case cases[] = {
        {QStringLiteral("127.0.0.1"), SmtpTestServer::closedPort(), 9},
        // A name that does not resolve (17) would ask the machine's resolver: SmtpResultTest
        // covers it through the result mapping.
        {QString(), 25, 15},
    };
    for (const Case& c : cases) {
        Recorder r;
        SmtpServerSettings s;
        s.host = c.host;
        s.port = c.port;
        s.timeoutSeconds = 20;
        EXPECT_EQ(r.session.connectTo(s), c.code) << c.host.toStdString();
        EXPECT_FALSE(r.session.isConnected());
        EXPECT_TRUE(SmtpResult::connectLogLine(c.code).has_value());
        // A send after a failed connect fails without reaching a server.
        r.prepare(QStringLiteral("ann@example.org"), bodyFile());
        EXPECT_EQ(r.session.SendMessage(), SmtpResult::NotConnected);
        // NotConnected has no line for the send log, whereas both connect codes do have one for
        // the connect log.
        EXPECT_FALSE(SmtpResult::sendLogLine(SmtpResult::NotConnected).has_value());
    }
}

TEST(SmtpSessionTest, StartTlsLoginAndMessageArriveIntact)
{
    SmtpTestServer server(serverOptions(Security::StartTls, true));
    START(server);
    // Has to come before the connect: without trust in the test certificate the connection ends
    // with code 5, as UntrustedCertificateGivesCode5 shows.
    server.trustCertificate();
    Recorder r;
    ASSERT_EQ(r.connect(server, true), 0) << r.logLines.join('\n').toStdString();
    EXPECT_TRUE(r.session.isConnected());

    // The explicit length keeps the bytes after the embedded NUL: 13 written bytes and the
    // literal's own terminator make 14, and 5000 repeats give 70000 bytes. With NUL and 0xFF among
    // them, the file arrives whole only if it is carried as binary data.
    const QByteArray pdf = QByteArray("%PDF-1.4\n\0\x01\x02\xff", 14).repeated(5000);
    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    r.session.AttachFile(writeFile(QStringLiteral("terms.pdf"), pdf), 1);
    // An attachment that does not exist is left out without failing the send: the result below is
    // still 0, and the message has just two parts, the text and terms.pdf. A path that exists but
    // can't be read is another case and gives code 11.
    r.session.AttachFile(QDir(TestHome::scratchFolder()).filePath("missing.txt"), 1);
    EXPECT_EQ(r.session.SendMessage(), 0) << r.logLines.join('\n').toStdString();
    r.session.ResetMessage(3);
    r.session.CloseConnection(0);

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1);
    const auto& got = received.first();
    EXPECT_TRUE(got.tls);
    EXPECT_EQ(got.login, User);
    EXPECT_EQ(got.mailFrom, QStringLiteral("news@example.com"));
    EXPECT_EQ(got.rcptTos, QStringList{QStringLiteral("ann@example.org")});
    const ParsedMail mail = parseMail(got.data);
    EXPECT_EQ(decodeHeader(mail.top.header("subject")),
              QString::fromUtf8("Grüße für ann@example.org"));
    EXPECT_EQ(mail.top.header("to"), "\"Ann Lee\" <ann@example.org>");
    EXPECT_EQ(mail.top.header("from"), "\"Corvane News\" <news@example.com>");
    EXPECT_EQ(mail.top.header("reply-to"), "reply@example.com");
    // An ASSERT, because parts[1] is indexed further down.
    ASSERT_EQ(mail.parts.size(), 2);
    // The bare line feeds of the file arrive as CRLF, while the equals sign, the euro sign and the
    // line with the single dot come back unchanged.
    EXPECT_EQ(mail.text(),
              QString::fromUtf8("Dear Ann,\r\nthe price is 5 = five €.\r\n.\r\nBye\r\n"));
    EXPECT_EQ(mail.parts[1].body, pdf);
    // The progress total counts the whole message as sent, not just the file, so it must be above
    // the 70000 bytes of the attachment. The last event has to report that total as done.
    EXPECT_GT(r.lastTotal, pdf.size());
    EXPECT_EQ(r.lastComplete, r.lastTotal);
}

TEST(SmtpSessionTest, LoginHiddenInLogFileAndLines)
{
    for (const char* mechanism : {"LOGIN", "PLAIN"}) {
        auto options = serverOptions(Security::Plain, true);
        options.mechanisms = QString::fromLatin1(mechanism);
        SmtpTestServer server(options);
        START(server);
        // The permission check at the end needs a file that this session creates itself, and lines
        // from an earlier round must not answer for this mechanism.
        QFile::remove(Recorder::logPath());
        Recorder r;
        ASSERT_EQ(r.connect(server, true), 0) << mechanism; // loopback: login allowed in clear
        r.prepare(QStringLiteral("ann@example.org"), bodyFile());
        EXPECT_EQ(r.session.SendMessage(), 0);
        r.session.CloseConnection(0);
        r.session.OpenConnection(0); // lets the close finish before the log is read
        r.session.CloseConnection(0);

        const QString log = r.logFile();
        EXPECT_TRUE(log.contains(QStringLiteral("> AUTH ") + QString::fromLatin1(mechanism)))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("****")));
        // The 235 reply proves that the login really took place. Without it, a log free of secrets
        // could simply mean that none had been sent.
        EXPECT_TRUE(log.contains(QStringLiteral("< 235")));
        EXPECT_TRUE(log.contains(QStringLiteral("> RCPT TO:<ann@example.org>")));
        expectNoSecret(log);
        expectNoSecret(r.logLines.join('\n'));
        EXPECT_EQ(server.messages().size(), 1);
        // Masks out all but the read bits for group and others and expects nothing left: the log
        // holds addresses, so only its owner may read it.
        EXPECT_EQ(QFile(Recorder::logPath()).permissions() &
                      (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
    }
}

TEST(SmtpSessionTest, LoginRefusedGivesCode24)
{
    SmtpTestServer server(serverOptions(Security::StartTls, true));
    START(server);
    server.trustCertificate();
    Recorder r;
    // The login is part of connecting, so a refusal shows up as the result of the connect and
    // leaves the session unconnected, with no send needed to find out.
    EXPECT_EQ(r.connect(server, true, QStringLiteral("wrong-password")), 24);
    EXPECT_EQ(*SmtpResult::connectLogLine(24), QStringLiteral("24 ESMTP Authentication failed."));
    EXPECT_FALSE(r.session.isConnected());
    expectNoSecret(r.logFile());
    // expectNoSecret looks for the right password only, so the wrong one that was really sent is
    // searched for separately.
    EXPECT_FALSE(r.logFile().contains(QStringLiteral("wrong-password")));
}

TEST(SmtpSessionTest, UntrustedCertificateGivesCode5)
{
    for (Security security : {Security::StartTls, Security::ImplicitTls}) {
        SmtpTestServer server(serverOptions(security));
        START(server);
        qunsetenv("CURL_CA_BUNDLE"); // the system store does not know the test CA
        Recorder r;
        SmtpServerSettings s;
        s.host = server.host();
        s.port = server.port();
        // Implicit TLS is chosen by port number: when the port equals implicitTlsPort, TLS starts
        // at once. With 465 the two differ, so the session starts in clear and goes over to TLS
        // through STARTTLS.
        s.implicitTlsPort = security == Security::ImplicitTls ? server.port() : 465;
        EXPECT_EQ(r.session.connectTo(s), 5);
        EXPECT_TRUE(r.logLines.join('\n').contains(QStringLiteral("certificate")))
            << r.logLines.join('\n').toStdString();
    }
}

TEST(SmtpSessionTest, ImplicitTlsWithTrustedCertificate)
{
    SmtpTestServer server(serverOptions(Security::ImplicitTls, true));
    START(server);
    server.trustCertificate();
    Recorder r;
    SmtpServerSettings s;
    s.host = server.host();
    s.port = server.port();
    s.implicitTlsPort = server.port();
    s.authenticate = true;
    s.user = User;
    s.password = Password;
    ASSERT_EQ(r.session.connectTo(s), 0) << r.logLines.join('\n').toStdString();
    r.prepare(QStringLiteral("bob@example.org"), bodyFile());
    EXPECT_EQ(r.session.SendMessage(), 0);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages().first().tls);
}

TEST(SmtpSessionTest, TimeOutsGiveCode27)
{
    // The server's delay of 4 seconds is longer than the client's time-out of 1. Held at the
    // greeting, the connect itself gives 27; held at the end of the data, the connect succeeds and
    // the send gives 27.
    for (const char* step : {"greeting", "data"}) {
        auto options = serverOptions(Security::Plain);
        options.delayAt = QString::fromLatin1(step);
        options.delaySeconds = 4;
        SmtpTestServer server(options);
        START(server);
        Recorder r;
        const int connected = r.connect(server, false, Password, 1);
        // Wrapped in a QByteArray to compare the text; two plain char pointers would be compared
        // by address.
        if (QByteArray(step) == "greeting") {
            EXPECT_EQ(connected, 27);
            EXPECT_EQ(*SmtpResult::connectLogLine(27), QStringLiteral("27 Socket Timeout Error."));
            continue;
        }
        ASSERT_EQ(connected, 0);
        r.prepare(QStringLiteral("ann@example.org"), bodyFile());
        EXPECT_EQ(r.session.SendMessage(), 27);
    }
}

TEST(SmtpSessionTest, ServerSilentAfterTheEndOfDataTimesOutOnce)
{
    SmtpTestServer server(slowAnswerToData(60));
    START(server);
    Recorder r;
    constexpr int timeout = 2;
    ASSERT_EQ(r.connect(server, false, Password, timeout), 0);
    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(r.session.SendMessage(), 27);
    // Closing and connecting again: the silent server is not asked to QUIT, which would wait
    // the whole time-out again for its answer.
    r.session.CloseConnection(0);
    EXPECT_EQ(r.connect(server, false, Password, timeout), 0);
    // With a time-out of 2 seconds the limit is 2 * 2 * 1000 - 500 = 3500 ms. That leaves 1500 ms
    // of slack beyond the single wait, while a second full wait would reach 4000 ms and fail.
    EXPECT_LT(clock.elapsed(), 2 * timeout * 1000 - 500);
    EXPECT_FALSE(r.logFile().contains(QStringLiteral("> QUIT")));
}

TEST(SmtpSessionTest, RefusedRecipientOrSenderGivesCode8Or7)
{
    auto options = serverOptions(Security::Plain);
    options.refuseRecipients = {QStringLiteral("refused@example.org")};
    options.refuseSenders = {QStringLiteral("blocked@example.com")};
    SmtpTestServer server(options);
    START(server);
    Recorder r;
    ASSERT_EQ(r.connect(server), 0);
    r.prepare(QStringLiteral("refused@example.org"), bodyFile());
    EXPECT_EQ(r.session.SendMessage(), 8);
    EXPECT_EQ(*SmtpResult::sendLogLine(8),
              QStringLiteral("8 An error was reported in response to a recipient address."));
    // The server's own reply is among the lines handed to the listener, so the reason for code 8
    // can be read there.
    EXPECT_TRUE(r.logLines.join('\n').contains(QStringLiteral("< 550")));

    // The session goes on: the next member is sent (on a new connection).
    r.session.ResetMessage(3);
    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    EXPECT_EQ(r.session.SendMessage(), 0);

    // Only the sender changes; the rest is still the message that was just accepted for ann. The 7
    // therefore comes from the sender alone, and the server's count stays at one.
    r.session.SetSenderAddress(QStringLiteral("blocked@example.com"));
    EXPECT_EQ(r.session.SendMessage(), 7);
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(SmtpSessionTest, OneConnectionForSeveralMessages)
{
    SmtpTestServer server(serverOptions(Security::StartTls, true));
    START(server);
    server.trustCertificate();
    Recorder r;
    ASSERT_EQ(r.connect(server, true), 0);
    const QStringList members = {QStringLiteral("a@example.org"), QStringLiteral("b@example.org"),
                                 QStringLiteral("c@example.org")};
    for (const QString& member : members) {
        r.prepare(member, bodyFile());
        EXPECT_EQ(r.session.SendMessage(), 0);
        r.session.ResetMessage(3);
    }
    r.session.CloseConnection(0);
    // OpenConnection takes no settings: the session uses those of the earlier connectTo again,
    // login included, which is why the log shows a second AUTH.
    ASSERT_EQ(r.session.OpenConnection(0), 0);
    r.prepare(QStringLiteral("d@example.org"), bodyFile());
    EXPECT_EQ(r.session.SendMessage(), 0);

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 4);
    // The first three messages must carry the same connection number, and the fourth, sent after
    // the close, a different one. ResetMessage between them clears the message but must leave the
    // connection open.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].rcptTos, QStringList{members[i]});
        EXPECT_EQ(received[i].connection, received[0].connection);
    }
    EXPECT_NE(received[3].connection, received[0].connection);
    EXPECT_EQ(r.logFile().count(QStringLiteral("> AUTH ")), 2); // one login per connection
}

TEST(SmtpSessionTest, UnreadableBodyOrAttachmentGivesCode10Or11)
{
    SmtpTestServer server(serverOptions(Security::Plain));
    START(server);
    Recorder r;
    ASSERT_EQ(r.connect(server), 0);
    r.prepare(QStringLiteral("ann@example.org"), TestHome::scratchFolder() + "/gone.txt");
    // A missing body file shows up only here: prepare reports nothing when it loads the path, and
    // the send gives 10.
    EXPECT_EQ(r.session.SendMessage(), 10);
    EXPECT_EQ(SmtpLogLines().AddLogLine(*SmtpResult::sendLogLine(10)),
              QStringLiteral("10 Error opening/reading a file. If you have specified file "
                             "attachments, ensure that they exist and that you have access to "
                             "them."));
    r.session.ResetMessage(3);
    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    r.session.AttachFile(TestHome::scratchFolder(), 1); // exists, but cannot be read as a file
    EXPECT_EQ(r.session.SendMessage(), 11);
    // The send below gives 0 only if the folder attachment is gone by then and the two failures
    // have left the session usable. The server ends up with that one message.
    r.session.ResetMessage(3);
    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    EXPECT_EQ(r.session.SendMessage(), 0);
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(SmtpSessionTest, LoginNotSentUnencryptedToOtherHosts)
{
    QString address;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        // Loopback is passed over because a login in clear is allowed there, as
        // LoginHiddenInLogFileAndLines relies on; the refusal can be seen only on another address.
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            address = a.toString();
            break;
        }
    }
    if (address.isEmpty())
        GTEST_SKIP() << "no network address besides loopback";
    auto options = serverOptions(Security::Plain, true);
    options.listenAddress = address;
    SmtpTestServer server(options);
    START(server);
    Recorder r;
    // The server offers a login but no STARTTLS, so the session gives up with 25 before it sends
    // AUTH. The log line and the absence of AUTH from the log show that the client made this
    // decision, not the server.
    EXPECT_EQ(r.connect(server, true), 25);
    EXPECT_TRUE(r.logLines.join('\n').contains(QStringLiteral("does not offer STARTTLS")))
        << r.logLines.join('\n').toStdString();
    EXPECT_FALSE(r.logFile().contains(QStringLiteral("> AUTH")));
}

TEST(SmtpSessionTest, AsynchronousSendCanBeCancelled)
{
    // The 30 seconds lie below the client's time-out of 60, so a cancel without effect would end
    // in an accepted message and code 0, not in a time-out that could be mistaken for a stop.
    SmtpTestServer server(slowAnswerToData(30));
    START(server);
    Recorder r;
    QEventLoop loop;
    QList<int> connectCodes, sendCodes;
    QObject::connect(&r.session, &SmtpSession::connectFinished, &r.session,
                     [&](int code) { connectCodes << code; });
    QObject::connect(&r.session, &SmtpSession::sendFinished, &r.session, [&](int code) {
        sendCodes << code;
        loop.quit();
    });
    // Stop pressed once the message is on its way: the transfer ends with code 20.
    QObject::connect(&r.session, &SmtpSession::Progress, &r.session,
                     [&](qint64 done, qint64 total) {
                         // Done equals total once the last byte is out while the server still
                         // holds its answer, so the cancel meets a transfer that only waits for
                         // the reply. It is called from within the session's own signal.
                         if (done == total)
                             r.session.CancelTransfer();
                     });
    // The values go by position: host, port, time-out in seconds, no login, empty user and
    // password, implicit TLS port. A new field in the middle of the settings would shift them.
    r.session.setSettings({server.host(), server.port(), 60, false, {}, {}, 465});
    r.session.beginConnect();
    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    // The send is requested right after beginConnect, without waiting for connectFinished. The
    // event loop then delivers both results, and each list must hold exactly one code.
    r.session.beginSend(r.session.message());
    EXPECT_TRUE(r.session.isBusy());
    loop.exec();
    EXPECT_EQ(connectCodes, QList<int>{0});
    EXPECT_EQ(sendCodes, QList<int>{SmtpResult::Cancelled});
    EXPECT_FALSE(r.session.isBusy());
}

// A message sent with its end held: the server gets everything but the end, so it cannot
// accept the message until the release; released, it arrives whole and ends where the body
// ends. Cancelled while held, it never arrives, and the next message goes on a new connection.
TEST(SmtpSessionTest, HeldEndWaitsForTheReleaseOrTheCancel)
{
    SmtpTestServer server(serverOptions(Security::Plain));
    START(server);
    Recorder r;
    ASSERT_EQ(r.connect(server), 0);
    QList<int> codes;
    QObject::connect(&r.session, &SmtpSession::sendFinished, &r.session,
                     [&](int code) { codes << code; });
    // The held end is the last two bytes: a message of 500 bytes stands at 498 while it waits. The
    // test for a positive total keeps out the state before the first Progress event.
    const auto holding = [&] { return r.lastTotal > 0 && r.lastComplete == r.lastTotal - 2; };

    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    r.session.beginHeldSend(r.session.message());
    ASSERT_TRUE(waitForEvents(holding, 10000)) << r.lastComplete << " of " << r.lastTotal;
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
    r.session.releaseHeld();
    ASSERT_TRUE(waitForEvents([&] { return !codes.isEmpty(); }));
    EXPECT_EQ(codes, QList<int>{0});
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray data = server.messages()[0].data;
    // The two held bytes belong to the message itself, so after the release the data ends with the
    // body's last line and no extra blank line follows.
    EXPECT_TRUE(data.endsWith("Bye\r\n")) << data.right(40).toStdString();

    // Puts the figures of the first message out of play, so that holding waits for a Progress
    // event of the second.
    r.lastTotal = -1;
    r.prepare(QStringLiteral("bob@example.org"), bodyFile());
    r.session.beginHeldSend(r.session.message());
    ASSERT_TRUE(waitForEvents(holding, 10000));
    r.session.cancelTransfer();
    ASSERT_TRUE(waitForEvents([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes[1], SmtpResult::Cancelled);
    // prepare runs a third time without ResetMessage, and the message must still go to cy alone:
    // the final list has neither a second ann nor bob.
    r.prepare(QStringLiteral("cy@example.org"), bodyFile());
    EXPECT_EQ(r.session.send(r.session.message()), 0);
    QStringList arrived;
    for (const auto& message : server.messages())
        arrived << message.rcptTos;
    EXPECT_EQ(arrived, QStringList({"ann@example.org", "cy@example.org"}));
}

// Lines and progress are handed over in batches; while a server keeps a message waiting for
// its answer, what was said so far still reaches the log before the answer comes. The server
// holds the answer until the test releases it, so no time is waited for.
TEST(SmtpSessionTest, SlowServerLinesArriveBeforeTheResult)
{
    auto holding = serverOptions(Security::Plain);
    holding.holdDataOnce = {QStringLiteral("ann@example.org")};
    SmtpTestServer server(holding);
    START(server);
    Recorder r;
    ASSERT_EQ(r.connect(server), 0);
    bool finished = false;
    QObject::connect(&r.session, &SmtpSession::sendFinished, &r.session,
                     [&](int) { finished = true; });
    r.prepare(QStringLiteral("ann@example.org"), bodyFile());
    r.session.beginSend(r.session.message());
    // The server has the whole message and keeps its answer back.
    ASSERT_TRUE(waitForEvents(
        [&] {
            // The server's view and the client's signals arrive independently, so the three
            // conditions are awaited together: the server holds the message, progress has reached
            // the total, and the DATA line has been handed over.
            return server.heldRecipients().contains(QStringLiteral("ann@example.org")) &&
                   r.lastTotal > 0 && r.lastComplete == r.lastTotal &&
                   !r.logLines.filter(QStringLiteral("> DATA")).isEmpty();
        },
        10000))
        << r.logLines.join('\n').toStdString();
    // The wait above ran the event loop, so a result that had been sent would have been seen by
    // now. The lines therefore came ahead of it.
    EXPECT_FALSE(finished);
    EXPECT_EQ(r.logLines.filter(QStringLiteral("> DATA")).size(), 1);
    server.releaseHeld();
    ASSERT_TRUE(waitForEvents([&] { return finished; }));
}
