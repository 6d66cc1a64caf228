// Members whose values attack the sender, sent through the real SMTP test server: a value
// naming a file on the sender's disk never brings it along (in the text or in an attribute),
// a value naming a missing picture stops nothing, values that cannot make a copy skip that
// member alone, and names of 1,500 characters give no line over 998 octets. Every part of
// every copy is inspected, and every copy's DKIM signature verified.
#include "MimeParts.h"

#include "broadcast/AccountDeliverability.h"
#include "broadcast/EntryService.h"
#include "compose/DkimSigner.h"
#include "support/CliRunner.h"
#include "support/DkimTestKeys.h"
#include "support/ScratchFiles.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"
#include "support/TestData.h"
#include "support/TestHome.h"
#include "support/TestScript.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QByteArray Logo = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(1500, '\x05');
const QByteArray Secret = "-----BEGIN OPENSSH PRIVATE KEY----- not for anyone's eyes";

// A file of the test's scratch folder with these bytes; its path.
QString scratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchPath(name);
    writeBytes(path, bytes);
    return path;
}

// The HTML of a message: merge fields in the text and in an attribute, the sender's own
// picture, the unsubscribe token.
const char* const Message =
    "<html><body><p>Hello &lt;&lt;FirstName&gt;&gt; &lt;&lt;LastName&gt;&gt;,</p>"
    "<table><tr><td background=\"&lt;&lt;Data1&gt;&gt;\">offer</td></tr></table>"
    "<p><img src=\"pics/logo.png\" alt=\"Club logo\"></p>"
    "<p><a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">unsubscribe</a></p></body></html>";

// The leaf parts of a message, depth first.
void leaves(const MailPart& part, QList<const MailPart*>& out)
{
    if (part.parts.isEmpty())
        out << &part;
    for (const MailPart& child : part.parts)
        leaves(child, out);
}

// A header value as a reader shows it: encoded words decoded, quoted strings unquoted.
QString shown(const QByteArray& value)
{
    QString out;
    bool escaped = false;
    for (const QChar c : decodeHeader(value)) {
        if (escaped || (c != QLatin1Char('\\') && c != QLatin1Char('"')))
            out += c;
        escaped = !escaped && c == QLatin1Char('\\');
    }
    return out;
}

int longestLine(const QByteArray& message)
{
    int longest = 0;
    for (const QByteArray& line : message.split('\n'))
        longest = std::max(longest, int(line.size()) - 1); // without its CR
    return longest;
}

struct Member
{
    QStringList row; // address, first name, last name, Data1 … (as stored)
    QString shownName;
    QString shownText; // how "Hello <<FirstName>> <<LastName>>," reads in the text part
};

} // namespace

TEST(HostileMemberSendTest, MemberValuesNeverActOnTheSendersMachineNorStopTheRun)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QString secret = scratchFile(QStringLiteral("home/.ssh/id_rsa"), Secret);
    scratchFile(QStringLiteral("pics/logo.png"), Logo);

    // Each value repeats the next one's merge field: merged in order they would make a copy
    // of 21 million characters (and a little more in each would fill any memory).
    const QStringList bomb = {"bomb@x.org",
                              "<<Data1>>",
                              "",
                              QStringLiteral("<<Data2>>").repeated(64),
                              QStringLiteral("<<Data3>>").repeated(64),
                              QStringLiteral("<<Data4>>").repeated(64),
                              QString(80, QLatin1Char('x'))};
    const QString noSpaces(1500, QLatin1Char('N'));
    const QString spaced = QStringLiteral("Name ").repeated(300).trimmed();
    const QString wide = QString::fromUtf8("Jörg😀").repeated(250);
    const QString tooLongAddress = QString(300, QLatin1Char('a')) + QStringLiteral("@x.org");
    const QList<Member> members = {
        {{"ann@x.org", "Ann", "Lee"}, "Ann Lee", "Hello Ann Lee,"},
        {{"eve@x.org", "<img src=/etc/hostname>", "Doe", "/etc/hostname"},
         "<img src=/etc/hostname> Doe",
         "Hello <img src=/etc/hostname> Doe,"},
        {{"mallory@x.org", "<img src=\"" + secret + "\">", "X", secret},
         "<img src=\"" + secret + "\"> X",
         "Hello <img src=\"" + secret + "\"> X,"},
        {{"ghost@x.org", "<img src=/nonexistent/x.png>", "Y", "/nonexistent/x.png"},
         "<img src=/nonexistent/x.png> Y",
         "Hello <img src=/nonexistent/x.png> Y,"},
        {bomb, {}, {}},
        {{"long@x.org", noSpaces, "Long"}, noSpaces + " Long", {}},
        {{"spaced@x.org", spaced, "Spaced"}, spaced + " Spaced", {}},
        {{"wide@x.org", wide, "Wide"}, wide + " Wide", {}},
        {{tooLongAddress, "Too", "Long"}, {}, {}},
        {{"zed@x.org", "Zed", "Last"}, "Zed Last", "Hello Zed Last,"},
    };
    QList<TestData::Member> rows;
    for (const Member& m : members)
        rows << m.row;
    TestData::describedList("L", QString(), rows);
    const EntryKey key =
        SendFixture::makeEntry("L", SendFixture::writeMessage("news.html", Message), server.port());
    // A sender's name of 1,200 characters, too.
    const QString senderName = QStringLiteral("Club News of the town ").repeated(55).trimmed();
    BroadcastEntry entry;
    ASSERT_TRUE(EntryService::find(key, entry));
    ASSERT_TRUE(EntryService::updateHeader(
        key, {senderName, entry.to, entry.subject, entry.attachment, entry.filename}));
    Deliverability settings;
    settings.unsubscribeUrl =
        QStringLiteral("https://club.example/u?n=<<FirstName>>&e=<<EmailAdd>>");
    settings.dkimDomain = QStringLiteral("club.example");
    settings.dkimSelector = QStringLiteral("s2026");
    settings.dkimKeyFile = TestHome::scratchFolder() + QStringLiteral("/dkim.pem");
    ASSERT_TRUE(DkimTestKeys::write(DkimTestKeys::Kind::Ed25519, settings.dkimKeyFile));
    AccountDeliverability::save(QStringLiteral("Office"), settings);
    const auto signer =
        DkimSigner::load(settings.dkimDomain, settings.dkimSelector, settings.dkimKeyFile);

    const CliRun run = runCli({"send", "Club", "L", "news.html"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("sent: 8\nskipped: 2\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Skipped (copy cannot be made): bomb@x.org\n"));
    EXPECT_TRUE(run.out.contains("No copy for bomb@x.org: The member's values would make"));
    EXPECT_TRUE(run.out.contains("Skipped (invalid address): " + tooLongAddress + "\n"));

    const auto received = server.messages();
    QStringList expected;
    for (const Member& m : members) {
        if (!m.shownName.isEmpty())
            expected << m.row[0];
    }
    ASSERT_EQ(received.size(), expected.size());
    int copy = 0;
    for (const Member& m : members) {
        if (m.shownName.isEmpty())
            continue;
        const QByteArray& data = received[copy].data;
        const std::string who = m.row[0].toStdString();
        EXPECT_EQ(received[copy].rcptTos, QStringList({m.row[0]})) << who;
        ++copy;
        EXPECT_LE(longestLine(data), 998) << who;

        // Three leaves: the text, the HTML, and the sender's own picture; nothing else.
        const ParsedMail mail = parseMail(data);
        QList<const MailPart*> parts;
        leaves(mail.top, parts);
        ASSERT_EQ(parts.size(), 3) << who;
        EXPECT_EQ(parts[0]->type(), "text/plain") << who;
        EXPECT_EQ(parts[1]->type(), "text/html") << who;
        EXPECT_EQ(parts[2]->type(), "image/png") << who;
        EXPECT_EQ(parts[2]->body, Logo) << who;
        for (const MailPart* part : parts)
            EXPECT_FALSE(part->body.contains(Secret)) << who;

        // The values show as text; the attribute holds the value, not a picture of the copy.
        const QString html = QString::fromUtf8(parts[1]->body);
        EXPECT_TRUE(html.contains("\">Hello " + m.shownName.toHtmlEscaped() + ",</p>"))
            << who << html.left(300).toStdString();
        EXPECT_TRUE(html.contains("background=\"" + m.row.value(3).toHtmlEscaped() + "\"")) << who;
        EXPECT_EQ(html.count("cid:"), 1) << who;
        const QString text = QString::fromUtf8(parts[0]->body);
        if (!m.shownText.isEmpty()) {
            EXPECT_TRUE(text.startsWith(m.shownText + "\r\n")) << who << text.toStdString();
        }

        // The headers carry the whole values, folded, and the signature verifies.
        EXPECT_EQ(shown(mail.top.header("to")), m.shownName + " <" + m.row[0] + ">") << who;
        EXPECT_EQ(decodeHeader(mail.top.header("subject")), "News for " + m.row[1]) << who;
        EXPECT_EQ(shown(mail.top.header("from")), senderName + " <news@club.example>") << who;
        QByteArray verdict;
        runTestScript(QStringLiteral("dkim_verify.py"),
                      {scratchFile(QStringLiteral("received.eml"), data), signer->dnsName(),
                       signer->dnsRecord()},
                      &verdict);
        EXPECT_EQ(verdict.trimmed(), "valid") << who;
    }

    // The skipped members were not recorded: sending again skips them again, and stops at none.
    const CliRun again = runCli({"send", "Club", "L", "news.html"});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.endsWith("sent: 0\nskipped: 2\n")) << again.out.toStdString();
    EXPECT_EQ(server.messages().size(), received.size());
}
