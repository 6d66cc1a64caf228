// Reading a real returns mailbox (Dovecot) and keeping the lists clean: the right
// suppressions from a mailbox of six messages, the non-return left unread, a second run that
// finds nothing new, a crash between the commit and the mark, a dry run, and the failures that
// must change nothing.
#include "returns/ReturnsProcessor.h"
#include "broadcast/AccountService.h"
#include "broadcast/ReturnsMailbox.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/SuppressionList.h"
#include "delivery/PrintedFindings.h"
#include "support/CliRunner.h"
#include "support/ImapTestServer.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"
#include "support/TestData.h"
#include "support/TestHome.h"
#include "transport/ImapConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace corvane;
using namespace corvane::test;
using corvane::Connections_DB::gConnection;

namespace {

const QString Account = QStringLiteral("Shop");

// Paths come back in the order of the names, and that order becomes the order of the messages
// given to the server. The crash test depends on it to know what its first batch of two holds.
QStringList fixtures(const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths << QStringLiteral(CORVANE_TEST_DATA_DIR "/returns/") + name;
    return paths;
}

// Delayed first, so that a batch of two holds a soft bounce and a hard one.
const QStringList SixReturns = {"delayed.eml",          "dsn-with-original.eml", "auto-reply.eml",
                                "dsn-headers-only.eml", "arf-complaint.eml",     "plain-550.eml"};

class ReturnsProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestData::group(QStringLiteral("Winter sale"));
        TestData::listOf(QStringLiteral("Customers"),
                         {QStringLiteral("gone@example.net"), QStringLiteral("slow@busy.example"),
                          QStringLiteral("kept@example.org")});
        TestData::listOf(QStringLiteral("Partners"), {QStringLiteral("gone@example.net")});
        TestData::storedAccount(Account);
        // The copies the fixtures' returns answer, as the broadcast recorded them.
        TestData::marksKeyedSince(
            QDateTime(QDate(2026, 12, 20), QTime(0, 0), Qt::UTC)); // copies sent before
        TestData::sent(
            QStringLiteral("Winter sale"), QStringLiteral("Customers"), QStringLiteral("news.txt"),
            {QStringLiteral("gone@example.net"), QStringLiteral("slow@busy.example"),
             QStringLiteral("kept@example.org"), QStringLiteral("moved.away@contoso.example"),
             QStringLiteral("nobody@isp.example"), QStringLiteral("complainer@yahoo.example")});
    }

    std::unique_ptr<ImapTestServer> start(const QStringList& names,
                                          const QStringList& otherMailboxes = {})
    {
        return startWith(fixtures(names), otherMailboxes);
    }

    std::unique_ptr<ImapTestServer> startWith(const QStringList& paths,
                                              const QStringList& otherMailboxes = {})
    {
        ImapTestServer::Options options;
        options.messages = paths;
        options.otherMailboxes = otherMailboxes;
        auto server = std::make_unique<ImapTestServer>(options);
        EXPECT_TRUE(server->isRunning()) << server->error().toStdString();
        server->trustCertificate();
        return server;
    }

    // The defaults describe a mailbox that works, so a test names only what it changes: the
    // failure cases pass another password or folder, the move test another action.
    void setMailbox(const ImapTestServer& server, int port,
                    AfterProcessing after = AfterProcessing::MarkRead,
                    const QString& password = QStringLiteral("imap-secret"),
                    const QString& folder = QStringLiteral("INBOX"))
    {
        ReturnsMailboxSettings settings;
        settings.server = server.host();
        settings.port = port;
        settings.user = QStringLiteral("returns");
        settings.setPassword(password);
        settings.folder = folder;
        settings.after = after;
        // Set whatever the action is, but start() creates this folder only when it is passed in
        // otherMailboxes.
        settings.moveFolder = QStringLiteral("Processed");
        ReturnsMailbox::save(Account, settings);
    }

    static int seenCount(const QList<ImapTestServer::Stored>& messages)
    {
        return int(
            std::count_if(messages.begin(), messages.end(), [](const auto& m) { return m.seen; }));
    }
    // The message is recognised by its text, not its position, since moving others away changes
    // the list. A message that is no longer there gives false too, so expecting true proves both
    // that it stayed and that it is unread.
    static bool autoReplyUnread(const QList<ImapTestServer::Stored>& messages)
    {
        for (const auto& m : messages) {
            if (m.data.contains("Automatic reply"))
                return !m.seen;
        }
        return false;
    }
    // Counts the rows of an address whatever their date, so a bounce too old to matter shows up
    // here until its row is removed.
    static long long softBounces(const QString& address)
    {
        return gConnection()
            .scalar(
                QStringLiteral("SELECT count(*) FROM SoftBounce WHERE EmailAdd='%1'").arg(address))
            .toLongLong();
    }
    static std::optional<Suppression> suppressionOf(const QString& address)
    {
        for (const Suppression& s : SuppressionList::all()) {
            if (s.address.compare(address, Qt::CaseInsensitive) == 0)
                return s;
        }
        return std::nullopt;
    }
};

// Four of the six messages suppress: three hard bounces and one complaint. The delay and the
// automatic reply add nothing, and the exact count rules out a fifth address.
void expectSixReturnsApplied()
{
    EXPECT_EQ(SuppressionList::count(), 4);
    for (const char* hard :
         {"gone@example.net", "moved.away@contoso.example", "nobody@isp.example"})
        EXPECT_TRUE(SuppressionList::contains(hard)) << hard;
    EXPECT_TRUE(SuppressionList::contains("complainer@yahoo.example"));
    EXPECT_FALSE(SuppressionList::contains("slow@busy.example"));
}

TEST_F(ReturnsProcessorTest, SixMessagesGiveTheRightSuppressionsAndOnlyReturnsAreMarkedRead)
{
    auto server = start(SixReturns);
    setMailbox(*server, server->plainPort());

    const ReturnsReport report = ReturnsProcessor::run(Account);

    // The counters add up to the six messages: 3 hard, 1 delayed, 1 complaint and 1 other, which
    // is the automatic reply.
    EXPECT_EQ(report.hard, 3);
    EXPECT_EQ(report.soft, 0);
    EXPECT_EQ(report.delayed, 1);
    EXPECT_EQ(report.complaint, 1);
    EXPECT_EQ(report.unmatched, 0);
    EXPECT_EQ(report.other, 1);
    expectSixReturnsApplied();
    EXPECT_EQ(softBounces("slow@busy.example"), 0); // a delay is not a bounce

    const auto gone = suppressionOf("gone@example.net");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->reason, SuppressionReason::HardBounce);
    EXPECT_EQ(gone->group, "Winter sale");
    // This is the Message-ID of the copy that was sent, not that of the bounce. Its part
    // 2624297d74ac is the mark of "Winter sale", the group expected above.
    EXPECT_EQ(gone->messageId, "1765703560000.a1b2c3d4e5f6.2624297d74ac@shop.example");
    EXPECT_TRUE(gone->date.isValid());
    EXPECT_EQ(suppressionOf("complainer@yahoo.example")->reason, SuppressionReason::Complaint);
    // The returns traced to a broadcast are kept for its report.
    const QString returnsOfGone = QStringLiteral(
        "SELECT count(*) FROM BroadcastEvent WHERE BroadGroup='Winter sale' AND Kind='hard' AND "
        "EmailAdd='gone@example.net'");
    // The same query runs again after the second run, where a count of 2 would mean that the
    // return had been recorded twice.
    EXPECT_EQ(gConnection().scalar(returnsOfGone).toLongLong(), 1);

    // A line keeps the spelling of the report, so the address is compared without case. Both lists
    // holding the address are expected, although the copy was sent to Customers only.
    for (const ReturnLine& line : report.lines) {
        if (line.address.compare("gone@example.net", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(line.lists, QStringList({"Customers", "Partners"}));
        }
    }

    const auto inbox = server->stored();
    ASSERT_EQ(inbox.size(), 6);
    // The delay notice is among the five marked read: a return is finished with even when it
    // suppresses nobody.
    EXPECT_EQ(seenCount(inbox), 5);
    EXPECT_TRUE(autoReplyUnread(inbox));

    // A second run finds nothing new and does not fetch the message that is not a return.
    ReturnsRunOptions counting;
    // Starting at -1 tells a callback that was never called from one that reported 0 messages.
    long long toFetch = -1;
    // The lambda holds a reference to toFetch, which therefore has to outlive the run below.
    counting.progress.start = [&](long long count) { toFetch = count; };
    // The automatic reply is still unread on the server, so a search for unread messages alone
    // would find it again. Expecting 0 to fetch and 0 others shows that the first run's verdict on
    // it is remembered.
    const ReturnsReport again = ReturnsProcessor::run(Account, counting);
    EXPECT_TRUE(again.lines.isEmpty());
    EXPECT_EQ(again.other, 0);
    EXPECT_EQ(toFetch, 0);
    EXPECT_EQ(SuppressionList::count(), 4);
    EXPECT_EQ(softBounces("slow@busy.example"), 0);
    EXPECT_TRUE(autoReplyUnread(server->stored()));
    EXPECT_EQ(gConnection().scalar(returnsOfGone).toLongLong(), 1);
}

// What the returns taught is obeyed by the next broadcast: the address that bounced for good
// is skipped, the one that was only delayed is still sent to.
TEST_F(ReturnsProcessorTest, ASendAfterProcessingSkipsTheSuppressedMembers)
{
    auto imap = start(SixReturns);
    setMailbox(*imap, imap->plainPort());
    // Has to come before the send, which learns of the bounce only from the suppression stored
    // here.
    ReturnsProcessor::run(Account);

    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.isRunning()) << smtp.error().toStdString();
    SendFixture::makeEntry(QStringLiteral("Customers"),
                           SendFixture::writeMessage(QStringLiteral("m.txt"), QStringLiteral("Hi")),
                           smtp.port());
    const CliRun run = runCli({"send", "Club", "Customers", "m.txt"});
    // A skipped member is not a failure of the send, so the exit status stays 0.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Skipped (suppressed): gone@example.net\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("sent: 2\nskipped: 1\n")) << run.out.toStdString();
    QStringList received;
    for (const auto& message : smtp.messages())
        received << message.rcptTos;
    // What the SMTP server received is checked as well as the printed summary, and in the order of
    // the list.
    EXPECT_EQ(received, QStringList({"slow@busy.example", "kept@example.org"}));
}

TEST_F(ReturnsProcessorTest, ReturnsAreMovedOverStartTlsWhenAskedTo)
{
    // The target folder has to exist on the server under the name that setMailbox() stores as
    // moveFolder.
    auto server = start(SixReturns, {QStringLiteral("Processed")});
    setMailbox(*server, server->plainPort(), AfterProcessing::Move);

    // Caught only to add the server's log to the failure, as the error's own text may not show
    // which IMAP command was refused.
    try {
        ReturnsProcessor::run(Account);
    } catch (const Error& e) {
        FAIL() << e.description().toStdString() << "\n" << server->log().toStdString();
    }

    expectSixReturnsApplied();
    const auto inbox = server->stored();
    // Six messages less the five returns leave the automatic reply, and the five must turn up in
    // the other folder, so none was merely deleted.
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_TRUE(autoReplyUnread(inbox));
    EXPECT_EQ(server->stored(QStringLiteral("Processed")).size(), 5);
}

TEST_F(ReturnsProcessorTest, ACrashBetweenCommitAndMarkNeitherLosesNorRepeatsAReturn)
{
    auto server = start(SixReturns);
    setMailbox(*server, server->plainPort());

    ReturnsRunOptions crashing;
    crashing.batchSize = 2;
    // Thrown after the first batch is in the database and before its messages are marked, this
    // ends the run with the two sides disagreeing.
    crashing.afterCommit = [] { throw Error(99, QStringLiteral("simulated crash")); };
    EXPECT_THROW(ReturnsProcessor::run(Account, crashing), Error);
    // The first batch is committed, the mailbox not yet told.
    EXPECT_TRUE(SuppressionList::contains("gone@example.net"));
    // Had marking come before the commit, a crash between them would lose returns; in this order
    // the worst case is reading them again.
    EXPECT_EQ(seenCount(server->stored()), 0);

    ReturnsRunOptions later;
    later.batchSize = 2;
    const ReturnsReport report = ReturnsProcessor::run(Account, later);
    EXPECT_EQ(report.hard + report.complaint, 3); // the returns of the later batches
    EXPECT_EQ(report.delayed, 1); // listed again: it changed nothing the first time either
    expectSixReturnsApplied();
    // Five includes both messages of the first batch: the later run marks a return it had already
    // applied, or it would come back on every run.
    EXPECT_EQ(seenCount(server->stored()), 5);
    EXPECT_TRUE(autoReplyUnread(server->stored()));
}

TEST_F(ReturnsProcessorTest, ADryRunChangesNeitherTheDatabaseNorTheMailbox)
{
    auto server = start(SixReturns);
    setMailbox(*server, server->plainPort());
    ReturnsRunOptions dry;
    dry.dryRun = true;

    // The report has the same hard and other counts as a real run, so it can be used to preview
    // one.
    const ReturnsReport report = ReturnsProcessor::run(Account, dry);

    EXPECT_EQ(report.hard, 3);
    EXPECT_EQ(report.other, 1);
    EXPECT_EQ(SuppressionList::count(), 0);
    EXPECT_EQ(softBounces("slow@busy.example"), 0);
    EXPECT_EQ(seenCount(server->stored()), 0);
    // A second dry run still finds the 3 hard bounces, so the first did not even remember which
    // messages it had seen.
    EXPECT_EQ(ReturnsProcessor::run(Account, dry).hard, 3);
}

TEST_F(ReturnsProcessorTest, TheThirdSoftBounceWithinThirtyDaysSuppresses)
{
    // The fixture is a soft bounce (4.4.7) dated by this run, so it becomes the third after the
    // two rows inserted below.
    auto server = start({"expired.eml"});
    setMailbox(*server, server->plainPort());
    // Both days lie inside the thirty-day window. The capitals in the stored address check that
    // earlier bounces are found whatever their case.
    for (int day : {20, 3}) {
        gConnection().exec(
            QStringLiteral("INSERT INTO SoftBounce (EmailAdd, [Date], Status) VALUES "
                           "('SLOW@busy.example', '%1', '4.4.1')")
                .arg(QDateTime::currentDateTimeUtc().addDays(-day).toString(Qt::ISODate)));
    }
    // Far outside the window; this row must not be one of the three that suppress.
    gConnection().exec(QStringLiteral(
        "INSERT INTO SoftBounce (EmailAdd, [Date], Status) VALUES ('slow@busy.example', "
        "'2020-01-01T00:00:00Z', '4.4.1')"));

    const ReturnsReport report = ReturnsProcessor::run(Account);

    ASSERT_EQ(report.lines.size(), 1);
    EXPECT_TRUE(report.lines[0].suppressed);
    // Each bounce was soft, but the suppression they lead to together is filed under the hard
    // bounce reason.
    EXPECT_EQ(suppressionOf("slow@busy.example")->reason, SuppressionReason::HardBounce);
    // The three are the rows of 20 and 3 days ago and the one this run added; the helper has no
    // date filter, so the old row must be gone from the table.
    EXPECT_EQ(softBounces("slow@busy.example"), 3); // the one of 2020 no longer counts
}

// A message of about 70 MB: more than the program reads.
QString hugeMessage()
{
    const QString path = QDir(TestHome::scratchFolder()).filePath("huge.eml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("From: Someone <someone@example.com>\r\nTo: returns@shop.example\r\n"
               "Subject: A very large message\r\nMessage-ID: <huge@example.com>\r\n\r\n");
    const QByteArray line = QByteArray(998, 'x') + "\r\n";
    for (qint64 written = 0; written < 70LL * 1024 * 1024; written += line.size())
        file.write(line);
    return path;
}

QStringList keywordsOf(const QList<ImapTestServer::Stored>& messages, const QByteArray& part)
{
    for (const auto& m : messages) {
        if (m.data.contains(part))
            return m.keywords;
    }
    return {"(no such message)"};
}

// A message too large to read is never fetched: it is set aside (listed once as other, flagged
// with a keyword and left unread) and the genuine bounces behind it are applied; later runs
// neither fetch nor list it again, even when the database forgot it.
TEST_F(ReturnsProcessorTest, AMessageTooLargeToReadIsSetAsideAndTheReturnsBehindItApply)
{
    auto server = startWith({hugeMessage(), fixtures({"dsn-with-original.eml"}).first(),
                             fixtures({"plain-550.eml"}).first()});
    setMailbox(*server, server->plainPort());
    ReturnsRunOptions dry;
    dry.dryRun = true;
    const QStringList dryLines = printedFindings(ReturnsProcessor::run(Account, dry));
    EXPECT_TRUE(keywordsOf(server->stored(), "huge@example.com").isEmpty());

    const ReturnsReport report = ReturnsProcessor::run(Account);

    const QStringList lines = printedFindings(report);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("\tother\tset aside (UID 1): 7")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" bytes, more than the 64 MB the program reads"))
        << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1),
              QStringList({"Gone@Example.net\thard\t5.1.1", "nobody@isp.example\thard\t5.1.1"}));
    EXPECT_EQ(dryLines, lines);
    EXPECT_EQ(report.other, 1);
    EXPECT_EQ(report.hard, 2);
    EXPECT_TRUE(SuppressionList::contains("gone@example.net"));
    EXPECT_TRUE(SuppressionList::contains("nobody@isp.example"));
    const auto inbox = server->stored();
    EXPECT_EQ(seenCount(inbox), 2);
    EXPECT_EQ(keywordsOf(inbox, "huge@example.com"), QStringList({"CorvaneSetAside"}));

    // Not fetched again: remembered by the database, and by its keyword when the database has
    // forgotten it.
    for (const bool forget : {false, true}) {
        SCOPED_TRACE(forget ? "forgotten" : "remembered");
        if (forget)
            gConnection().exec(QStringLiteral("DELETE FROM ProcessedReturn"));
        ReturnsRunOptions counting;
        long long toFetch = -1;
        counting.progress.start = [&](long long count) { toFetch = count; };
        const ReturnsReport again = ReturnsProcessor::run(Account, counting);
        EXPECT_EQ(toFetch, 0);
        EXPECT_TRUE(again.lines.isEmpty());
        EXPECT_EQ(again.other, 0);
    }
}

// A message the server cannot read (its file unreadable to the server) is set aside with the
// reason; the returns beside it in its batch are applied all the same, and the next run does
// not stumble on it again.
TEST_F(ReturnsProcessorTest, AMessageTheServerCannotReadIsSetAsideAndTheRestGoesOn)
{
    auto server = start({"dsn-headers-only.eml", "dsn-with-original.eml", "plain-550.eml"});
    setMailbox(*server, server->plainPort());
    QDir arrived(server->maildir() + "/new");
    const QStringList files = arrived.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3);
    ASSERT_TRUE(QFile::setPermissions(arrived.filePath(files[1]), QFileDevice::Permissions()));

    const ReturnsReport report = ReturnsProcessor::run(Account);

    const QStringList lines = printedFindings(report);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString() << server->log().toStdString();
    EXPECT_EQ(lines[0], "moved.away@contoso.example\thard\t5.1.10");
    // Dovecot ends the session when it cannot open a message's file.
    EXPECT_EQ(lines[1], "\tother\tset aside (UID 2): the server ended the session when asked "
                        "for it: The returns mailbox server closed the connection.");
    EXPECT_EQ(lines[2], "nobody@isp.example\thard\t5.1.1");
    EXPECT_EQ(report.other, 1);
    EXPECT_FALSE(SuppressionList::contains("gone@example.net"));
    EXPECT_TRUE(SuppressionList::contains("nobody@isp.example"));
    EXPECT_TRUE(SuppressionList::contains("moved.away@contoso.example"));
    EXPECT_TRUE(ReturnsProcessor::run(Account).lines.isEmpty());
}

// One way for a run to fail. Each row spoils a single setting and leaves the others valid, so the
// expected text can only come from that setting.
struct Failure
{
    friend void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }
    const char* name;
    const char* password;
    const char* folder;
    bool trusted;
    const char* message; // part of the error's text
};

// The parameter comes through WithParamInterface because the base fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ReturnsFailureTest : public ReturnsProcessorTest,
                           public ::testing::WithParamInterface<Failure>
{
};

TEST_P(ReturnsFailureTest, OneClearMessageAndNothingChanged)
{
    const Failure& f = GetParam();
    auto server = start(SixReturns);
    // Done after start(), which makes the server's certificate trusted, and before the run
    // connects. The path names a bundle that does not exist.
    if (!f.trusted)
        qputenv("CURL_CA_BUNDLE", QFile::encodeName(server->folder() + "/no-such-bundle.pem"));
    setMailbox(*server, server->plainPort(), AfterProcessing::MarkRead, f.password, f.folder);
    try {
        ReturnsProcessor::run(Account);
        // ADD_FAILURE records the failure without leaving the test, so the checks below on the
        // database and the mailbox still run.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(f.message)) << e.description().toStdString();
    }
    EXPECT_EQ(SuppressionList::count(), 0);
    EXPECT_EQ(seenCount(server->stored()), 0);
}

// "Bounces" is missing because start() is called without other mailboxes. The name field becomes
// part of the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReturnsFailureTest,
    ::testing::Values(Failure{"RefusedLogin", "wrong", "INBOX", true, "refused the login"},
                      Failure{"MissingFolder", "imap-secret", "Bounces", true,
                              "'Bounces' of the returns mailbox does not exist"},
                      Failure{"UntrustedCertificate", "imap-secret", "INBOX", false,
                              "is not trusted"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// TLS from the first byte on the implicit-TLS port (993 outside the tests); the messages are
// read without being marked read.
TEST(ImapConnection, ImplicitTlsReadsWithoutMarkingRead)
{
    ImapTestServer::Options options;
    options.messages = fixtures({"auto-reply.eml", "plain-550.eml"});
    ImapTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    server.trustCertificate();
    ImapSettings settings;
    settings.host = server.host();
    settings.port = server.tlsPort();
    settings.implicitTlsPort = server.tlsPort();
    settings.user = "returns";
    settings.password = "imap-secret";
    {
        ImapConnection imap(settings);
        EXPECT_FALSE(imap.select("INBOX").isEmpty());
        const QList<qint64> uids = imap.unseen();
        ASSERT_EQ(uids.size(), 2);
        const auto messages = imap.fetch(uids);
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[1].bytes.contains("550 5.1.1 <nobody@isp.example>"));
        EXPECT_FALSE(imap.folderExists("Processed"));
    }
    EXPECT_TRUE(server.log().contains("TLS")) << server.log().toStdString();
    for (const auto& stored : server.stored())
        EXPECT_FALSE(stored.seen);
}

// A login is never sent in the clear to a host that is not loopback: the server offers no
// STARTTLS, so nothing is sent after the greeting but CAPABILITY. The name is never resolved:
// libcurl is told to connect to the loopback port instead.
TEST(ImapConnection, NoLoginInTheClearToANonLoopbackName)
{
    const QString log = QDir(TestHome::scratchFolder()).filePath("plain-imap.log");
    QProcess server;
    server.start("/usr/bin/python3",
                 {CORVANE_TEST_SCRIPTS_DIR "/imap_plain_server.py", "--log", log});
    // The script's first output is the port it listens on, so waiting for it also waits until the
    // server is up.
    ASSERT_TRUE(server.waitForReadyRead(20000));
    const int port = server.readLine().trimmed().toInt();
    // toInt() gives 0 for a line that is not a number, such as an error printed instead of the
    // port.
    ASSERT_GT(port, 0);

    ImapSettings settings;
    settings.host = "mail.shop.example";
    settings.port = 143;
    settings.user = "returns";
    settings.password = "imap-secret";
    settings.connectTo = QString("mail.shop.example:143:127.0.0.1:%1").arg(port);
    try {
        // The constructor itself connects and logs in, so the refusal is thrown here without any
        // further call.
        ImapConnection connection(settings);
        ADD_FAILURE() << "connected";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains("does not offer STARTTLS"))
            << e.description().toStdString();
    }
    QFile sent(log);
    sent.open(QIODevice::ReadOnly);
    // IMAP commands may be written in either case, so the log is raised to capitals and the
    // password is looked for in capitals too. AUTHENTICATE can carry a password encoded, where its
    // plain text would not show, hence the search for the command itself.
    const QByteArray lines = sent.readAll().toUpper();
    EXPECT_FALSE(lines.contains("LOGIN"));
    EXPECT_FALSE(lines.contains("AUTHENTICATE"));
    EXPECT_FALSE(lines.contains("IMAP-SECRET"));
    ::kill(pid_t(server.processId()), SIGTERM);
    // Waits for the script to end, as a QProcess destroyed while its process is running kills it.
    server.waitForFinished(5000);
}

// The plain test server playing a broken one (imap_plain_server.py --misbehave), on a free
// port of 127.0.0.1; stopped by its process id.
class MisbehavingServer
{
public:
    explicit MisbehavingServer(const char* misbehaviour)
    {
        m_process.start("/usr/bin/python3",
                        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one path
                        {CORVANE_TEST_SCRIPTS_DIR "/imap_plain_server.py", "--log",
                         QDir(TestHome::scratchFolder()).filePath("imap.log"), "--misbehave",
                         misbehaviour});
        if (m_process.waitForReadyRead(20000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~MisbehavingServer()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(5000);
    }
    MisbehavingServer(const MisbehavingServer&) = delete;
    MisbehavingServer& operator=(const MisbehavingServer&) = delete;

    bool isRunning() const { return m_port > 0; }
    ImapSettings settings() const
    {
        ImapSettings settings;
        settings.host = "127.0.0.1";
        settings.port = m_port;
        settings.user = "returns";
        settings.password = "imap-secret";
        return settings;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// A server that refuses one message (NO) still gives the others: each message is then asked
// for alone, and the one it refuses comes with the server's answer.
TEST(ImapConnection, AMessageTheServerRefusesComesWithItsAnswer)
{
    MisbehavingServer server("refuse-one");
    ASSERT_TRUE(server.isRunning());
    {
        ImapConnection imap(server.settings());
        EXPECT_EQ(imap.select("INBOX"), "7");
        const QList<qint64> uids = imap.unseen();
        ASSERT_EQ(uids, QList<qint64>({1, 2, 3}));
        for (const bool sizes : {true, false}) {
            SCOPED_TRACE(sizes ? "sizes" : "fetch");
            const auto messages = sizes ? imap.sizes(uids) : imap.fetch(uids);
            ASSERT_EQ(messages.size(), 3);
            for (int i : {0, 1}) {
                EXPECT_EQ(messages[i].uid, i == 0 ? 1 : 3);
                EXPECT_EQ(messages[i].size, 31);
                EXPECT_TRUE(messages[i].problem.isEmpty());
            }
            EXPECT_EQ(messages[1].bytes,
                      sizes ? QByteArray() : "Subject: message 3\r\n\r\nBody 3.\r\n");
            EXPECT_EQ(messages[2].uid, 2);
            EXPECT_EQ(messages[2].problem, "NO message 2 cannot be read");
        }
        EXPECT_TRUE(imap.setAside({2}));
    }
}

// A server that announces a message too large to hold or sends a line without end ends the
// session at once with a clear error: nothing is buffered until the memory runs out, and
// nothing waits for the bytes that would follow.
TEST(ImapConnection, AServerThatSendsTooMuchEndsTheSession)
{
    const struct
    {
        const char* misbehaviour;
        const char* message;
    } cases[] = {
        {"huge-literal", "announced a message of 99999999999 bytes, more than the 64 MB"},
        {"long-line", "sent a line longer than 1 MB"},
    };
    for (const auto& c : cases) {
        MisbehavingServer server(c.misbehaviour);
        ASSERT_TRUE(server.isRunning());
        try {
            ImapConnection imap(server.settings());
            imap.select("INBOX");
            ADD_FAILURE() << c.misbehaviour << ": no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(c.message)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("the session was ended"));
        }
    }
}

} // namespace
