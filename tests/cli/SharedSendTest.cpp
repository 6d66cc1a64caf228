// One broadcast entry sent by several corvane-cli processes at once: on PostgreSQL they share
// its members, each sent exactly once, also when one of them is killed or frozen past its
// lease; on the SQLite file a second sender of the same entry is refused.
#include "support/SendFixture.h"

#include "broadcast/SendingOptions.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int Members = 3000;

// A corvane-cli send of the fixture's entry, running on its own. Its output goes to files: a
// pipe the test reads only once the sender ends would fill up and hold the sender up.
std::unique_ptr<QProcess> startSender(const QStringList& extra = {})
{
    static int number = 0;
    auto sender = std::make_unique<QProcess>();
    const QString base = TestHome::scratchFolder() + QStringLiteral("/sender%1").arg(++number);
    sender->setStandardOutputFile(base + ".out");
    sender->setStandardErrorFile(base + ".err");
    sender->setProperty("output", base);
    sender->start(CORVANE_CLI_PATH,
                  QStringList{"--home", TestHome::appFolder(), "send", "Club", "L", "m.txt"} +
                      extra);
    EXPECT_TRUE(sender->waitForStarted(10000));
    return sender;
}

struct Finished
{
    int status = -1;
    QString out, err;
};

Finished finish(QProcess& sender)
{
    EXPECT_TRUE(sender.waitForFinished(240000)) << "a sender did not finish";
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString base = sender.property("output").toString();
    return {sender.exitCode(), read(base + ".out"), read(base + ".err")};
}

long long sentFigure(const QString& out)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^sent: (\\d+)$"), QRegularExpression::MultilineOption)
            .match(out);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

long long scalar(const QString& sql)
{
    Connections_DB::OpenDatabase();
    return Connections_DB::gConnection().scalar(sql).toLongLong();
}

// Waits until done() holds (another process's progress).
bool waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer limit(60000);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Waits until the database shows the condition.
bool waitUntil(const QString& sql)
{
    return waitFor([&] { return scalar(sql) != 0; });
}

// The copies the server received, by recipient.
QMap<QString, int> copiesOf(const SmtpTestServer& server)
{
    QMap<QString, int> copies;
    for (const auto& message : server.messages()) {
        for (const QString& to : message.rcptTos)
            ++copies[to.toLower()];
    }
    return copies;
}

// Every member got exactly one copy.
void expectEachMemberOnce(const SmtpTestServer& server)
{
    const QMap<QString, int> copies = copiesOf(server);
    EXPECT_EQ(copies.size(), Members);
    int repeated = 0;
    for (auto it = copies.begin(); it != copies.end(); ++it) {
        if (it.value() != 1 && ++repeated <= 5)
            ADD_FAILURE() << it.key().toStdString() << " got " << it.value() << " copies";
    }
    EXPECT_EQ(repeated, 0);
}

// A server that never answers the first recipient m0@x.org the first time: the sender that
// takes the first member holds its claims (or the entry) without sending anything.
SmtpTestServer::Options holdingTheFirstMember()
{
    SmtpTestServer::Options options;
    options.holdRcptOnce = {"m0@x.org"};
    return options;
}

void makeBroadcast(int port, int members = Members, int timeoutSeconds = 0)
{
    SendFixture::makeList("L", SendFixture::numbered(members));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"), port);
    if (timeoutSeconds > 0) {
        SendingOptions options = SendingOptionsService::read();
        options.timeout = timeoutSeconds;
        SendingOptionsService::save(options);
    }
    Connections_DB::CloseDatabase();
}

// Stops the sender (SIGSTOP) at a moment when it has no transaction open. A sender frozen in
// the middle of one would keep rows locked that the others skip, which is another matter than
// a sender held up past its lease. False when the database never showed it settled.
bool freezeOutsideTransactions(QProcess& sender)
{
    const QString others = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                          "current_database() AND pid <> pg_backend_pid() AND ");
    for (;;) {
        ::kill(pid_t(sender.processId()), SIGSTOP);
        // A statement it had sent before the stop is finished by the server.
        if (!waitFor([&] { return scalar(others + "state = 'active'") == 0; }))
            return false;
        if (scalar(others + "state LIKE 'idle in transaction%'") == 0)
            return true;
        ::kill(pid_t(sender.processId()), SIGCONT);
    }
}

// Lets a frozen sender run again when the test ends, whatever happened meanwhile.
struct Thaw
{
    QProcess& sender;
    void now() const { ::kill(pid_t(sender.processId()), SIGCONT); }
    ~Thaw() { now(); }
};

void expectTotals(long long sentBySenders)
{
    EXPECT_EQ(sentBySenders, Members);
    const CliRun entries = runCli({"entries", "Club"});
    EXPECT_TRUE(entries.out.contains(QStringLiteral("L\tm.txt\t%1\t").arg(Members)))
        << entries.out.toStdString();
    // Nothing of the run is left: no claims, no registered senders.
    EXPECT_EQ(scalar("SELECT count(*) FROM SendClaim"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM SendSender"), 0);
}

} // namespace

class SharedSendOnPostgres : public EngineTest
{
};
INSTANTIATE_TEST_SUITE_P(Engines, SharedSendOnPostgres, testing::Values(Engine::Postgres),
                         engineName);

TEST_P(SharedSendOnPostgres, ThreeSendersSendEachMemberExactlyOnce)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    makeBroadcast(server.port());

    std::vector<std::unique_ptr<QProcess>> senders;
    senders.reserve(3);
    for (int i = 0; i < 3; ++i)
        senders.push_back(startSender());
    long long sent = 0;
    for (auto& sender : senders) {
        const Finished done = finish(*sender);
        EXPECT_EQ(done.status, 0) << done.err.toStdString();
        sent += sentFigure(done.out);
    }
    expectEachMemberOnce(server);
    expectTotals(sent);
}

TEST_P(SharedSendOnPostgres, AKilledSendersMembersPassToTheOthersWhenItsLeaseRunsOut)
{
    // The sender that takes the first member holds its claims until it is killed.
    SmtpTestServer server(holdingTheFirstMember());
    ASSERT_TRUE(server.isRunning());
    makeBroadcast(server.port());

    auto victim = startSender({"--lease", "2"});
    ASSERT_TRUE(waitUntil("SELECT count(*) FROM SendClaim WHERE MemberRow IS NOT NULL"));
    std::vector<std::unique_ptr<QProcess>> senders;
    senders.reserve(2);
    // The others keep the usual lease: only the killed one's running out is waited for.
    for (int i = 0; i < 2; ++i)
        senders.push_back(startSender());
    // The others are at work beside it before it dies.
    ASSERT_TRUE(waitUntil("SELECT count(*) FROM sendlist"));
    victim->kill(); // SIGKILL: its claims stay until their lease runs out
    victim->waitForFinished(10000);

    long long sent = 0;
    for (auto& sender : senders) {
        const Finished done = finish(*sender);
        EXPECT_EQ(done.status, 0) << done.err.toStdString();
        sent += sentFigure(done.out);
    }
    expectEachMemberOnce(server);
    expectTotals(sent);
}

// A sender frozen with a copy in flight, long past its lease, while another takes its members
// over: once it runs again it lets its claimed members go before the next one goes out and
// claims afresh. Only the copy in flight at the freeze may go twice, and TotalSent counts the
// members recorded, each once.
TEST_P(SharedSendOnPostgres, AFrozenSenderLetsItsMembersGoOnceItsLeaseHasRunOut)
{
    constexpr int Ten = 10;
    // The server holds the frozen sender's first copy, and the other's copy to m5 until the
    // frozen one runs again.
    SmtpTestServer::Options options;
    options.holdRcptOnce = {"m0@x.org", "m5@x.org"};
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning());
    // The copy in flight outlasts the freeze.
    makeBroadcast(server.port(), Ten, 120);

    auto frozen = startSender({"--lease", "2"});
    ASSERT_TRUE(waitFor([&] { return server.heldRecipients() == QStringList{"m0@x.org"}; }));
    ASSERT_TRUE(freezeOutsideTransactions(*frozen));
    Thaw thaw{*frozen};
    auto other = startSender();
    ASSERT_TRUE(waitFor([&] { return server.heldRecipients().contains("m5@x.org"); }));
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), 5);

    thaw.now();
    server.releaseHeld();
    const Finished first = finish(*frozen);
    const Finished second = finish(*other);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_TRUE(first.out.contains("This sender lost its lease")) << first.out.toStdString();
    EXPECT_LE(first.out.count("went out after its claim had passed to another sender"), 1)
        << first.out.toStdString();

    // Only the copy in flight at the freeze (to m0) went twice.
    const QMap<QString, int> copies = copiesOf(server);
    EXPECT_EQ(copies.size(), Ten);
    for (auto it = copies.begin(); it != copies.end(); ++it)
        EXPECT_EQ(it.value(), it.key() == "m0@x.org" ? 2 : 1) << it.key().toStdString();
    EXPECT_TRUE(first.out.contains("sent: 1\n")) << first.out.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist"), Ten);
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message = 'm.txt'"), Ten);
    EXPECT_EQ(scalar("SELECT count(*) FROM SendClaim"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM SendSender"), 0);
}

TEST_P(SharedSendOnPostgres, SendingAgainWaitsForTheOtherSenders)
{
    SmtpTestServer server(holdingTheFirstMember());
    ASSERT_TRUE(server.isRunning());
    makeBroadcast(server.port(), 3);

    auto busy = startSender();
    ASSERT_TRUE(waitUntil("SELECT count(*) FROM SendClaim"));
    const CliRun again = runCli({"send", "Club", "L", "m.txt", "--again"});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("Sending it again from the first member waits until no other "
                                   "program sends it."))
        << again.err.toStdString();
    busy->kill();
    busy->waitForFinished(10000);
    EXPECT_EQ(server.messages().size(), 0);
}

// On the SQLite file one program at a time sends an entry; one that was killed is known to be
// gone at once (its process no longer exists), so the next send goes ahead.
TEST(SharedSendOnSqlite, ASecondSenderOfTheEntryIsRefusedWithAClearMessage)
{
    SmtpTestServer server(holdingTheFirstMember());
    ASSERT_TRUE(server.isRunning());
    makeBroadcast(server.port(), 3);

    auto busy = startSender();
    // The sender holds the entry's lock file beside the database file.
    const QDeadlineTimer limit(60000);
    while (QDir(TestHome::appFolder()).entryList({"*.send-*.lock"}, QDir::Files).isEmpty()) {
        ASSERT_FALSE(limit.hasExpired());
        QThread::msleep(50);
    }
    for (const QStringList& extra : {QStringList{}, QStringList{"--again"}}) {
        const CliRun second = runCli(QStringList{"send", "Club", "L", "m.txt"} + extra);
        EXPECT_EQ(second.status, 1);
        EXPECT_TRUE(second.err.contains(
            QStringLiteral("This broadcast entry is being sent by the program with process id %1")
                .arg(busy->processId())))
            << second.err.toStdString();
        EXPECT_TRUE(second.out.endsWith("sent: 0\nskipped: 0\n")) << second.out.toStdString();
    }
    busy->kill();
    busy->waitForFinished(10000);

    const CliRun after = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(after.status, 0) << after.err.toStdString();
    EXPECT_EQ(server.messages().size(), 3);
}
