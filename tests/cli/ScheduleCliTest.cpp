// corvane-cli schedule, schedules and run-due: an entry scheduled for a time starts once at
// that time, also when two programs find it due at once.
#include "support/SendFixture.h"

#include "broadcast/SendingPlan.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/ScratchFiles.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// A minute of the past, in Paris, as --at takes it.
QString minuteAgo()
{
    // The tests pass this with --zone Europe/Paris, so it has to be Paris clock time. The format
    // drops the seconds, which only moves it further back: at 10:30:45 UTC in winter it gives
    // 11:29, which is 105 seconds ago and so already due.
    return QDateTime::currentDateTimeUtc()
        .addSecs(-60)
        .toTimeZone(QTimeZone("Europe/Paris"))
        .toString("yyyy-MM-dd HH:mm");
}

} // namespace

// Each TEST_P of this suite runs once per database engine, as claiming and listing a schedule
// depend on what the database stores.
class ScheduleCli : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ScheduleCli);

TEST_P(ScheduleCli, SchedulesListsAndCancels)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    // No server is started for this port: nothing in this test may get as far as sending.
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), 25);
    EXPECT_EQ(runCli({"schedule", "Club", "L", "m.txt", "--at", "2099-02-01 09:00", "--zone",
                      "Europe/Paris"})
                  .status,
              0);
    EXPECT_EQ(runCli({"schedules"}).out,
              "Club\tL\tm.txt\t2099-02-01 09:00 Europe/Paris\twaiting\n");
    // Nothing is due: run-due sends nothing.
    const CliRun due = runCli({"run-due"});
    EXPECT_EQ(due.status, 0);
    EXPECT_EQ(due.out, "");

    struct Case
    {
        QStringList words;
        int status;
    };
    // Status 2 means the words themselves cannot be used: no time, an unreadable time, or --cancel
    // together with --at. Status 1 means they are well formed but name an unknown zone or entry.
    // The time 02:30 on 2099-03-29 gets 2 because Paris clocks jump from 02:00 to 03:00 that
    // night, so it never occurs.
    const Case cases[] = {
        {{"schedule", "Club", "L", "m.txt"}, 2},
        {{"schedule", "Club", "L", "m.txt", "--at", "tomorrow"}, 2},
        {{"schedule", "Club", "L", "m.txt", "--at", "2099-03-29 02:30", "--zone", "Europe/Paris"},
         2},
        {{"schedule", "Club", "L", "m.txt", "--at", "2099-02-01 09:00", "--zone", "Mars/Olympus"},
         1},
        {{"schedule", "Club", "L", "other.txt", "--at", "2099-02-01 09:00"}, 1},
        {{"schedule", "Club", "L", "m.txt", "--cancel", "--at", "2099-02-01 09:00"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const CliRun run = runCli(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_FALSE(run.err.isEmpty());
    }
    // This succeeds only if the schedule made at the start outlived all the refused commands,
    // among them the one that combined --cancel with --at. Cancelling again fails, as there is
    // nothing left to cancel.
    EXPECT_EQ(runCli({"schedule", "Club", "L", "m.txt", "--cancel"}).status, 0);
    EXPECT_EQ(runCli({"schedules"}).out, "");
    EXPECT_EQ(runCli({"schedule", "Club", "L", "m.txt", "--cancel"}).status, 1);
}

TEST_P(ScheduleCli, DueEntryStartsOnceWhenTwoProgramsRunItAtOnce)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(5));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"),
                           server.port());
    ASSERT_EQ(
        runCli({"schedule", "Club", "L", "m.txt", "--at", minuteAgo(), "--zone", "Europe/Paris"})
            .status,
        0);
    EXPECT_TRUE(runCli({"schedules"}).out.endsWith("\tdue\n"));

    // The first program has found the entry due and is held before it claims it; the second
    // claims and sends it meanwhile.
    const QString pause = scratchPath("claim-pause");
    QProcess first;
    // Only the first program gets the pause variable. Set in the test's own environment, it could
    // hold up the second program as well, and neither would send.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_TEST_CLAIM_PAUSE", pause);
    first.setProcessEnvironment(environment);
    first.start(CORVANE_CLI_PATH, {"--home", TestHome::appFolder(), "run-due"});
    // Waiting for this file makes the overlap certain. Without it the second program might finish
    // before the first had looked, and the first would then simply find nothing due.
    ASSERT_TRUE(waitForFile(pause + ".waiting", first))
        << first.readAllStandardError().toStdString();
    const CliRun second = runCli({"run-due"});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, "Club\tL\tm.txt\nsent: 5\nskipped: 0\n");
    // The file's mere existence releases the first program; it stays empty, and the temporary
    // QFile closes it at once.
    QFile(pause + ".go").open(QIODevice::WriteOnly);
    ASSERT_TRUE(first.waitForFinished(60000));
    // Losing the claim is no error: the first program ends with status 0 and does not even print
    // the entry's name.
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.readAllStandardOutput(), "");

    // Counting per address catches what a total would hide: one member sent to twice and another
    // missed would still make five copies.
    const QMap<QString, int> copies = server.copiesPerAddress();
    EXPECT_EQ(copies.size(), 5);
    for (auto it = copies.begin(); it != copies.end(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // A finished entry stays in the list as done, and a later run-due does not pick it up again.
    EXPECT_TRUE(runCli({"schedules"}).out.endsWith("\tdone\n"));
    EXPECT_EQ(runCli({"run-due"}).out, "");
}

// A scheduled entry that its sending plan holds back stays started until that moment: the next
// run-due before it sends nothing.
TEST_P(ScheduleCli, EntryHeldBackByItsPlanWaitsForTheMoment)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(4));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), server.port());
    // Two copies a day for four members: the run has to stop halfway, with two still to send.
    SendingPlan plan;
    plan.perDay = 2;
    plan.zone = "UTC";
    SendingPlans::save("Office", plan);
    ASSERT_EQ(
        runCli({"schedule", "Club", "L", "m.txt", "--at", minuteAgo(), "--zone", "Europe/Paris"})
            .status,
        0);
    const CliRun first = runCli({"run-due"});
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith("Club\tL\tm.txt\nsent: 2\nskipped: 0\nwaiting: "))
        << first.out.toStdString();
    // The state is "started", neither "due" nor "done", so the entry keeps its place until the
    // plan lets it go on.
    EXPECT_TRUE(runCli({"schedules"}).out.endsWith("\tstarted\n"));
    // The output is wholly empty, without even a repeated "waiting" line: before its moment the
    // entry is not taken up at all, and the server still holds just the first two copies.
    EXPECT_EQ(runCli({"run-due"}).out, "");
    EXPECT_EQ(server.messages().size(), 2);
}
