// What comes back is applied only when it answers a copy this database sent: one returns
// mailbox (a real Dovecot) holding forged reports, a poisoned address before a genuine bounce,
// delay notices and an expired message, an address named three times, returns bound by the
// copy's token with nothing quoted, a mailed request to leave and a forged one; each finding
// is checked against a table. A finding the suppression list refuses never blocks the rest,
// on either engine.
#include "broadcast/CopyTokens.h"
#include "broadcast/ReturnsMailbox.h"
#include "compose/BroadcastTag.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/SuppressionList.h"
#include "delivery/PrintedFindings.h"
#include "returns/ReturnsProcessor.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/ImapTestServer.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString Account = QStringLiteral("Shop");
const QString Group = QStringLiteral("Winter sale");
const QString Mark = QStringLiteral("2624297d74ac"); // BroadcastTag of "Winter sale"

QString fixture(const QString& name)
{
    return QStringLiteral(CORVANE_TEST_DATA_DIR "/returns/") + name;
}

QString scratchMessage(const QString& name, const QString& text)
{
    const QString path = QDir(TestHome::scratchFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

struct Recipient
{
    QString address;
    QString action;
    QString status;
};

// A delivery status notification from a mail system to `to`, about the recipients, quoting
// the copy's headers when quotedId is given.
QString report(const QString& to, const QList<Recipient>& recipients,
               const QString& quotedId = QString())
{
    QString text = QStringLiteral("Return-Path: <>\nFrom: Mail Delivery System "
                                  "<MAILER-DAEMON@mx.example>\nTo: %1\nSubject: Undelivered\n"
                                  "Message-ID: <%2@mx.example>\nMIME-Version: 1.0\n"
                                  "Content-Type: multipart/report; report-type=delivery-status; "
                                  "boundary=b\n\n--b\nContent-Type: message/delivery-status\n\n"
                                  "Reporting-MTA: dns; mx.example\n")
                       .arg(to, QString::number(qHash(to + recipients.first().address)));
    for (const Recipient& r : recipients)
        text += QStringLiteral("\nFinal-Recipient: rfc822; %1\nAction: %2\nStatus: %3\n")
                    .arg(r.address, r.action, r.status);
    if (!quotedId.isEmpty())
        text += QStringLiteral("\n--b\nContent-Type: text/rfc822-headers\n\nFrom: Shop News "
                               "<news@shop.example>\nMessage-ID: <%1>\n")
                    .arg(quotedId);
    return text + QStringLiteral("\n--b--\n");
}

QString request(const QString& to, const QString& from)
{
    return QStringLiteral("From: %1\nTo: %2\nSubject: unsubscribe\nMessage-ID: <req.%3@x>\n\n"
                          "Please take me off the list.\n")
        .arg(from, to, QString::number(qHash(to)));
}

void useMailbox(const ImapTestServer& server, const QString& account)
{
    ReturnsMailboxSettings settings;
    settings.server = server.host();
    settings.port = server.plainPort();
    settings.user = QStringLiteral("returns");
    settings.setPassword(QStringLiteral("imap-secret"));
    ReturnsMailbox::save(account, settings);
}

std::unique_ptr<ImapTestServer> serve(const QStringList& messages, const QString& account = Account)
{
    ImapTestServer::Options options;
    options.messages = messages;
    auto server = std::make_unique<ImapTestServer>(options);
    EXPECT_TRUE(server->isRunning()) << server->error().toStdString();
    server->trustCertificate();
    useMailbox(*server, account);
    return server;
}

long long softBounces(const QString& address)
{
    return Connections_DB::gConnection()
        .scalar(QStringLiteral("SELECT count(*) FROM SoftBounce WHERE EmailAdd='%1'").arg(address))
        .toLongLong();
}

const QString NotOurs = QStringLiteral("no copy of this database was sent to it");
const QString NotAlone = QStringLiteral("not applied: the same return names an address no copy "
                                        "it answers was sent to");

// The copies of these tests' fixtures were sent (TestData::sent) before the database keyed
// its marks, so the unkeyed mark they quote answers them.
const QDateTime KeyedSince = QDateTime(QDate(2026, 12, 20), QTime(0, 0), QTimeZone::utc());

QString messageIdOf(const QByteArray& copy)
{
    const qsizetype at = copy.indexOf("\r\nMessage-ID: <");
    const qsizetype from = at + 16;
    return at < 0 ? QString() : QString::fromLatin1(copy.mid(from, copy.indexOf('>', from) - from));
}

} // namespace

TEST(ReturnsBinding, OnlyReturnsOfCopiesThisDatabaseSentChangeAnything)
{
    TestData::marksKeyedSince(KeyedSince);
    TestData::group(Group);
    TestData::storedAccount(Account);
    // Copies recorded as sent, by the list and by their tokens (return path, unsubscribe).
    TestData::sent(Group, "Customers", "news.txt", {"gone@example.net", "slow@busy.example"});
    CopyTokens tokens;
    tokens.record("ann@customer.example", Group);
    tokens.record("bob@customer.example", Group);
    const QString annReturn = tokens.token("ann@customer.example", Group, TokenKind::ReturnPath);
    const QString bobLeave = tokens.token("bob@customer.example", Group, TokenKind::Unsubscribe);
    QString forgedLeave = bobLeave;
    forgedLeave[5] = forgedLeave[5] == 'a' ? 'b' : 'a';

    struct Case
    {
        QString file;
        QStringList findings; // address TAB word TAB status or reason
    };
    const QList<Case> cases = {
        {fixture("forged-report.eml"), {"boss@bigcustomer.example\tunmatched\t" + NotOurs}},
        {fixture("poisoned.eml"), {"victim x@example.com\tunmatched\t" + NotOurs}},
        {fixture("dsn-with-original.eml"), {"Gone@Example.net\thard\t5.1.1"}},
        {fixture("delayed.eml"), {"slow@busy.example\tdelayed\t4.4.1"}},
        {fixture("expired.eml"), {"slow@busy.example\tsoft\t4.4.7"}},
        // One report naming an address three times counts it once.
        {scratchMessage("three.eml", report("returns@shop.example",
                                            {{"slow@busy.example", "failed", "4.2.2"},
                                             {"SLOW@busy.example", "failed", "4.2.2"},
                                             {"slow@busy.example", "failed", "4.2.2"}},
                                            "1.a." + Mark + "@shop.example")),
         {"slow@busy.example\tsoft\t4.2.2"}},
        // Back to the copy's return path with nothing quoted: the token names the copy...
        {scratchMessage("verp.eml", report("bounce+" + annReturn + "@shop.example",
                                           {{"ann@customer.example", "failed", "5.1.1"}})),
         {"ann@customer.example\thard\t5.1.1"}},
        // ... and only its own address.
        {scratchMessage("verp-other.eml", report("bounce+" + annReturn + "@shop.example",
                                                 {{"bob@customer.example", "failed", "5.1.1"}})),
         {"bob@customer.example\tunmatched\t" + NotOurs}},
        {scratchMessage("leave.eml", request("leave+" + bobLeave + "@shop.example",
                                             "Bob <bob@customer.example>")),
         {"bob@customer.example\tunsubscribed\tmailed request"}},
        {scratchMessage("leave-forged.eml", request("leave+" + forgedLeave + "@shop.example",
                                                    "Eve <eve@evil.example>")),
         {}},
        {fixture("auto-reply.eml"), {}},
    };
    QStringList files, expected;
    for (const Case& c : cases) {
        files << c.file;
        expected << c.findings;
    }
    auto server = serve(files);

    const ReturnsReport report = ReturnsProcessor::run(Account);

    EXPECT_EQ(printedFindings(report), expected);
    EXPECT_EQ(report.hard, 2);
    EXPECT_EQ(report.soft, 2);
    EXPECT_EQ(report.delayed, 1);
    EXPECT_EQ(report.unsubscribed, 1);
    EXPECT_EQ(report.unmatched, 3);
    EXPECT_EQ(report.other, 2);
    for (const char* kept : {"boss@bigcustomer.example", "slow@busy.example"})
        EXPECT_FALSE(SuppressionList::contains(kept)) << kept;
    for (const char* gone : {"gone@example.net", "ann@customer.example", "bob@customer.example"})
        EXPECT_TRUE(SuppressionList::contains(gone)) << gone;
    EXPECT_EQ(SuppressionList::count(), 3);
    // The delay counts for nothing; the expired copy and the report of three count once each.
    EXPECT_EQ(softBounces("slow@busy.example"), 2);
    // Every finding is done with; the two others stay unread.
    int unread = 0;
    for (const auto& stored : server->stored())
        unread += stored.seen ? 0 : 1;
    EXPECT_EQ(unread, 2);
}

// A finding the suppression list refuses is listed with the reason; the returns after it in
// the same batch, and every later run, go on.
class ReturnsOnEngines : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ReturnsOnEngines);

TEST_P(ReturnsOnEngines, ARefusedAddressNeverBlocksTheReturnsBehindIt)
{
    TestData::marksKeyedSince(KeyedSince);
    TestData::group(Group);
    TestData::storedAccount(Account);
    TestData::sent(Group, "Customers", "news.txt", {"gone@example.net", "nobody@isp.example"});
    refuseWrites("Suppression", "INSERT", "refused by the owner of the list",
                 "NEW.EmailAdd = 'Gone@Example.net'");
    auto server = serve(
        {fixture("poisoned.eml"), fixture("dsn-with-original.eml"), fixture("plain-550.eml")});

    const ReturnsReport report = ReturnsProcessor::run(Account);

    ASSERT_EQ(report.lines.size(), 3);
    EXPECT_EQ(report.lines[0].word(), "unmatched");
    EXPECT_EQ(report.lines[1].word(), "hard");
    EXPECT_TRUE(report.lines[1].detail().contains("refused by the owner of the list"))
        << report.lines[1].detail().toStdString();
    EXPECT_FALSE(report.lines[1].suppressed);
    EXPECT_TRUE(report.lines[2].suppressed);
    EXPECT_TRUE(SuppressionList::contains("nobody@isp.example"));
    EXPECT_FALSE(SuppressionList::contains("gone@example.net"));
    // All three are done with: a later run has nothing to stumble on.
    EXPECT_TRUE(ReturnsProcessor::run(Account).lines.isEmpty());
}

// The copies of a real send carry keyed marks: a report quoting a copy's Message-ID applies to
// that copy's member alone. Anyone who has received one copy can quote its Message-ID, and the
// unkeyed mark of the group can be made from its name; neither suppresses anyone else, and a
// report that names others too applies to none of them.
TEST(ReturnsBinding, OnlyTheMemberOfAQuotedCopyIsBoundByItsMark)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.isRunning()) << smtp.error().toStdString();
    SendFixture::makeList("Customers", {{"ann@customer.example", "Ann", "", ""},
                                        {"bob@customer.example", "Bob", "", ""},
                                        {"carl@customer.example", "Carl", "", ""},
                                        {"dan@customer.example", "Dan", "", ""}});
    SendFixture::makeEntry("Customers", SendFixture::writeMessage("news.txt", "Hello"),
                           smtp.port());
    const CliRun sent = runCli({"send", "Club", "Customers", "news.txt"});
    ASSERT_EQ(sent.status, 0) << sent.err.toStdString();
    QMap<QString, QString> idOf; // member -> Message-ID of the copy sent to it
    for (const auto& copy : smtp.messages())
        idOf[copy.rcptTos.value(0)] = messageIdOf(copy.data);
    ASSERT_EQ(idOf.size(), 4);
    for (const QString& id : idOf)
        ASSERT_TRUE(BroadcastTag::isKeyed(BroadcastTag::markOf(id))) << id.toStdString();
    const QString unkeyed = "1.2." + BroadcastTag::unkeyedMark("Club") + "@attacker.example";

    struct Case
    {
        QString name;
        QList<Recipient> named;
        QString quotedId;
        QStringList findings;
    };
    const auto failed = [](const QString& address) {
        return Recipient{address, "failed", "5.1.1"};
    };
    const QList<Case> cases = {
        {"genuine",
         {failed("ann@customer.example")},
         idOf["ann@customer.example"],
         {"ann@customer.example\thard\t5.1.1"}},
        {"other-member",
         {failed("carl@customer.example")},
         idOf["bob@customer.example"],
         {"carl@customer.example\tunmatched\t" + NotOurs}},
        {"member-and-others",
         {failed("dan@customer.example"), failed("carl@customer.example"),
          failed("guess@customer.example")},
         idOf["dan@customer.example"],
         {"dan@customer.example\tunmatched\t" + NotAlone,
          "carl@customer.example\tunmatched\t" + NotOurs,
          "guess@customer.example\tunmatched\t" + NotOurs}},
        {"unkeyed-mark",
         {failed("bob@customer.example"), failed("carl@customer.example")},
         unkeyed,
         {"bob@customer.example\tunmatched\t" + NotOurs,
          "carl@customer.example\tunmatched\t" + NotOurs}},
        {"made-up-mark",
         {failed("bob@customer.example")},
         "1.2.abcdefghij234567@club.example",
         {"bob@customer.example\tunmatched\t" + NotOurs}},
    };
    QStringList files, expected;
    for (const Case& c : cases) {
        files << scratchMessage(c.name + ".eml",
                                report("bounce@club.example", c.named, c.quotedId));
        expected << c.findings;
    }
    auto server = serve(files, "Office");

    const ReturnsReport result = ReturnsProcessor::run("Office");

    EXPECT_EQ(printedFindings(result), expected);
    EXPECT_EQ(SuppressionList::count(), 1);
    EXPECT_TRUE(SuppressionList::contains("ann@customer.example"));
}

// Copies sent before the database keyed its marks carry the group's unkeyed mark, and their
// returns still apply: to members recorded as sent in that group before then, and to no member
// sent to since, in any broadcast.
TEST(ReturnsBinding, AnUnkeyedMarkAnswersOnlyCopiesSentBeforeMarksWereKeyed)
{
    TestData::storedAccount(Account);
    TestData::group(Group);
    TestData::group("Spring");
    TestData::marksKeyedSince(KeyedSince);
    const QDateTime before = KeyedSince.addDays(-3).toLocalTime();
    const QDateTime since = KeyedSince.addDays(2).toLocalTime();
    TestData::sent(Group, "Customers", "news.txt", {"old@example.net", "old2@example.net"}, before);
    TestData::sent(Group, "Customers", "news.txt", {"new@example.net"}, since);
    TestData::sent(Group, "Customers", "news.txt", {"again@example.net"}, before);
    TestData::sent("Spring", "Customers", "spring.txt", {"again@example.net"}, since);
    TestData::sent("Spring", "Customers", "spring.txt", {"spring@example.net"}, before);
    const QString winterId = "1.2." + Mark + "@shop.example";
    const QString springId = "1.2." + BroadcastTag::unkeyedMark("Spring") + "@shop.example";

    struct Case
    {
        QString name;
        QString address;
        QString quotedId;
        QString finding;
    };
    const QList<Case> cases = {
        {"sent-before", "old@example.net", winterId, "old@example.net\thard\t5.1.1"},
        {"sent-since", "new@example.net", winterId, "new@example.net\tunmatched\t" + NotOurs},
        {"sent-since-elsewhere", "again@example.net", winterId,
         "again@example.net\tunmatched\t" + NotOurs},
        {"other-group", "old2@example.net", springId, "old2@example.net\tunmatched\t" + NotOurs},
        {"own-group", "spring@example.net", springId, "spring@example.net\thard\t5.1.1"},
    };
    QStringList files, expected;
    for (const Case& c : cases) {
        files << scratchMessage(
            c.name + ".eml",
            report("returns@shop.example", {{c.address, "failed", "5.1.1"}}, c.quotedId));
        expected << c.finding;
    }
    auto server = serve(files);

    const ReturnsReport result = ReturnsProcessor::run(Account);

    EXPECT_EQ(printedFindings(result), expected);
    EXPECT_EQ(SuppressionList::count(), 2);
    EXPECT_TRUE(SuppressionList::contains("old@example.net"));
    EXPECT_TRUE(SuppressionList::contains("spring@example.net"));
}
