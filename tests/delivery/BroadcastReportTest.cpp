// The report of a broadcast: what its runs did (recorded as the engine goes) and, joined by
// the group and the addresses the entry sent to, what came back; on both database engines.
#include "reports/BroadcastReport.h"
#include "broadcast/PlanRules.h"
#include "broadcast/SendingPlan.h"
#include "broadcast/SendingPolicy.h"
#include "core/LocalClock.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/SuppressionList.h"
#include "reports/BroadcastEvents.h"
#include "reports/BroadcastReport.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

class BroadcastReportOnEngines : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(BroadcastReportOnEngines);

TEST_P(BroadcastReportOnEngines, CountsTheRunAndWhatCameBackForItsAddresses)
{
    SmtpTestServer::Options options;
    options.refuseRecipients = {"b@one.example"};
    options.tempFailOnce = {"c@two.example"};
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The member tried again comes before the one refused: a copy queued behind a refused one
    // is abandoned (and sent again) whatever its own first answer was, so c after b would be
    // tried again or not as the answers happen to come in.
    SendFixture::makeList("L", {{"a@one.example", "A", "", ""},
                                {"c@two.example", "C", "", ""},
                                {"no address", "X", "", ""},
                                {"b@one.example", "B", "", ""},
                                {"d@two.example", "D", "", ""}});
    const EntryKey key = SendFixture::makeEntry(
        "L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"), server.port());
    SendingPolicy policy;
    policy.retryPauses = {0};
    policy.skipRefused = true;
    SendingPolicyService::save(policy);
    SuppressionList::add({"d@two.example"}, SuppressionReason::Manual);

    const CliRun send = runCli({"send", "Club", "L", "m.txt"});
    ASSERT_EQ(send.status, 0) << send.out.toStdString() << send.err.toStdString();
    ASSERT_TRUE(send.out.endsWith("sent: 2\nskipped: 3\n")) << send.out.toStdString();

    // Returns traced to the group: only those for addresses this entry sent to count, each
    // address once.
    const QDateTime now = LocalClock::now();
    BroadcastEvents::recordReturn("Club", "a@one.example", "soft", now);
    BroadcastEvents::recordReturn("Club", "A@one.example", "hard", now);
    BroadcastEvents::recordReturn("Club", "c@two.example", "complaint", now);
    BroadcastEvents::recordReturn("Club", "c@two.example", "unsubscribed", now);
    BroadcastEvents::recordReturn("Other", "c@two.example", "hard", now);
    BroadcastEvents::recordReturn("Club", "b@one.example", "hard", now); // never accepted
    SuppressionList::add({"c@two.example", SuppressionReason::Unsubscribed, now, "", "Club", ""});

    const ReportFigures figures = BroadcastReport::figures(key);
    EXPECT_EQ(figures.sent, 2);
    EXPECT_EQ(figures.skipped, 2); // the invalid and the suppressed member
    EXPECT_EQ(figures.refused, 1);
    EXPECT_EQ(figures.retried, 1);
    EXPECT_EQ(figures.hardBounces, 1);
    EXPECT_EQ(figures.softBounces, 1);
    EXPECT_EQ(figures.bounced, 1);
    EXPECT_EQ(figures.complaints, 1);
    EXPECT_EQ(figures.unsubscribed, 1);
    EXPECT_TRUE(figures.first.isValid());
    EXPECT_LE(figures.first, figures.last);

    long long perMinute = 0;
    for (const MinuteFigures& minute : BroadcastReport::sentPerMinute(key))
        perMinute += minute.sent;
    EXPECT_EQ(perMinute, 2);

    const CliRun report = runCli({"report", "Club", "L", "m.txt", "--by-domain"});
    EXPECT_EQ(report.status, 0) << report.err.toStdString();
    EXPECT_EQ(report.out.toStdString(), "sent: 2\nskipped: 2\nrefused: 1\nbounced: 1\n"
                                        "complaints: 1\nunsubscribed: 1\n"
                                        "one.example\t1\t1\t0\ntwo.example\t1\t0\t1\n");
    EXPECT_EQ(runCli({"report", "Club", "L", "gone.txt"}).status, 1);
}

TEST_P(BroadcastReportOnEngines, ANewEntryReportsNothing)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    // Nothing is sent in this test, so no server needs to listen on the port.
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), 25);
    // The totals are printed even when zero, whereas the lists by domain and by minute are empty.
    EXPECT_EQ(BroadcastReport::lines(BroadcastReport::figures(key)).join('|'),
              "sent: 0|skipped: 0|refused: 0|bounced: 0|complaints: 0|unsubscribed: 0");
    EXPECT_TRUE(BroadcastReport::byDomain(key).isEmpty());
    EXPECT_TRUE(BroadcastReport::sentPerMinute(key).isEmpty());
}

// Events of a run are written in batches; those held back while the database refused them are
// all written, each once, when it takes them again.
TEST_P(BroadcastReportOnEngines, EventsHeldBackAreAllWrittenLater)
{
    Database& db = Connections_DB::gConnection();
    // No list or entry is created for this key; events are recorded under the names alone.
    const EntryKey key{"Club", "L", "m.txt"};
    // Set up before the first event, so a batch written during the loop is refused as well as the
    // final flush.
    refuseWrites("BroadcastEvent", "INSERT", "busy");
    BroadcastEvents events(key);
    for (int i = 0; i < 150; ++i)
        events.sent(QString("m%1@x.org").arg(i));
    // A refused flush reports false and must keep its events, since the same object has to deliver
    // them below.
    EXPECT_FALSE(events.flush());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM BroadcastEvent").toInt(), 0);

    // PostgreSQL needs the table named when a trigger is dropped; SQLite does not accept that
    // clause.
    db.exec(db.isPostgres() ? "DROP TRIGGER refuse_broadcastevent ON BroadcastEvent"
                            : "DROP TRIGGER refuse_broadcastevent");
    EXPECT_TRUE(events.flush());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM BroadcastEvent WHERE BroadGroup='Club' AND "
                        "List_ID='L' AND Message='m.txt' AND Kind='sent'")
                  .toInt(),
              150);
    // Together with the 150 rows counted above, 150 different addresses mean that none was lost or
    // written twice.
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT EmailAdd) FROM BroadcastEvent").toInt(), 150);
    // The domain is stored in a column of its own, taken from the part after the @; the last of
    // the 150 addresses stands for the rest.
    EXPECT_EQ(db.scalar("SELECT Domain FROM BroadcastEvent WHERE EmailAdd='m149@x.org'").toString(),
              "x.org");
}

// Under a sending plan the report says how many are left and when the last of them goes, and
// counts the copies per day.
TEST_P(BroadcastReportOnEngines, ShowsCopiesPerDayAndWhenTheRestGoes)
{
    SendFixture::makeList("L", SendFixture::numbered(5));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), 25);
    Database& db = Connections_DB::gConnection();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Two copies on two days (noon UTC is the same day in the test's zone), one address
    // suppressed: two are left.
    int n = 0;
    for (const char* day : {"2027-01-04T12:00:00Z", "2027-01-05T12:00:00Z"}) {
        const QString address = QString("m%1@x.org").arg(n++);
        db.exec(QString("INSERT INTO BroadcastEvent (BroadGroup, List_ID, Message, EmailAdd, "
                        "Domain, Kind, [Date], Detail) VALUES ('Club', 'L', 'm.txt', '%1', "
                        "'x.org', 'sent', '%2', '')")
                    .arg(address, day));
        db.exec(QString("INSERT INTO sendlist (broadgroup, list_id, message, emailadd, "
                        "lastupdated, status) VALUES ('Club', 'L', 'm.txt', '%1', '', '')")
                    .arg(address));
    }
    SuppressionList::add(QStringList{"M4@x.org"}, SuppressionReason::Manual);

    const QList<DayFigures> days = BroadcastReport::sentPerDay(key);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(BroadcastReport::dayLines(days).join('|'), "2027-01-04\t1|2027-01-05\t1");
    EXPECT_EQ(BroadcastReport::rest(key, now).remaining, 2);
    EXPECT_FALSE(BroadcastReport::rest(key, now).goesBy.isValid()); // no plan holds them

    // One a day, and the day's copy went an hour ago: the two go in a day and in two.
    SendingPlan plan;
    plan.perDay = 1;
    plan.zone = "UTC";
    SendingPlans::save("Office", plan);
    const QDateTime hourAgo = now.addSecs(-3600);
    db.exec(QString("INSERT INTO AccountSend (BroadAccount, SentAt, Domain, Token) VALUES "
                    "('Office', %1, 'x.org', '')")
                .arg(hourAgo.toMSecsSinceEpoch()));
    const RestFigures rest = BroadcastReport::rest(key, now);
    EXPECT_EQ(rest.remaining, 2);
    EXPECT_EQ(rest.goesBy, hourAgo.addDays(2));

    const CliRun report = runCli({"report", "Club", "L", "m.txt", "--by-day"});
    EXPECT_EQ(report.status, 0) << report.err.toStdString();
    EXPECT_EQ(report.out, "sent: 2\nskipped: 0\nrefused: 0\nbounced: 0\ncomplaints: 0\n"
                          "unsubscribed: 0\nrest: 2\t" +
                              PlanRules::stampText(plan, hourAgo.addDays(2)) +
                              "\n2027-01-04\t1\n2027-01-05\t1\n");
}
