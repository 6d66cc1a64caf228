// The run's transport on the program's own SMTP client: every connection on the one shared
// conversation thread, results with their reply codes handed back to the caller's thread.
#include "transport/SmtpTransport.h"
#include "compose/MimeMessage.h"
#include "support/EventWait.h"
#include "support/SmtpTestServer.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpServerSettings.h"

#include <QThread>

#include <gtest/gtest.h>

#include <utility>

using namespace corvane;
using namespace corvane::test;

namespace {

MimeMessage message(const QString& to)
{
    MimeMessage m;
    m.setSender(QStringLiteral("Corvane News"), QStringLiteral("news@example.com"));
    m.setRecipient(QString(), to);
    m.setSubject(QStringLiteral("News"));
    m.setBodyText(QStringLiteral("Hello ") + to + QLatin1Char('\n'),
                  MimeMessage::BodyFormat::PlainText);
    return m;
}

// One connection driven as the send engine drives it: each message after the first with its
// end held until the one before it has its result.
struct Lane
{
    SmtpTransport transport;
    QList<int> connects;
    QList<int> sends;
    QList<int> replyCodes;
    // Messages not yet handed to the transport. takeFirst removes each as it goes, so none is sent
    // twice.
    QList<MimeMessage> queue;

    // The list must hold at least one message, because the connect handler takes the first without
    // checking.
    explicit Lane(QList<MimeMessage> messages)
        : queue(std::move(messages))
    {
        QObject::connect(&transport, &MailTransport::connectFinished, &transport, [this](int code) {
            connects << code;
            if (code != 0)
                return;
            // The first message goes out complete and the second follows at once with its end
            // held. With ann, bob and cy: ann's result releases bob and starts cy held, and bob's
            // result releases cy.
            transport.beginSend(queue.takeFirst());
            if (!queue.isEmpty())
                transport.beginHeldSend(queue.takeFirst());
        });
        QObject::connect(&transport, &MailTransport::sendFinished, &transport, [this](int code) {
            EXPECT_EQ(QThread::currentThread(), transport.thread());
            sends << code;
            // Read inside the handler, while the code still belongs to the message that has just
            // finished, so both lists stay aligned by index.
            replyCodes << transport.lastReplyCode();
            // Comes before the next beginHeldSend, so that the release goes to the message already
            // waiting and not to the one about to be handed over. After the last result it is
            // called with nothing left to release.
            transport.releaseHeld();
            if (!queue.isEmpty())
                transport.beginHeldSend(queue.takeFirst());
        });
    }
};

} // namespace

TEST(SmtpTransportTest, ConnectionsShareOneConversationThread)
{
    SmtpTestServer::Options o;
    // The refused recipient is the middle one of the first lane, so the test shows that a refusal
    // neither ends the connection nor stops the held message behind it.
    o.refuseRecipients = {QStringLiteral("bob@example.org")};
    SmtpTestServer server(o);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    SmtpServerSettings s;
    s.host = server.host();
    s.port = server.port();
    s.timeoutSeconds = 30;

    Lane first({message(QStringLiteral("ann@example.org")),
                message(QStringLiteral("bob@example.org")),
                message(QStringLiteral("cy@example.org"))});
    Lane second(
        {message(QStringLiteral("dee@example.org")), message(QStringLiteral("eve@example.org"))});
    EXPECT_EQ(first.transport.conversationThread(), second.transport.conversationThread());
    EXPECT_NE(first.transport.conversationThread(), QThread::currentThread());
    first.transport.beginConnect(s);
    second.transport.beginConnect(s);
    ASSERT_TRUE(waitForEvents([&] { return first.sends.size() == 3 && second.sends.size() == 2; }));
    EXPECT_EQ(first.connects, QList<int>{0});
    EXPECT_TRUE(first.transport.isConnected());
    EXPECT_EQ(first.sends, (QList<int>{0, SmtpResult::RecipientRefused, 0}));
    // value(1) gives 0 when the list is too short, where an index would be out of range.
    EXPECT_EQ(first.replyCodes.value(1), 550);
    EXPECT_EQ(second.sends, (QList<int>{0, 0}));
    first.transport.closeConnection();
    second.transport.closeConnection();
    EXPECT_FALSE(first.transport.isConnected());

    QStringList recipients;
    for (const auto& received : server.messages())
        recipients += received.rcptTos;
    // The two connections run side by side, so the order of arrival is not fixed. Of the five
    // messages four arrive, bob's being the one left out.
    recipients.sort();
    EXPECT_EQ(recipients,
              (QStringList{QStringLiteral("ann@example.org"), QStringLiteral("cy@example.org"),
                           QStringLiteral("dee@example.org"), QStringLiteral("eve@example.org")}));
}
