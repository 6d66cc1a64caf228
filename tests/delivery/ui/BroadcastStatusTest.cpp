// The broadcast status window and the restart dialog, driven as a user drives them, on a
// scripted mail server in the test and a clock the test moves.
#include "support/SendFixture.h"

#include "StatusWindowSupport.h"

#include "broadcast/EntrySchedule.h"
#include "broadcast/SendingPlan.h"
#include "broadcast/SendingPolicy.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/SuppressionList.h"
#include "run/ui/DueStarts.h"
#include "run/ui/frmBroadResend.h"
#include "run/ui/frmBroadStatus.h"
#include "shell/ui/WindowRoutes.h"
#include "shell/ui/mdiList.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"
#include "transport/SmtpResult.h"

#include "support/SmtpTestServer.h"
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <QTimeZone>
#include <QTimer>
#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

bool waitUntilIdle(ScriptedSending& server, frmBroadStatus& window)
{
    return server.runUntil([&window] { return !window.engine()->isRunning(); });
}

// The server accepts the message whose answer it held back, and answers the next ones at once.
void acceptHeld(ScriptedSending& server)
{
    server.script->holdSends = false;
    for (FakeTransport* transport : server.script->transports) {
        if (transport->inFlight())
            transport->answer(0);
    }
}

// True when a message to that recipient reached the server and waits for its answer.
bool heldAtServer(const ScriptedSending& server, const QString& to)
{
    for (const FakeTransport::Sent& sent : server.script->sent) {
        if (sent.to == to && sent.code < 0)
            return true;
    }
    return false;
}

} // namespace

TEST(BroadcastStatusWindow, StartSendsEveryMemberAndShowsTheRun)
{
    ScriptedSending server;
    SendFixture::makeList("Friends", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), 25);

    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    window.show();
    EXPECT_EQ(window.windowTitle(), " Broadcast Status");
    EXPECT_EQ(child<QLineEdit>(&window, "txtBroadGroup")->text(), "Club");
    EXPECT_EQ(child<QLineEdit>(&window, "txtList")->text(), "Friends");
    EXPECT_EQ(child<QLineEdit>(&window, "txtSender")->text(), "news@club.example");
    EXPECT_EQ(child<QLineEdit>(&window, "txtTotalList")->text(), "3");
    EXPECT_EQ(child<QLineEdit>(&window, "txtSentTotal")->text(), "0");
    EXPECT_FALSE(child<QPushButton>(&window, "cmdStop")->isEnabled());

    QTest::mouseClick(child<QPushButton>(&window, "cmdSend"), Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle(server, window));

    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Completed!");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Corvane");
    QListWidget* status = child<QListWidget>(&window, "lstStatus");
    ASSERT_EQ(status->count(), 3);
    EXPECT_EQ(status->item(0)->text(), "m2@x.org"); // newest on top
    for (int i = 0; i < status->count(); ++i)
        EXPECT_EQ(status->item(i)->checkState(), Qt::Checked);
    EXPECT_GT(child<QListWidget>(&window, "lstLog")->count(), 0);
    EXPECT_EQ(child<QLineEdit>(&window, "txtSentTotal")->text(), "3");
    EXPECT_EQ(child<QLineEdit>(&window, "txtBalTotal")->text(), "0");
    EXPECT_TRUE(child<QPushButton>(&window, "cmdExit")->isEnabled());
    EXPECT_EQ(server.received().size(), 3);

    QTest::mouseClick(child<QPushButton>(&window, "cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// The broadcast manager under the status window counts the entry's members sent as each one is
// recorded, not only once the status window closes.
TEST(BroadcastStatusWindow, TheManagersTotalSentFollowsTheRun)
{
    ScriptedSending server;
    SendFixture::makeList("Friends", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), 25);
    frmBroadMgr manager;
    manager.show();
    ASSERT_TRUE(manager.showGroup(key.group));
    manager.LoadEntries();
    const auto totalSent = [&manager, &key] {
        for (int row = 1; row <= manager.itGrid1->rowCount(); ++row) {
            if (manager.cellText(row, 3) == key.message)
                return manager.cellText(row, 6);
        }
        return QStringLiteral("(no row)");
    };

    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    QStringList shownAtEachSend;
    QObject::connect(window.engine(), &SendEngine::memberSent, window.engine(),
                     [&](const QString&) { shownAtEachSend << totalSent(); });
    window.Start();
    ASSERT_TRUE(waitUntilIdle(server, window));
    ASSERT_EQ(shownAtEachSend.size(), 3);
    EXPECT_EQ(shownAtEachSend.mid(1), QStringList({"1", "2"}));
    EXPECT_EQ(totalSent(), "3"); // the status window still open
}

TEST(BroadcastStatusWindow, RefusesToCloseWhileSending)
{
    ScriptedSending server;
    server.script->holdSends = true; // the server takes its time over each message
    SendFixture::makeList("L", SendFixture::numbered(4));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    window.show();
    window.Start();
    ASSERT_TRUE(window.engine()->isRunning());
    ASSERT_TRUE(server.runUntil([&server] { return heldAtServer(server, "m0@x.org"); }));
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(child<QPushButton>(&window, "cmdStop")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&window, "cmdExit")->isEnabled());
    window.Stop();
    acceptHeld(server);
    ASSERT_TRUE(waitUntilIdle(server, window));
    EXPECT_TRUE(child<QPushButton>(&window, "cmdSend")->isEnabled());
    EXPECT_TRUE(window.close());
}

// Stop while the server holds back its answer to a message: the window waits for the answer
// with Start, Stop and Exit disabled, then shows the member sent and recorded with its lines
// kept; the next Start goes on with the next member, so each member receives one copy.
TEST(BroadcastStatusWindow, StopDuringATransferKeepsTheAcceptedMessage)
{
    ScriptedSending server;
    server.script->holdSends = true;
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    window.show();
    auto* send = child<QPushButton>(&window, "cmdSend");
    auto* stop = child<QPushButton>(&window, "cmdStop");
    auto* exit = child<QPushButton>(&window, "cmdExit");

    QTest::mouseClick(send, Qt::LeftButton);
    // The server has the message and holds back its answer until the test releases it.
    ASSERT_TRUE(server.runUntil([&server] { return heldAtServer(server, "m0@x.org"); }));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(window.engine()->state(), SendState::Stopping);
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(exit->isEnabled());
    window.Start(); // refused while the stop winds down
    EXPECT_EQ(window.engine()->state(), SendState::Stopping);

    acceptHeld(server);
    ASSERT_TRUE(waitUntilIdle(server, window));
    EXPECT_EQ(window.engine()->state(), SendState::Stopped);
    EXPECT_EQ(window.txtStatus->text(), "Stopped");
    EXPECT_EQ(window.txtSentTotal->text(), "1");
    EXPECT_EQ(window.txtBalTotal->text(), "1");
    ASSERT_EQ(window.lstStatus->count(), 1);
    EXPECT_EQ(window.lstStatus->item(0)->checkState(), Qt::Checked);
    EXPECT_GT(window.lstLog->count(), 0);
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(server.received().size(), 1);

    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle(server, window));
    EXPECT_EQ(window.engine()->state(), SendState::Completed);
    EXPECT_EQ(server.received(), QStringList({"m0@x.org", "m1@x.org"}));
    EXPECT_EQ(window.txtSentTotal->text(), "2");
}

// Another program holds the database when a message has gone out: the window says it is
// waiting, and records the message once the database is free.
TEST(BroadcastStatusWindow, SaysItWaitsForTheDatabase)
{
    ScriptedSending server;
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    Database other(Connections_DB::gConnection().filePath());
    other.exec("BEGIN IMMEDIATE");
    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    QStringList logAtRelease;
    QObject::connect(window.engine(), &SendEngine::waitingForDatabase, window.engine(), [&] {
        for (int i = 0; i < window.lstLog->count(); ++i)
            logAtRelease << window.lstLog->item(i)->text();
        other.exec("COMMIT");
    });
    window.Start();
    ASSERT_TRUE(waitUntilIdle(server, window));
    EXPECT_TRUE(logAtRelease.join("\n").contains("Waiting for the database"))
        << logAtRelease.join("\n").toStdString();
    EXPECT_EQ(window.engine()->state(), SendState::Completed);
    EXPECT_EQ(window.txtSentTotal->text(), "2");
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM sendlist").toInt(), 2);
}

// The log reads in order, the newest line at the bottom, and keeps the newest LogLines lines.
TEST(BroadcastStatusWindow, LogKeepsTheNewestLinesInOrder)
{
    SendFixture::makeList("L", {});
    // The port is just a value for the entry: Start is not called, so nothing connects to it.
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key);
    for (int i = 1; i <= frmBroadStatus::LogLines + 5; ++i)
        window.AddLogLine(QString("line %1\r\n").arg(i));
    QListWidget* log = child<QListWidget>(&window, "lstLog");
    ASSERT_EQ(log->count(), frmBroadStatus::LogLines);
    EXPECT_TRUE(log->item(0)->text().endsWith("  line 6"));
    EXPECT_TRUE(log->item(log->count() - 1)
                    ->text()
                    .endsWith(QString("  line %1").arg(frmBroadStatus::LogLines + 5)));
}

namespace {

// Serves the dialog test that replaces the status window; the counts are passed to the dialog
// directly, so no such list or message is created.
const EntryKey Entry{"Club", "Friends", "news.txt"};

} // namespace

// The dialog opens the status window in the chosen mode and steps aside for it: it is not left
// under the status window, nor open once that closes.
TEST(RestartDialog, ShowsTheCountsAndOpensTheChosenMode)
{
    QString openedWith;
    for (const bool again : {false, true}) {
        frmBroadResend dialog(Entry, "4", 10);
        dialog.show();
        bool restartShown = true;
        dialog.setStatusWindowOpener([&](QWidget* parent, const EntryKey& entry, SendMode mode) {
            EXPECT_NE(parent, nullptr);
            restartShown = parent->isVisible();
            openedWith = entry.group + "/" + entry.list + "/" + entry.message + "|" +
                         (mode == SendMode::Continue ? "continue" : "from first");
        });
        EXPECT_EQ(dialog.windowTitle(), " Restart or resend this message");
        EXPECT_EQ(child<QLineEdit>(&dialog, "txtTotal")->text(), "10");
        EXPECT_EQ(child<QLineEdit>(&dialog, "txtSent")->text(), "4");
        EXPECT_EQ(child<QLineEdit>(&dialog, "txtBalance")->text(), "6");
        EXPECT_TRUE(child<QRadioButton>(&dialog, "optSendBal")->isChecked());
        if (again)
            child<QRadioButton>(&dialog, "optSendAll")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(&dialog, "cmdSend"), Qt::LeftButton);
        EXPECT_EQ(openedWith,
                  again ? "Club/Friends/news.txt|from first" : "Club/Friends/news.txt|continue");
        EXPECT_FALSE(restartShown);
        EXPECT_FALSE(dialog.isVisible());
    }

    frmBroadResend neverSent(Entry, QString(), 3);
    EXPECT_EQ(child<QLineEdit>(&neverSent, "txtSent")->text(), "0");
    EXPECT_EQ(child<QLineEdit>(&neverSent, "txtBalance")->text(), "3");

    // A member deleted after the run: no negative balance, and only sending again is offered.
    frmBroadResend shrunk(Entry, "146", 145);
    EXPECT_EQ(child<QLineEdit>(&shrunk, "txtBalance")->text(), "0");
    EXPECT_FALSE(child<QRadioButton>(&shrunk, "optSendBal")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&shrunk, "optSendAll")->isChecked());
}

TEST(RestartDialog, ContinueThroughTheStatusWindowSendsTheBalance)
{
    ScriptedSending server;
    SendFixture::makeList("L", SendFixture::numbered(4));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    // Two members were sent before an interruption.
    {
        frmBroadStatus first(key, SendMode::FromFirst, nullptr, server.parts());
        int sent = 0;
        QObject::connect(first.engine(), &SendEngine::memberSent, first.engine(),
                         [&](const QString&) {
                             if (++sent == 2)
                                 first.Stop();
                         });
        first.Start();
        ASSERT_TRUE(waitUntilIdle(server, first));
    }
    frmBroadResend dialog(key, "2", 4);
    dialog.setStatusWindowOpener([&server](QWidget* parent, const EntryKey& entry, SendMode mode) {
        frmBroadStatus status(entry, mode, parent, server.parts());
        EXPECT_EQ(status.txtSentTotal->text(), "2");
        EXPECT_EQ(status.txtBalTotal->text(), "2");
        status.Start();
        EXPECT_TRUE(waitUntilIdle(server, status));
    });
    dialog.Send();
    EXPECT_EQ(server.received(), QStringList({"m0@x.org", "m1@x.org", "m2@x.org", "m3@x.org"}));
}

TEST(RestartDialog, ExitOfTheStatusWindowClosesTheDialogSafely)
{
    ScriptedSending server;
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    // As the broadcast manager opens it.
    QPointer<frmBroadResend> dialog = new frmBroadResend(key, "0", 2, nullptr, server.parts());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    bool exited = false;
    QTimer::singleShot(0, [&exited, &server] {
        auto* status = qobject_cast<frmBroadStatus*>(QApplication::activeModalWidget());
        ASSERT_TRUE(status);
        status->Start();
        EXPECT_TRUE(waitUntilIdle(server, *status));
        QTest::mouseClick(status->cmdExit, Qt::LeftButton);
        exited = true;
    });
    dialog->Send();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(exited);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(server.received().size(), 2);
}

// Two connections, a member refused with "try later" once, one suppressed and one without an
// address: the window counts down to the retry, shows the skipped count and ticks every
// member sent, whichever connection answered first.
TEST(BroadcastStatusWindow, ShowsSkippedMembersAndTheCountdownToARetry)
{
    ScriptedSending server;
    server.script->replies["m2@x.org"] = {FakeTransport::Reply::tryLater()};
    SendFixture::makeList("Friends", {{"m0@x.org", "A", "", ""},
                                      {"", "B", "", ""},
                                      {"m2@x.org", "C", "", ""},
                                      {"m3@x.org", "D", "", ""},
                                      {"m4@x.org", "E", "", ""}});
    SuppressionList::add(QStringList{"M3@x.org"}, SuppressionReason::Unsubscribed);
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), 25);
    SendingPolicyService::save({2, {1}, false});

    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    window.show();
    QLabel* retry = child<QLabel>(&window, "lblRetry");
    EXPECT_FALSE(retry->isVisibleTo(&window));
    QTest::mouseClick(child<QPushButton>(&window, "cmdSend"), Qt::LeftButton);
    EXPECT_TRUE(server.runUntil([retry, &window] { return retry->isVisibleTo(&window); }));
    EXPECT_EQ(retry->text(), "Temporary failure: trying again in 1 s");
    EXPECT_EQ(child<QLineEdit>(&window, "txtStatus")->text(), "Waiting to retry");
    ASSERT_TRUE(waitUntilIdle(server, window));

    EXPECT_EQ(window.engine()->state(), SendState::Completed);
    EXPECT_EQ(window.txtStatus->text(), "Finished");
    EXPECT_FALSE(retry->isVisibleTo(&window));
    EXPECT_EQ(child<QLineEdit>(&window, "txtSkipped")->text(), "2");
    QListWidget* status = child<QListWidget>(&window, "lstStatus");
    ASSERT_EQ(status->count(), 3);
    for (int i = 0; i < status->count(); ++i)
        EXPECT_EQ(status->item(i)->checkState(), Qt::Checked)
            << status->item(i)->text().toStdString();
    QStringList received = server.received();
    received.sort();
    EXPECT_EQ(received, QStringList({"m0@x.org", "m2@x.org", "m4@x.org"}));
}

// Six members, one suppressed: five copies reach the server, and Sent says five, in the window
// and in the broadcast manager's record of the entry; the skipped member is counted apart and
// remains in the balance.
TEST(BroadcastStatusWindow, SentCountsOnlyTheCopiesTheServerAccepted)
{
    ScriptedSending server;
    SendFixture::makeList("Friends", SendFixture::numbered(6));
    SuppressionList::add(QStringList{"m2@x.org"}, SuppressionReason::Unsubscribed);
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), 25);
    {
        frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
        window.show();
        QTest::mouseClick(child<QPushButton>(&window, "cmdSend"), Qt::LeftButton);
        ASSERT_TRUE(waitUntilIdle(server, window));
        EXPECT_EQ(window.engine()->state(), SendState::Completed);
        EXPECT_EQ(server.received().size(), 5);
        EXPECT_EQ(child<QLineEdit>(&window, "txtSentTotal")->text(), "5");
        EXPECT_EQ(child<QLineEdit>(&window, "txtSkipped")->text(), "1");
        EXPECT_EQ(child<QLineEdit>(&window, "txtBalTotal")->text(), "1");
        QTest::mouseClick(child<QPushButton>(&window, "cmdExit"), Qt::LeftButton);
    }
    frmBroadMgr manager;
    manager.show();
    ASSERT_TRUE(manager.showGroup(key.group));
    manager.LoadEntries();
    QString recorded = "<no row>";
    for (int row = 1; row <= manager.itGrid1->rowCount(); ++row) {
        if (manager.cellText(row, 3) == key.message)
            recorded = manager.cellText(row, 6);
    }
    EXPECT_EQ(recorded, "5");
}

// A run that stops at a member says why in full under the log: the server's own reply to the
// message, or that the server offers no STARTTLS when the account requires it (not a guess at
// a wrong domain).
void expectStopReason(ScriptedSending& server, ConnectionSecurity security, const QString& said)
{
    SendFixture::makeList("Friends", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), 25);
    DeliveryAccount account = *AccountService::find("Office");
    account.security = security;
    ASSERT_EQ(AccountService::update(account), AccountService::SaveOutcome::Saved);

    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    window.show();
    QLabel* failure = child<QLabel>(&window, "lblFailure");
    EXPECT_FALSE(failure->isVisibleTo(&window));
    QTest::mouseClick(child<QPushButton>(&window, "cmdSend"), Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle(server, window));
    EXPECT_EQ(window.engine()->state(), SendState::Failed);
    EXPECT_TRUE(failure->isVisibleTo(&window));
    EXPECT_EQ(failure->text(), said);
}

TEST(BroadcastStatusWindow, ShowsTheServersReplyWhenItRefusesTheMessage)
{
    // The server refuses the message at its end, as SmtpSession reports it.
    ScriptedSending server;
    SmtpResult::CurlOutcome refused;
    refused.sending = true;
    refused.lastReplyCode = 554;
    const QString reply = "554 5.6.0 Message body rejected: line 12 longer than 998 characters";
    server.script->replies["m1@x.org"] = {
        {SmtpResult::MessageError, 554,
         SmtpResult::failureReason(refused, SmtpResult::MessageError, reply)}};
    expectStopReason(server, ConnectionSecurity::Automatic,
                     "Sending stopped: 4 An error has occurred due to a problem with the message "
                     "body or attachments. The server replied: 554 5.6.0 Message body rejected: "
                     "line 12 longer than 998 characters");
}

TEST(BroadcastStatusWindow, SaysTheServerOffersNoStartTls)
{
    // The server offers no STARTTLS to an account that requires it, as SmtpSession reports it.
    ScriptedSending server;
    SmtpResult::CurlOutcome noStartTls;
    noStartTls.curlCode = CURLE_USE_SSL_FAILED;
    server.script->connectCode = SmtpResult::ConversationError;
    server.script->connectReason =
        SmtpResult::failureReason(noStartTls, SmtpResult::ConversationError, QString());
    expectStopReason(server, ConnectionSecurity::StartTls,
                     "Sending stopped: 5 Error initiating the conversation with the mail server. "
                     "The server does not offer STARTTLS, which the account's security "
                     "requires; nothing was sent. Check the port and security with the provider "
                     "of the server.");
}

// The account's quota is used: the window says what the run waits for and until when, its time
// left counts the wait, and Stop ends the wait.
TEST(BroadcastStatusWindow, ShowsTheWaitOfTheSendingPlan)
{
    ScriptedSending server;
    SendFixture::makeList("Friends", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), 25);
    SendingPlan plan = SendingPlans::preset(SendingPlans::Preset::Gmail);
    plan.perDay = 2;
    plan.zone = "Europe/Paris";
    SendingPlans::save("Office", plan);

    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    window.show();
    QLabel* waiting = child<QLabel>(&window, "lblWaiting");
    EXPECT_FALSE(waiting->isVisibleTo(&window));
    QTest::mouseClick(child<QPushButton>(&window, "cmdSend"), Qt::LeftButton);
    ASSERT_TRUE(
        server.runUntil([&window] { return window.engine()->state() == SendState::Waiting; }));

    const QDateTime until = window.engine()->waitingUntil();
    const QString resumes =
        QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(until.toTimeZone(QTimeZone("Europe/Paris")), QStringLiteral("ddd HH:mm"));
    EXPECT_TRUE(waiting->isVisibleTo(&window));
    EXPECT_EQ(waiting->text(),
              "Waiting: the daily quota of Gmail (2) is used; sending resumes on " + resumes);
    EXPECT_EQ(child<QLineEdit>(&window, "txtStatus")->text(), "Waiting for the sending plan");
    window.refreshPace();
    EXPECT_TRUE(window.lblTimeLeft->text().endsWith(". Finishes on " + resumes.left(3) + " about " +
                                                    resumes.mid(4)))
        << window.lblTimeLeft->text().toStdString();
    EXPECT_TRUE(window.lblTimeLeft->text().startsWith("Time left: 2"))
        << window.lblTimeLeft->text().toStdString(); // about 24 hours

    QPushButton* stop = child<QPushButton>(&window, "cmdStop");
    ASSERT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(window.engine()->state(), SendState::Stopped);
    EXPECT_FALSE(waiting->isVisibleTo(&window));
    EXPECT_EQ(server.received().size(), 2);
    EXPECT_EQ(child<QLineEdit>(&window, "txtSkipped")->text(), "0");
}

// While the desktop program runs, an entry whose scheduled time has come starts in a status
// window of its own, once; its schedule is done when the run completes.
TEST(DueStarts, StartsTheDueEntryOnceInAStatusWindow)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("Friends", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), server.port());
    EntrySchedule::schedule(key, QDateTime::currentDateTimeUtc().addSecs(-60), "UTC");
    const EntryKey later = SendFixture::addEntry(
        "Friends", SendFixture::writeMessage("later.txt", "Later <<FirstName>>"));
    EntrySchedule::schedule(later, QDateTime::currentDateTimeUtc().addDays(1), "UTC");

    QWidget main;
    DueStarts starts(&main);
    QList<frmBroadStatus*> windows;
    QObject::connect(&starts, &DueStarts::started, &starts,
                     [&windows](frmBroadStatus* window) { windows << window; });
    starts.check();
    ASSERT_EQ(windows.size(), 1);
    frmBroadStatus* window = windows.front();
    EXPECT_EQ(window->txtList->text(), "Friends");
    EXPECT_EQ(window->txtFileName->text().section('/', -1), "news.txt");
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->engine()->isRunning(); }, 30000));
    EXPECT_EQ(window->engine()->state(), SendState::Completed);
    EXPECT_EQ(server.messages().size(), 3);
    EXPECT_EQ(EntrySchedule::find(key)->state, "done");
    EXPECT_EQ(EntrySchedule::find(later)->state, "waiting");

    starts.check();
    EXPECT_EQ(windows.size(), 1);
    EXPECT_EQ(server.messages().size(), 3);
}

// The manager's routes to the status window, as the program is wired: the window sends through
// the transport and on the clock the program was wired with, whether opened to send or through
// the restart dialog.
void sendThroughTheRoute(bool restart)
{
    ScriptedSending server;
    SendFixture::makeList("Friends", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry(
        "Friends", SendFixture::writeMessage("news.txt", "Hi <<FirstName>>"), 25);
    AppHarness app(AppHarness::Start::Load, server.parts());
    bool sent = false;
    QTimer::singleShot(0, [&sent, &server] {
        auto* status = qobject_cast<frmBroadStatus*>(QApplication::activeModalWidget());
        ASSERT_TRUE(status);
        status->Start();
        EXPECT_TRUE(waitUntilIdle(server, *status));
        QTest::mouseClick(status->cmdExit, Qt::LeftButton);
        sent = true;
    });
    const WindowRoutes::Entry entry{key.group, key.list, key.message, "0", 2};
    if (restart) {
        app.main().routes().openResendWindow(&app.main(), entry);
        auto* dialog = app.find<frmBroadResend>("frmBroadResend");
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->cmdSend, Qt::LeftButton);
    } else {
        app.main().routes().openSendWindow(&app.main(), entry);
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(server.received(), QStringList({"m0@x.org", "m1@x.org"}));
}

TEST(BroadcastStatusWindow, TheSendRouteHandsTheWindowTheProgramsTransport)
{
    sendThroughTheRoute(false);
}

TEST(BroadcastStatusWindow, TheRestartRouteHandsTheWindowTheProgramsTransport)
{
    sendThroughTheRoute(true);
}
