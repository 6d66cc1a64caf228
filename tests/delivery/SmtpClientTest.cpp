// The program's own SMTP client: replies framed however they arrive, pipelining across
// messages with each refusal given to its own message, the held end, a server without
// pipelining, servers that answer early or close, and the real aiosmtpd server with TLS and
// logins.
#include "ScriptedSmtpServer.h"

#include "compose/MimeMessage.h"
#include "support/EventWait.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"
#include "transport/SmtpClient.h"
#include "transport/SmtpReplyReader.h"
#include "transport/SmtpResult.h"

#include <QFile>

#include <utility>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The default body is picked so that the scripted tests cannot mistake it for protocol text. It
// holds no line that is a lone dot, and "Hello." cut to four letters gives HELL, not HELO, so
// isCommand does not count it. Keep both properties when changing it.
MimeMessage message(const QString& to, const QString& body = QStringLiteral("Hello.\n"))
{
    MimeMessage m;
    m.setSender(QStringLiteral("Corvane News"), QStringLiteral("news@example.com"));
    m.setRecipient(QStringLiteral("Member"), to);
    m.setSubject(QStringLiteral("News for ") + to);
    m.setBodyText(body, MimeMessage::BodyFormat::PlainText);
    return m;
}

// The numeric address needs no name lookup. No login is set here, so a test that wants one has to
// fill in authenticate, user and password itself, as the real server test does.
SmtpServerSettings loopback(int port)
{
    SmtpServerSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.timeoutSeconds = 30;
    return s;
}

// The client with its results and log lines collected.
struct Client
{
    SmtpClient client;
    QList<int> connects;
    QList<int> sends;
    QList<int> replyCodes;
    QStringList log;

    // These connections are made before any other, and Qt runs the slots of a signal in the order
    // they were connected. So a result is already in the lists when a slot added later, such as
    // the one in sendAsTheEngineDoes, reacts to it.
    Client()
    {
        QObject::connect(&client, &SmtpClient::connectFinished, &client,
                         [this](int code) { connects << code; });
        // The reply code is read inside the slot because it belongs to the message that has just
        // finished; replies to the next message may replace it afterwards. Both lists grow
        // together, so sends[i] and replyCodes[i] describe the same message.
        QObject::connect(&client, &SmtpClient::sendFinished, &client, [this](int code) {
            sends << code;
            replyCodes << client.lastReplyCode();
        });
        QObject::connect(&client, &SmtpClient::ConnectLog, &client,
                         [this](const QString& line, int) { log << line; });
    }

    // Turns the asynchronous connect into a blocking call by running the event loop until one more
    // result is recorded than before. Comparing with the earlier count lets the same client
    // connect again without picking up an old result. A return of -1 means that no result came
    // before the wait ended, which differs from 0 for success.
    int connect(const SmtpServerSettings& settings)
    {
        const qsizetype before = connects.size();
        client.beginConnect(settings);
        if (!waitForEvents([&] { return connects.size() > before; }))
            return -1;
        return connects.last();
    }

    // The count is a total since the client was created, not the number of further results. The
    // wait ends at that count or above it, so a test that cares about surplus results compares the
    // whole sends list afterwards.
    bool waitForSends(qsizetype count)
    {
        return waitForEvents([&] { return sends.size() >= count; });
    }

    // Sends the messages the way the send engine does: the first one whole, each further one
    // with its end held until the one before it has its result (and so is recorded).
    void sendAsTheEngineDoes(const QList<MimeMessage>& messages)
    {
        // The list must hold at least one message, because takeFirst on an empty list is not
        // allowed. With ann, bob and cy, ann is sent whole and bob is held. Ann's result releases
        // bob and starts cy held, bob's result releases cy, and cy's result calls releaseHeld with
        // nothing left to hold.
        m_queue = messages;
        client.beginSend(m_queue.takeFirst());
        if (!m_queue.isEmpty())
            client.beginHeldSend(m_queue.takeFirst());
        // This connection lasts as long as the client does, so call the method once per Client. A
        // second call would add another slot, and one result would then release and start messages
        // twice.
        QObject::connect(&client, &SmtpClient::sendFinished, &client, [this](int) {
            client.releaseHeld();
            if (!m_queue.isEmpty())
                client.beginHeldSend(m_queue.takeFirst());
        });
    }

private:
    QList<MimeMessage> m_queue;
};

QByteArray command(const QByteArray& line)
{
    return line.left(4).toUpper();
}

// Only the first four letters are compared, so a line of message text can match too. A "Date:"
// header gives DATE and is not taken for DATA. STARTTLS and AUTH are not in the list and would not
// be counted.
bool isCommand(const QByteArray& line)
{
    static const QList<QByteArray> verbs{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "RSET", "QUIT"};
    return verbs.contains(command(line));
}

} // namespace

TEST(SmtpClientTest, RepliesAreFramedHoweverTheyArrive)
{
    struct Case
    {
        QList<QByteArray> pieces;
        QList<int> codes;
        qsizetype linesOfFirst;
        bool malformed;
    };
    // One reply of three lines: the hyphen after the code says that more lines follow, the space
    // marks the last one. Fed whole or one byte at a time, it has to come out as a single 250.
    const QByteArray ehlo = "250-mail.example.org\r\n250-PIPELINING\r\n250 SIZE 1000\r\n";
    QList<QByteArray> byteByByte;
    for (const char c : ehlo)
        byteByByte << QByteArray(1, c);
    // The third row cuts a code in two: "35" stays buffered until "4 End data" completes it as
    // 354, while the two replies before it are already available. Lines of one reply with
    // different codes, or a line without a code, are malformed. Text without its line end is
    // merely incomplete, so it yields neither a reply nor an error.
    const Case cases[] = {
        {{ehlo}, {250}, 3, false},
        {byteByByte, {250}, 3, false},
        {{"250 2.1.0 Ok\r\n250 2.1.5 Ok\r\n35", "4 End data\r\n"}, {250, 250, 354}, 1, false},
        {{"220\r\n"}, {220}, 1, false},
        {{"250-one\r\n251 other code\r\n"}, {}, 0, true},
        {{"hello\r\n"}, {}, 0, true},
        {{"250 no line end yet"}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SmtpReplyReader reader;
        QList<SmtpReply> replies;
        for (const QByteArray& piece : c.pieces) {
            reader.feed(piece);
            // One piece can complete several replies or none, so the reader is drained after every
            // feed. Taking one reply per piece would leave the second 250 of the third row behind.
            while (const auto reply = reader.next())
                replies << *reply;
        }
        QList<int> codes;
        for (const SmtpReply& reply : replies)
            codes << reply.code;
        EXPECT_EQ(codes, c.codes) << c.pieces.first().toStdString();
        EXPECT_EQ(reader.malformed(), c.malformed) << c.pieces.first().toStdString();
        // Rows without a reply have nothing to measure, so their linesOfFirst of 0 is not
        // compared.
        if (!replies.isEmpty()) {
            EXPECT_EQ(replies.first().lines.size(), c.linesOfFirst);
        }
    }
    SmtpReplyReader reader;
    // The code is written once in front and the text of both lines follows, joined by a space. The
    // enhanced status 5.1.1 is part of the text and therefore appears twice.
    reader.feed("550-5.1.1 No such\r\n550 5.1.1 user\r\n");
    EXPECT_EQ(reader.next()->text(), QStringLiteral("550 5.1.1 No such 5.1.1 user"));
}

TEST(SmtpClientTest, PipelinedMessagesTakeOneRoundTripAndKeepTheirOwnRefusals)
{
    // The server answers the end of a message only once the next message's DATA has come,
    // together with the answers in between, in order: a client that waits for that answer
    // before it sends the next envelope never gets it.
    const int ends = 2; // the refused message never sends its end
    int ended = 0;
    bool holding = false;
    QByteArray held;
    bool refusedInThisMessage = false;
    const auto answer = [&](const QByteArray& line, bool inData) {
        if (inData) {
            if (line != ".")
                return QByteArray();
            // Only ann's end starts the holding. Cy's end brings the count to 2 and is answered at
            // once, because no further DATA would come to set its answer free and the test would
            // wait in vain.
            if (++ended < ends)
                holding = true;
            return QByteArray("250 2.0.0 queued\r\n");
        }
        const QByteArray verb = command(line);
        if (verb == "EHLO")
            return QByteArray("250-scripted\r\n250-PIPELINING\r\n250 8BITMIME\r\n");
        if (verb == "MAIL") {
            // The refusal lasts for one envelope: MAIL clears it, RCPT sets it for bob, and DATA
            // then answers 554 instead of 354. That way the script refuses a message with no
            // recipient as a real server does.
            refusedInThisMessage = false;
            return QByteArray("250 2.1.0 ok\r\n");
        }
        if (verb == "RCPT") {
            refusedInThisMessage = line.contains("bob@");
            return QByteArray(refusedInThisMessage ? "550 5.1.1 no such user\r\n"
                                                   : "250 2.1.5 ok\r\n");
        }
        if (verb == "DATA")
            return QByteArray(refusedInThisMessage ? "554 5.5.1 no valid recipients\r\n"
                                                   : "354 go ahead\r\n");
        if (verb == "RSET")
            return QByteArray("250 2.0.0 ok\r\n");
        return QByteArray("221 bye\r\n");
    };
    ScriptedSmtpServer scripted("220 scripted ESMTP\r\n", [&](const QByteArray& line, bool inData) {
        // The answer is worked out before holding is looked at, since answer() may just have set
        // it. The reply to the first dot is thus held as well. The replies to bob's MAIL, RCPT and
        // DATA are added behind it, and all four leave together in the order of their commands.
        const QByteArray reply = answer(line, inData);
        if (!holding)
            return reply;
        held += reply;
        if (inData || command(line) != "DATA")
            return QByteArray();
        holding = false;
        // Hands over the collected replies and empties the buffer in one step, so that none of
        // them can be sent again.
        return std::exchange(held, QByteArray());
    });
    Client c;
    ASSERT_EQ(c.connect(loopback(scripted.port())), 0) << c.log.join('\n').toStdString();
    EXPECT_TRUE(c.client.offers("PIPELINING"));
    c.sendAsTheEngineDoes({message(QStringLiteral("ann@example.org")),
                           message(QStringLiteral("bob@example.org")),
                           message(QStringLiteral("cy@example.org"))});
    ASSERT_TRUE(c.waitForSends(3)) << c.log.join('\n').toStdString();
    EXPECT_EQ(c.sends, (QList<int>{SmtpResult::Ok, SmtpResult::RecipientRefused, SmtpResult::Ok}));
    // Bob's message draws two refusals, 550 to RCPT and 554 to DATA. The code reported has to be
    // the one that names the cause, the 550. Using value() gives 0 instead of a crash when a
    // result is absent.
    EXPECT_EQ(c.replyCodes.value(1), 550);
    EXPECT_EQ(c.replyCodes.value(2), 250);

    // The end of the first message went out ahead of the next envelope, and the refused
    // message's sender was reset before the third one's.
    const auto& lines = scripted.lines();
    const qsizetype firstDot = lines.indexOf(".");
    ASSERT_GE(firstDot, 0);
    EXPECT_TRUE(lines.value(firstDot + 1).startsWith("MAIL FROM:<news@example.com>"));
    EXPECT_TRUE(lines.value(firstDot + 2).startsWith("RCPT TO:<bob@example.org>"));
    // If no RSET was sent, indexOf gives -1, which is below firstDot, and the check fails.
    EXPECT_GE(lines.indexOf("RSET"), firstDot);
    // The last RCPT for cy is the one that counts: the envelope may have gone out before the reset
    // and been sent again after it, and only one that follows RSET belongs to a clean transaction.
    EXPECT_GT(lines.lastIndexOf(QByteArray("RCPT TO:<cy@example.org>")), lines.indexOf("RSET"));
}

TEST(SmtpClientTest, ServersThatCannotTakeAGroupGetNone)
{
    // A server without PIPELINING gets one command at a time; Dovecot's submission service,
    // which breaks on a group spanning two messages, gets each message's envelope in one group
    // but only after the answer to the message before it.
    struct Case
    {
        QByteArray greeting;
        QByteArray ehlo;
        int commandsPerRead;
    };
    // The second server does offer PIPELINING, so only its greeting tells the client to hold back.
    // Its limit of 3 stands for MAIL, RCPT and DATA of one message; the first server's limit of 1
    // means that a reply is awaited after every command.
    const Case cases[] = {
        {"220 plain\r\n", "250-plain\r\n250 SIZE 100000\r\n", 1},
        {"220 localhost Dovecot (Debian) ready.\r\n", "250-localhost\r\n250 PIPELINING\r\n", 3},
    };
    for (const Case& c : cases) {
        ScriptedSmtpServer scripted(c.greeting, [&](const QByteArray& line, bool inData) {
            if (inData)
                return line == "." ? QByteArray("250 ok\r\n") : QByteArray();
            const QByteArray verb = command(line);
            if (verb == "EHLO")
                return c.ehlo;
            if (verb == "DATA")
                return QByteArray("354 go\r\n");
            return QByteArray("250 ok\r\n");
        });
        Client client;
        ASSERT_EQ(client.connect(loopback(scripted.port())), 0);
        client.sendAsTheEngineDoes({message(QStringLiteral("ann@example.org")),
                                    message(QStringLiteral("cy@example.org"))});
        ASSERT_TRUE(client.waitForSends(2)) << client.log.join('\n').toStdString();
        EXPECT_EQ(client.sends, (QList<int>{0, 0}));
        // No read holds a command behind the end of a message, nor more commands than allowed.
        for (const auto& read : scripted.reads()) {
            int commands = 0;
            bool ended = false;
            for (const QByteArray& line : read) {
                if (isCommand(line)) {
                    ++commands;
                    EXPECT_FALSE(ended) << c.greeting.toStdString() << line.toStdString();
                }
                ended = ended || line == ".";
            }
            EXPECT_LE(commands, c.commandsPerRead) << c.greeting.toStdString();
        }
    }
}

TEST(SmtpClientTest, TheHeldEndWaitsForItsRelease)
{
    ScriptedSmtpServer scripted("220 x\r\n", [](const QByteArray& line, bool inData) {
        if (inData)
            return line == "." ? QByteArray("250 ok\r\n") : QByteArray();
        const QByteArray verb = command(line);
        if (verb == "EHLO")
            return QByteArray("250-x\r\n250 PIPELINING\r\n");
        if (verb == "DATA")
            return QByteArray("354 go\r\n");
        return QByteArray("250 ok\r\n");
    });
    Client c;
    ASSERT_EQ(c.connect(loopback(scripted.port())), 0);
    // The two sends are started by hand because sendAsTheEngineDoes would release the second end
    // as soon as the first result arrived, and there would be no held state to look at.
    c.client.beginSend(message(QStringLiteral("ann@example.org"), QStringLiteral("first\n")));
    c.client.beginHeldSend(message(QStringLiteral("cy@example.org"), QStringLiteral("second\n")));
    ASSERT_TRUE(c.waitForSends(1));
    // The second message's text is at the server, its end is not: it cannot be accepted yet.
    ASSERT_TRUE(waitForEvents([&] { return scripted.lines().contains("second"); }));
    EXPECT_EQ(scripted.lines().count("."), 1);
    EXPECT_EQ(c.sends.size(), 1);
    c.client.releaseHeld();
    ASSERT_TRUE(c.waitForSends(2));
    EXPECT_EQ(scripted.lines().count("."), 2);
    EXPECT_EQ(c.sends, (QList<int>{0, 0}));
}

TEST(SmtpClientTest, EarlySplitAndClosingServersGiveTheirCodes)
{
    // A greeting of 421 (the server is busy) before any command.
    {
        ScriptedSmtpServer scripted("421 4.3.2 too busy\r\n",
                                    [](const QByteArray&, bool) { return QByteArray(); });
        Client c;
        EXPECT_EQ(c.connect(loopback(scripted.port())), SmtpResult::BadResponse);
        EXPECT_EQ(c.client.lastReplyCode(), 421);
        EXPECT_FALSE(c.client.isConnected());
    }
    // The reply to EHLO arriving byte by byte.
    {
        // The handler needs the server, but it is passed to the server's own constructor. The
        // pointer is filled in right after construction and before the client connects, so no line
        // reaches the handler while it is still null.
        ScriptedSmtpServer* server = nullptr;
        ScriptedSmtpServer scripted("220 slow\r\n", [&](const QByteArray& line, bool) {
            // The reply is sent from inside the handler, split into bytes, and the empty return
            // value then adds nothing to it.
            if (command(line) == "EHLO")
                server->send("250-slow\r\n250-PIPELINING\r\n250 DSN\r\n", true);
            return QByteArray();
        });
        server = &scripted;
        Client c;
        EXPECT_EQ(c.connect(loopback(scripted.port())), 0);
        EXPECT_TRUE(c.client.offers("PIPELINING"));
        EXPECT_TRUE(c.client.offers("DSN"));
    }
    // A server that closes right after the end of the message: not accepted.
    {
        ScriptedSmtpServer* server = nullptr;
        ScriptedSmtpServer scripted("220 x\r\n", [&](const QByteArray& line, bool inData) {
            if (inData) {
                if (line == ".")
                    server->closeClient();
                return QByteArray();
            }
            const QByteArray verb = command(line);
            if (verb == "EHLO")
                return QByteArray("250 x\r\n");
            if (verb == "DATA")
                return QByteArray("354 go\r\n");
            return QByteArray("250 ok\r\n");
        });
        server = &scripted;
        Client c;
        ASSERT_EQ(c.connect(loopback(scripted.port())), 0);
        c.client.beginSend(message(QStringLiteral("ann@example.org")));
        ASSERT_TRUE(c.waitForSends(1));
        EXPECT_EQ(c.sends.first(), SmtpResult::SocketError);
        // The message text had been sent in full but no reply confirmed it, so this counts as a
        // temporary failure and not as a refusal of the message.
        EXPECT_TRUE(SmtpResult::isTemporary(c.sends.first(), c.replyCodes.first()));
    }
    // A non-ASCII local part to a server without SMTPUTF8: refused before any command.
    {
        ScriptedSmtpServer scripted("220 x\r\n", [](const QByteArray& line, bool) {
            return command(line) == "EHLO" ? QByteArray("250 x\r\n") : QByteArray("250 ok\r\n");
        });
        Client c;
        ASSERT_EQ(c.connect(loopback(scripted.port())), 0);
        // The two escaped bytes are one letter in UTF-8. The second escape ends where it should
        // only because the "r" after it is not a hex digit; a letter from a to f there would be
        // read as part of the number.
        c.client.beginSend(message(QString::fromUtf8("j\xC3\xBCrgen@example.org")));
        ASSERT_TRUE(c.waitForSends(1));
        EXPECT_EQ(c.sends.first(), SmtpResult::RecipientRefused);
        EXPECT_TRUE(c.client.lastReason().contains(QLatin1String("SMTPUTF8")));
        EXPECT_FALSE(scripted.lines().contains(QByteArray("DATA")));
    }
}

TEST(SmtpClientTest, RealServerWithStartTlsLoginAndRefusals)
{
    SmtpTestServer::Options o;
    o.security = SmtpTestServer::Security::StartTls;
    o.user = QStringLiteral("mailer@example.com");
    o.password = QStringLiteral("S3cret-pass!");
    o.refuseRecipients = {QStringLiteral("bob@example.org")};
    // PLAIN and LOGIN are offered one at a time, each by a new server to a new client, so the
    // client cannot fall back on the other one and both ways of logging in are really used.
    for (const QString& mechanism : {QStringLiteral("PLAIN"), QStringLiteral("LOGIN")}) {
        o.mechanisms = mechanism;
        SmtpTestServer server(o);
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        server.trustCertificate();
        Client c;
        const QString logPath = TestHome::scratchFolder() + QStringLiteral("/client-log.txt");
        c.client.setLogFile(logPath);
        SmtpServerSettings s = loopback(server.port());
        s.authenticate = true;
        s.user = o.user;
        s.password = o.password;
        ASSERT_EQ(c.connect(s), 0) << c.log.join('\n').toStdString();
        // Ann's text has a line that is only a dot and one that begins with two. On the wire each
        // gets one more dot in front, otherwise the first would end the message early and the
        // second would lose a dot at the server.
        c.sendAsTheEngineDoes(
            {message(QStringLiteral("ann@example.org"), QStringLiteral("Dear Ann,\n.\n..x\n")),
             message(QStringLiteral("bob@example.org")),
             message(QStringLiteral("cy@example.org"))});
        ASSERT_TRUE(c.waitForSends(3)) << c.log.join('\n').toStdString();
        EXPECT_EQ(c.sends, (QList<int>{0, SmtpResult::RecipientRefused, 0}));
        EXPECT_EQ(c.replyCodes.value(1), 550);
        c.client.closeConnection();
        QFile file(logPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The log file and the lines from the signal are searched as one text, so a password in
        // either place is found. It is looked for as base64 too, because LOGIN sends the password
        // in that form on a line of its own.
        const QString logged = QString::fromUtf8(file.readAll()) + c.log.join('\n');
        EXPECT_FALSE(logged.contains(o.password));
        EXPECT_FALSE(logged.contains(QString::fromLatin1(o.password.toUtf8().toBase64())));
        EXPECT_TRUE(logged.contains(QLatin1String("STARTTLS")));
        const auto received = server.messages();
        // Three messages were sent and two arrived, ann's and cy's, as bob was the only recipient
        // and was refused.
        ASSERT_EQ(received.size(), 2);
        EXPECT_TRUE(received.first().tls);
        EXPECT_EQ(received.first().login, o.user);
        EXPECT_EQ(received.first().rcptTos, QStringList{QStringLiteral("ann@example.org")});
        // The server undid the dot-stuffing: lines that begin with a dot arrive as written.
        EXPECT_TRUE(received.first().data.contains("\r\n.\r\n..x\r\n"))
            << received.first().data.toStdString();
    }
    o.mechanisms = QStringLiteral("LOGIN,PLAIN");
    SmtpTestServer server(o);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    server.trustCertificate();

    // A wrong password, and a certificate no one vouches for.
    Client denied;
    SmtpServerSettings s = loopback(server.port());
    s.authenticate = true;
    s.user = o.user;
    s.password = QStringLiteral("wrong");
    EXPECT_EQ(denied.connect(s), SmtpResult::AuthFailed);
    // This changes the environment of the whole process, so it has to come after the logins that
    // need the certificate to be trusted.
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(TestHome::scratchFolder() + "/none.pem"));
    Client untrusted;
    // The right password is put back so that the certificate is the only thing left that can make
    // this connection fail.
    s.password = o.password;
    EXPECT_EQ(untrusted.connect(s), SmtpResult::ConversationError);
}
