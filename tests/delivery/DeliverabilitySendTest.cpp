// A broadcast sent through the real SMTP test server: each received copy carries its picture
// as a related part referred to by cid:, its member's unsubscribe addresses (the mailto address
// with the copy's token), the return path with its token as envelope sender, and a DKIM
// signature that python3-dkim accepts; a missing picture or an unreadable key stops the run
// before the first member.
#include "MimeParts.h"

#include "broadcast/AccountDeliverability.h"
#include "broadcast/CopyTokens.h"
#include "compose/DkimSigner.h"
#include "support/CliRunner.h"
#include "support/DkimTestKeys.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"
#include "support/TestScript.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The picture starts with the PNG signature and goes on with filler. The CR and LF bytes in the
// signature would be changed if the picture were handled as text on the way, and the comparison
// with the received part would fail.
const QByteArray Picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, '\x05');

// Creates the folder first, because QFile does not create missing folders and the picture lives in
// pics. A later call with the same name replaces the file, which the second test uses to put the
// picture back.
QString scratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(TestHome::scratchFolder()).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The HTML the message editor would save: a merge field, a local picture, the unsubscribe
// token.
const char* const Message =
    "<html><body><p>Dear &lt;&lt;FirstName&gt;&gt;,</p>"
    "<p><img src=\"pics/logo.png\" alt=\"Club logo\"></p>"
    "<p>Leave the list: <a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">unsubscribe</a></p>"
    "</body></html>";

// What prepare() stored, handed back so that a test can load the same signing key or remove its
// file.
struct Broadcast
{
    QString keyFile;
    Deliverability settings;
};

// Two members, the message with its picture, two attachments stored with LF line ends (as an
// older file may hold them), and the account's unsubscribe and DKIM settings.
Broadcast prepare(int port)
{
    // The second address holds a plus sign, which must become %2B in the web address: a bare + in
    // a query is often read as a space.
    SendFixture::makeList("L",
                          {{"ann@x.org", "Ann", "Lee", ""}, {"bob+news@x.org", "Bob", "", ""}});
    // The name matches the relative src in Message, so the picture is found from the folder of the
    // message file.
    scratchFile(QStringLiteral("pics/logo.png"), Picture);
    const QString first = scratchFile(QStringLiteral("terms.pdf"), "%PDF terms");
    const QString second = scratchFile(QStringLiteral("notes.txt"), "notes\n");
    SendFixture::makeEntry("L", SendFixture::writeMessage("news.html", Message), port,
                           "<<FirstName>>", "News for <<FirstName>>", first + "\n" + second + "\n");
    Broadcast b;
    b.keyFile = TestHome::scratchFolder() + QStringLiteral("/dkim.pem");
    EXPECT_TRUE(DkimTestKeys::write(DkimTestKeys::Kind::Rsa2048, b.keyFile));
    // The two addresses differ on purpose. The mailto address has no merge field and so gets the
    // copy's token, while the web address carries the member's address in its place.
    b.settings.unsubscribeMailto = QStringLiteral("leave@club.example");
    b.settings.unsubscribeUrl = QStringLiteral("https://club.example/u?e=<<EmailAdd>>");
    b.settings.dkimDomain = QStringLiteral("club.example");
    b.settings.dkimSelector = QStringLiteral("s2026");
    b.settings.dkimKeyFile = b.keyFile;
    b.settings.returnPath = QStringLiteral("bounce@club.example");
    // The send goes through the command line, so the settings have to be stored under the
    // account's name before it starts.
    AccountDeliverability::save(QStringLiteral("Office"), b.settings);
    return b;
}

} // namespace

TEST(DeliverabilitySendTest, ReceivedCopiesCarryPictureUnsubscribeAndValidSignature)
{
    // The server comes first, because prepare() needs its port for the entry.
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const Broadcast b = prepare(server.port());
    // Loaded from the same key file the send uses, so its DNS record holds the public key that
    // matches the received signatures.
    const auto signer = DkimSigner::load(b.settings.dkimDomain, b.settings.dkimSelector, b.keyFile);

    const CliRun run = runCli({"send", "Club", "L", "news.html"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 2);

    // These three lists are read by the same index as the received mails, so they follow the order
    // of the members in the list.
    const QStringList encoded = {QStringLiteral("ann%40x.org"),
                                 QStringLiteral("bob%2Bnews%40x.org")};
    const QStringList names = {QStringLiteral("Ann"), QStringLiteral("Bob")};
    const QStringList addresses = {QStringLiteral("ann@x.org"), QStringLiteral("bob+news@x.org")};
    CopyTokens tokens;
    for (int i = 0; i < 2; ++i) {
        // Worked out here from address, group and kind, the tokens have to equal those the send
        // put in the copy.
        const QString unsubscribe = tokens.token(addresses[i], "Club", TokenKind::Unsubscribe);
        const QString returnPath = tokens.token(addresses[i], "Club", TokenKind::ReturnPath);
        EXPECT_EQ(received[i].mailFrom, "bounce+" + returnPath + "@club.example");
        // The check succeeds because the send recorded the copy; the token leads back to this
        // member's address.
        EXPECT_EQ(tokens.check(returnPath, TokenKind::ReturnPath)->address, addresses[i]);
        const QByteArray& data = received[i].data;
        const ParsedMail mail = parseMail(data);
        const QByteArray url = "https://club.example/u?e=" + encoded[i].toLatin1();

        // mixed ⊃ related ⊃ alternative; both attachments, though stored with LF line ends.
        EXPECT_EQ(mail.top.type(), "multipart/mixed");
        ASSERT_EQ(mail.parts.size(), 3);
        EXPECT_EQ(mail.parts[1].body, "%PDF terms");
        EXPECT_EQ(mail.parts[2].body, "notes\n");
        const MailPart& related = mail.parts[0];
        ASSERT_EQ(related.type(), "multipart/related");
        const MailPart* picture = related.find("image/png");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->body, Picture);
        const QByteArray id = picture->header("content-id");
        const MailPart* html = related.find("text/html");
        ASSERT_NE(html, nullptr);
        // The Content-ID header has angle brackets around the id, and a cid: address has none, so
        // the first and last characters are cut off.
        EXPECT_TRUE(html->body.contains("src=\"cid:" + id.mid(1, id.size() - 2) + "\""))
            << html->body.constData();
        EXPECT_TRUE(html->body.contains("Dear " + names[i].toUtf8() + ","));
        EXPECT_TRUE(html->body.contains("href=\"" + url + "\"")) << html->body.constData();
        const MailPart* text = related.find("text/plain");
        ASSERT_NE(text, nullptr);
        // The text part is made from the HTML: the picture gives its alt text, the link its text
        // followed by the address in angle brackets, and paragraphs are parted by an empty line.
        // Both values go in through one arg call, so the %40 in the address is not taken for a
        // place marker.
        EXPECT_EQ(
            QString::fromUtf8(text->body),
            QStringLiteral("Dear %1,\r\n\r\nClub logo\r\n\r\nLeave the list: unsubscribe <%2>\r\n")
                .arg(names[i], QString::fromLatin1(url)));

        EXPECT_EQ(mail.top.header("list-unsubscribe"),
                  "<mailto:leave+" + unsubscribe.toLatin1() + "@club.example>, <" + url + ">");
        EXPECT_EQ(mail.top.header("list-unsubscribe-post"), "List-Unsubscribe=One-Click");

        // The bytes go to the file just as received, with their CRLF line ends, because the
        // signature covers them exactly.
        const QString file = scratchFile(QStringLiteral("received%1.eml").arg(i), data);
        QByteArray verdict;
        runTestScript(QStringLiteral("dkim_verify.py"),
                      {file, signer->dnsName(), signer->dnsRecord()}, &verdict);
        EXPECT_EQ(verdict.trimmed(), "valid") << data.left(600).constData();
    }
}

TEST(DeliverabilitySendTest, MissingPictureOrUnreadableKeyStopsBeforeTheFirstMember)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const Broadcast b = prepare(server.port());

    const QString picture = TestHome::scratchFolder() + QStringLiteral("/pics/logo.png");
    // Removed after prepare(), so the entry and its settings are complete and the picture is the
    // one thing missing.
    QFile::remove(picture);
    CliRun run = runCli({"send", "Club", "L", "news.html"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(picture)) << run.err.toStdString();
    // Both counts at zero show that the run ended before a member was sent to or passed over.
    EXPECT_TRUE(run.out.endsWith("sent: 0\nskipped: 0\n")) << run.out.toStdString();

    // The picture is put back first, so that the second run can fail just on the key.
    scratchFile(QStringLiteral("pics/logo.png"), Picture);
    QFile::remove(b.keyFile);
    run = runCli({"send", "Club", "L", "news.html"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(b.keyFile)) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith("sent: 0\nskipped: 0\n"));

    // One check after both runs: the server received nothing from either.
    EXPECT_TRUE(server.messages().isEmpty());
}
