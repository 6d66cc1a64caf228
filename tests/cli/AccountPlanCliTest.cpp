// corvane-cli account-plan: a delivery account's sending plan, printed and set.
#include "broadcast/SendingPlan.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs account-plan against a stored account and compares its whole output with the expected nine
// lines, so a changed label, order or value shows up. Both tests first create the account with
// this helper, then change the plan step by step; each command works on what the one before it
// stored. The first test follows accepted values and the count of recent copies, the second shows
// that refused commands leave the plan alone.
void createAccount(const QString& name)
{
    const CliRun made = runCli({"account-create", name, "--from", "news@club.example", "--reply",
                                "help@club.example", "--server", "smtp.office365.com"});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
}

// Builds the expected output in the order the command prints it. The values are text, so an empty
// one (no window, no warm-up) stays distinct from "0" (no limit). Passing them to arg() together
// fills the places in one pass, so a percent sign inside a value cannot be taken for a place.
QString planLines(const QString& perMinute, const QString& perHour, const QString& perDay,
                  const QString& window, const QString& zone, const QString& warmupStart,
                  const QString& warmup, const QString& perDomain, const QString& sent)
{
    return QStringLiteral("per-minute\t%1\nper-hour\t%2\nper-day\t%3\nwindow\t%4\nzone\t%5\n"
                          "warmup-start\t%6\nwarmup\t%7\nper-domain-minute\t%8\n"
                          "sent-last-24h\t%9\n")
        .arg(perMinute, perHour, perDay, window, zone, warmupStart, warmup, perDomain, sent);
}

} // namespace

// Adds nothing to EngineTest; it gives the tests a suite name of their own to be instantiated
// under.
class AccountPlanCli : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(AccountPlanCli);

TEST_P(AccountPlanCli, SetsAndPrintsThePlan)
{
    createAccount("Club");
    // The account was created as "Club" and is found as "club". The preset supplies 30 a minute
    // and 10000 a day and leaves the hour unlimited. No option names the warm-up steps, yet the
    // output shows 50 for them.
    const CliRun set = runCli({"account-plan", "club", "--preset", "microsoft365", "--window",
                               "Mon-Fri 08:00-18:00", "--zone", "Europe/Paris", "--warmup-start",
                               "2027-02-01", "--per-domain-minute", "5"});
    ASSERT_EQ(set.status, 0) << set.err.toStdString();
    EXPECT_EQ(set.out, planLines("30", "0", "10000", "Mon-Fri 08:00-18:00", "Europe/Paris",
                                 "2027-02-01", "50", "5", "0"));

    // Copies recorded for the account in the last day, by any program, are counted.
    Connections_DB::OpenDatabase();
    // One copy from a minute ago and one from two days ago: only the first lies within 24 hours,
    // so the count must go from 0 to 1, not 2.
    for (const QDateTime& when : {QDateTime::currentDateTimeUtc().addSecs(-60),
                                  QDateTime::currentDateTimeUtc().addDays(-2)}) {
        Statement add = Connections_DB::gConnection().prepare(
            "INSERT INTO AccountSend (BroadAccount, SentAt, Domain, Token) VALUES ('CLUB', ?1, "
            "'example.org', '')");
        // The time is stored as milliseconds since the epoch in UTC.
        add.bindInt(1, when.toMSecsSinceEpoch());
        add.exec();
    }
    Connections_DB::CloseDatabase();

    // Without options it only prints; 0 or an empty value removes a limit.
    EXPECT_EQ(runCli({"account-plan", "Club"}).out,
              planLines("30", "0", "10000", "Mon-Fri 08:00-18:00", "Europe/Paris", "2027-02-01",
                        "50", "5", "1"));
    // Only the limits named here change: the hour goes from 0 to 200 and the day from 10000 to 0,
    // while 30 a minute, the warm-up start and 5 per domain stay.
    const CliRun changed = runCli({"account-plan", "Club", "--per-day", "0", "--window", "",
                                   "--per-hour", "200", "--warmup", "20,40", "--zone", ""});
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    // With the zone emptied, the plan prints the computer's own zone, which differs between
    // machines and so is looked up.
    const QString systemZone = QString::fromUtf8(QTimeZone::systemTimeZone().id());
    EXPECT_EQ(changed.out,
              planLines("30", "200", "0", "", systemZone, "2027-02-01", "20,40", "5", "1"));
    // Clears the start date and the steps together.
    EXPECT_EQ(runCli({"account-plan", "Club", "--no-warmup"}).out,
              planLines("30", "200", "0", "", systemZone, "", "", "5", "1"));
}

TEST_P(AccountPlanCli, WrongValuesChangeNothing)
{
    createAccount("Club");
    // Gives the plan values that differ from an empty one, so that a refused command which reset
    // it would be noticed.
    ASSERT_EQ(runCli({"account-plan", "Club", "--preset", "gmail"}).status, 0);
    struct Case
    {
        QStringList words;
        int status;
    };
    // Values that cannot be read, and options that contradict each other, end with 2. The zone
    // "Mars/Olympus" is well formed but does not exist, which gives 1.
    const Case cases[] = {
        {{"--preset", "yahoo"}, 2},
        {{"--per-minute", "-1"}, 2},
        {{"--per-day", "lots"}, 2},
        {{"--window", "weekdays"}, 2},
        {{"--warmup", "50,0"}, 2},
        {{"--warmup-start", "1 Feb"}, 2},
        {{"--no-warmup", "--warmup", "50"}, 2},
        {{"--zone", "Mars/Olympus"}, 1},
        {{"extra"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const CliRun run = runCli(QStringList{"account-plan", "Club"} + c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_FALSE(run.err.isEmpty());
    }
    // Read once after all the refused commands: still the preset's 20 a minute and 500 a day, with
    // no window or warm-up.
    EXPECT_EQ(runCli({"account-plan", "Club"}).out,
              planLines("20", "0", "500", "", QString::fromUtf8(QTimeZone::systemTimeZone().id()),
                        "", "", "0", "0"));
    const CliRun missing = runCli({"account-plan", "Nobody"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "The broadcast delivery account 'Nobody' does not exist.\n");
}
