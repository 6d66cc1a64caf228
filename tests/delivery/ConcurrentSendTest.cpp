// Sends beside other sends and other programs: personal copies that never mix, copies that
// cannot be prepared, and a database held by another program's long write.
#include "support/SendFixture.h"

#include "FakeTransport.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "run/SendEngine.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/EventWait.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"
#include "transport/SmtpSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

using Script = FakeTransport::Script;

bool waitFor(const std::function<bool()>& done)
{
    return corvane::test::waitForEvents(done);
}

// Answers the held sends of a run until the copy for the member at index is in flight.
bool holdAtMember(const std::shared_ptr<Script>& server, int index)
{
    for (int k = 1; k <= index + 1; ++k) {
        if (!waitFor([&] { return server->sent.size() == k; }))
            return false;
        if (k <= index)
            server->live->answer(0);
    }
    return true;
}

struct RunLog
{
    QStringList log;
    QStringList errors;
    int waiting = 0;
};

void watch(SendEngine& engine, RunLog& run)
{
    QObject::connect(&engine, &SendEngine::logLine, &engine,
                     [&run](const QString& l) { run.log << l; });
    QObject::connect(&engine, &SendEngine::errorRaised, &engine,
                     [&run](const QString& e) { run.errors << e; });
    QObject::connect(&engine, &SendEngine::waitingForDatabase, &engine, [&run] { ++run.waiting; });
}

void runToRest(SendEngine& engine)
{
    engine.start();
    ASSERT_TRUE(waitFor([&] { return engine.canStart(); }));
}

QString scalar(const QString& sql)
{
    return Connections_DB::gConnection().scalar(sql).toString();
}

// Another program's long write that a record of the entry m.txt must wait for: on SQLite any
// write transaction holds the file; on PostgreSQL one that changed the entry's row.
void beginLongWrite(Database& other)
{
    if (other.isPostgres()) {
        other.exec("BEGIN");
        other.exec("UPDATE mainBroadGroup SET Subject = Subject WHERE Message = 'm.txt'");
        return;
    }
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO sendlist (broadgroup, list_id, message, emailadd, status) "
               "VALUES ('Other', 'X', 'y.txt', 'z@x.org', '1')");
}

} // namespace

// These run once on each database engine.
class ConcurrentSends : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ConcurrentSends);

// Two runs at once whose lists and positions once gave the same copy name ("a b"/"a_b" at the
// same position, "a" at 12 and "a1" at 2): each copy stays its own member's until answered.
TEST_P(ConcurrentSends, EveryCopyBelongsToOneRunAndOneMember)
{
    struct Case
    {
        QString listA;
        int indexA;
        QString listB;
        int indexB;
    };
    const Case cases[] = {{"a b", 0, "a_b", 0}, {"a", 12, "a1", 2}};
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        SendFixture::makeList(c.listA, SendFixture::numbered(c.indexA + 1));
        SendFixture::makeList(c.listB, SendFixture::numbered(c.indexB + 1));
        const QString fileA =
            SendFixture::writeMessage(QString("a%1.txt").arg(n), "A <<FirstName>>");
        const QString fileB =
            SendFixture::writeMessage(QString("b%1.txt").arg(n), "B <<FirstName>>");
        const EntryKey keyA = n == 1 ? SendFixture::makeEntry(c.listA, fileA, 25)
                                     : SendFixture::addEntry(c.listA, fileA);
        const EntryKey keyB = SendFixture::addEntry(c.listB, fileB);

        auto serverA = std::make_shared<Script>();
        auto serverB = std::make_shared<Script>();
        serverA->holdSends = serverB->holdSends = true;
        SendEngine a(keyA, SendMode::FromFirst, FakeTransport::factory(serverA));
        SendEngine b(keyB, SendMode::FromFirst, FakeTransport::factory(serverB));
        a.load();
        b.load();
        a.start();
        ASSERT_TRUE(holdAtMember(serverA, c.indexA));
        b.start();
        ASSERT_TRUE(holdAtMember(serverB, c.indexB));

        // Both copies are on disk at once, each under a name of its own.
        const auto& sentA = serverA->sent.last();
        const auto& sentB = serverB->sent.last();
        EXPECT_NE(sentA.bodyPath, sentB.bodyPath);
        serverB->live->answer(0);
        serverA->live->answer(0);
        ASSERT_TRUE(waitFor([&] { return a.canStart() && b.canStart(); }));
        EXPECT_EQ(a.state(), SendState::Completed);
        EXPECT_EQ(b.state(), SendState::Completed);
        EXPECT_EQ(sentA.bodyAtSend, QString("A F%1").arg(c.indexA).toUtf8())
            << c.listA.toStdString();
        EXPECT_EQ(sentA.bodyAtAnswer, sentA.bodyAtSend) << c.listA.toStdString();
        EXPECT_EQ(sentB.bodyAtSend, QString("B F%1").arg(c.indexB).toUtf8())
            << c.listB.toStdString();
        EXPECT_EQ(sentB.bodyAtAnswer, sentB.bodyAtSend) << c.listB.toStdString();
        EXPECT_TRUE(QDir(TestHome::appFolder() + "/temp").entryList(QDir::Files).isEmpty());
    }
}

// A list name of 270 bytes once made the copy's name too long for the file system.
TEST_P(ConcurrentSends, AListWithAVeryLongNameIsSent)
{
    const QString name = QString(90, QChar(0x90E8)); // 90 CJK characters, 270 bytes in UTF-8
    SendFixture::makeList(name, SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry(name, SendFixture::writeMessage("m.txt", "x"), 25);
    auto server = std::make_shared<Script>();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    engine.load();
    runToRest(engine);
    EXPECT_EQ(engine.state(), SendState::Completed);
    EXPECT_EQ(server->sent.size(), 2);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join("\n").toStdString();
}

// A temp folder that cannot be made: the run fails with the reason instead of sending nothing
// in silence.
TEST_P(ConcurrentSends, ACopyThatCannotBePreparedIsAnErrorWithItsReason)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    QDir(TestHome::appFolder() + "/temp").removeRecursively();
    QFile blocker(TestHome::appFolder() + "/temp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto server = std::make_shared<Script>();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    engine.load();
    runToRest(engine);
    EXPECT_EQ(engine.state(), SendState::Failed);
    EXPECT_TRUE(server->sent.isEmpty());
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_TRUE(run.errors[0].contains("cannot be written")) << run.errors[0].toStdString();
    EXPECT_TRUE(run.errors[0].contains(QDir::toNativeSeparators(TestHome::appFolder() + "/temp")));
    EXPECT_TRUE(run.errors[0].contains("a file of that name is in the way"));
    EXPECT_FALSE(run.log.isEmpty());
}

TEST_P(ConcurrentSends, CliReportsACopyThatCannotBePrepared)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(2));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());
    QDir(TestHome::appFolder() + "/temp").removeRecursively();
    QFile blocker(TestHome::appFolder() + "/temp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("cannot be written")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("a file of that name is in the way")) << run.err.toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
}

// Another connection holds the write lock until the engine says it is waiting: the message
// that went out is recorded once the lock is free, and the run goes on.
TEST_P(ConcurrentSends, RecordingWaitsForAnotherWriter)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    Database other(Connections_DB::gConnection().filePath());
    beginLongWrite(other);

    auto server = std::make_shared<Script>();
    SendEngine engine(key, SendMode::FromFirst, FakeTransport::factory(server));
    RunLog run;
    watch(engine, run);
    QObject::connect(&engine, &SendEngine::waitingForDatabase, &engine, [&] {
        EXPECT_EQ(scalar("SELECT count(*) FROM sendlist WHERE broadgroup='Club'"), "0");
        // The next copy is with the session meanwhile, its end held until the record is in.
        EXPECT_EQ(server->sent.size(), 1);
        EXPECT_EQ(server->heldSends, 1);
        other.exec("COMMIT");
    });
    engine.load();
    runToRest(engine);
    EXPECT_EQ(run.waiting, 1);
    ASSERT_EQ(server->sent.size(), 2);
    EXPECT_EQ(server->sent[1].to, "m1@x.org");
    EXPECT_TRUE(server->sent[1].held);
    EXPECT_TRUE(server->abandonedAhead.isEmpty());
    EXPECT_FALSE(server->heldAnswered);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join("\n").toStdString();
    EXPECT_EQ(engine.state(), SendState::Completed);
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist WHERE broadgroup='Club'"), "2");
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'"), "2");
    EXPECT_TRUE(run.log.join("\n").contains("Waiting for the database"));
}

// Every connection waits for other writers long enough for the program's longest transaction.
TEST(ConcurrentSendsOnSqlite, ConnectionsWaitLongForOtherWriters)
{
    EXPECT_GE(scalar("PRAGMA busy_timeout").toInt(), 10 * 60 * 1000);
}

// corvane-cli send beside another program's long write: the record waits, the CLI says so, and
// the run ends complete.
TEST_P(ConcurrentSends, CliSendWaitsForAnotherWriterAndSaysSo)
{
    SmtpTestServer::Options holding;
    holding.holdRcptOnce = {"m0@x.org"}; // answered when the test has taken the lock
    SmtpTestServer server(holding);
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(3));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), server.port());
    const QString file = Connections_DB::gConnection().filePath();
    Connections_DB::CloseDatabase();

    QProcess sender;
    sender.start(CORVANE_CLI_PATH, {"--home", TestHome::appFolder(), "send", "Club", "L", "m.txt"});
    ASSERT_TRUE(sender.waitForStarted(10000));
    // The first member is with the server (its recipient held unanswered): nothing writes now.
    ASSERT_TRUE(waitFor([&] { return server.heldRecipients().contains("m0@x.org"); }));
    Database other(file);
    beginLongWrite(other);
    server.releaseHeld();
    QByteArray out;
    ASSERT_TRUE(waitFor([&] {
        sender.waitForReadyRead(50);
        out += sender.readAllStandardOutput();
        return out.contains("Waiting for the database") || sender.state() != QProcess::Running;
    }));
    other.exec("COMMIT");
    ASSERT_TRUE(sender.waitForFinished(60000));
    out += sender.readAllStandardOutput();
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("Waiting for the database")) << out.toStdString();
    EXPECT_TRUE(out.endsWith("sent: 3\nskipped: 0\n")) << out.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist WHERE broadgroup='Club'"), "3");
    EXPECT_EQ(server.messages().size(), 3);
}
