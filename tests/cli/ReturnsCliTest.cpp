// corvane-cli's returns mailbox: the account's IMAP settings from account-create (both
// passwords from standard input) and `bounces` against a real IMAP server.
#include "broadcast/AccountService.h"
#include "broadcast/ReturnsMailbox.h"
#include "datastore/SuppressionList.h"
#include "support/CliRunner.h"
#include "support/ImapTestServer.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::CliRun;
using corvane::test::ImapTestServer;
using corvane::test::runCli;

namespace {

// Creates delivery accounts with a returns mailbox through the command line and reads that mailbox
// with bounces, checking the printed lines, the exit status and what the database holds
// afterwards. accountWords builds the shared account-create arguments; they ask for two passwords
// on standard input, so each caller supplies two lines. The bounces tests fill an IMAP server with
// message files first, then create the account on its port, then run the command. A returned
// address is matched against the copies recorded as sent, so a test that records none sees its
// reports as unmatched.
QStringList accountWords(const QString& name, int imapPort)
{
    return {"account-create",
            name,
            "--from",
            "news@shop.example",
            "--reply",
            "help@shop.example",
            "--server",
            "127.0.0.1",
            "--user",
            "smtp-login",
            "--password-stdin",
            "--imap-server",
            "127.0.0.1",
            "--imap-port",
            QString::number(imapPort),
            "--imap-user",
            "returns",
            "--imap-password-stdin"};
}

} // namespace

TEST(ReturnsCli, AccountCreateStoresTheReturnsMailboxWithTheSecondPasswordLine)
{
    // The first input line becomes the SMTP password and the second the IMAP one; swapping them
    // would fail both clearPassword checks below. No IMAP server runs here, as creating the
    // account only stores the settings.
    const CliRun created =
        runCli(accountWords("Shop", 143) + QStringList{"--imap-folder", "Bounces"},
               "smtp secret\nimap secret\n");
    ASSERT_EQ(created.status, 0) << created.err.toStdString();
    const auto account = AccountService::find("Shop");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->clearPassword(), "smtp secret");
    // The account was created as "Shop" and is looked up as "shop": the letter case of the name
    // does not matter.
    const auto mailbox = ReturnsMailbox::read("shop");
    ASSERT_TRUE(mailbox);
    EXPECT_EQ(mailbox->server, "127.0.0.1");
    EXPECT_EQ(mailbox->port, 143);
    EXPECT_EQ(mailbox->folder, "Bounces");
    // The stored form carries a version prefix and is not the password itself; clearPassword turns
    // it back into the text that was typed.
    EXPECT_TRUE(mailbox->storedPassword.startsWith("enc:v1:"));
    EXPECT_EQ(mailbox->clearPassword(), "imap secret");
    // No option for this was given, so MarkRead is the default.
    EXPECT_EQ(mailbox->after, AfterProcessing::MarkRead);

    // The IMAP options go together; nothing is stored otherwise.
    EXPECT_EQ(runCli({"account-create", "Other", "--from", "a@x.example", "--reply", "b@x.example",
                      "--server", "h", "--imap-server", "imap.x.example"})
                  .status,
              2);
    // The refused command left out the IMAP user and password. Checking for the account shows that
    // the options are judged before anything is written, so no half-made account remains.
    EXPECT_FALSE(AccountService::exists("Other"));
}

TEST(ReturnsCli, BouncesPrintsEachReturnThenTheCountsAndADryRunChangesNothing)
{
    ImapTestServer::Options options;
    for (const char* name : {"dsn-with-original.eml", "auto-reply.eml", "arf-complaint.eml",
                             "delayed.eml", "forged-report.eml"})
        options.messages << QStringLiteral(CORVANE_TEST_DATA_DIR "/returns/") + name;
    ImapTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    server.trustCertificate();
    // Unlike in the test above, this IMAP password is really used: bounces logs in with it.
    ASSERT_EQ(runCli(accountWords("Shop", server.plainPort()), "smtp secret\nimap-secret\n").status,
              0);

    corvane::test::TestData::group("Winter sale");
    corvane::test::TestData::marksKeyedSince(
        QDateTime(QDate(2026, 12, 20), QTime(0, 0), Qt::UTC)); // copies sent before
    corvane::test::TestData::sent(
        "Winter sale", "Customers", "news.txt",
        {"gone@example.net", "complainer@yahoo.example", "slow@busy.example"});

    const QString expected = "Gone@Example.net\thard\t5.1.1\n"
                             "complainer@yahoo.example\tcomplaint\tabuse\n"
                             "slow@busy.example\tdelayed\t4.4.1\n"
                             "boss@bigcustomer.example\tunmatched\tno copy of this database was "
                             "sent to it\n"
                             "hard: 1\nsoft: 0\ndelayed: 1\ncomplaint: 1\nunsubscribed: 0\n"
                             "unmatched: 1\nother: 1\n";
    const CliRun dry = runCli({"bounces", "Shop", "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.out, expected);
    // A dry run must leave both sides alone: nobody is suppressed here, and the real run below
    // still finds the same five messages and prints the same text.
    EXPECT_EQ(SuppressionList::count(), 0);

    const CliRun real = runCli({"bounces", "shop"});
    ASSERT_EQ(real.status, 0) << real.err.toStdString();
    EXPECT_EQ(real.out, expected);
    // Of the four addresses listed, two are now suppressed, so a line in the output does not by
    // itself mean that an address is barred.
    EXPECT_EQ(SuppressionList::count(), 2);

    // The real run has dealt with the messages, so a further run finds none and prints the seven
    // counts as zeros.
    EXPECT_EQ(runCli({"bounces", "Shop"}).out, "hard: 0\nsoft: 0\ndelayed: 0\ncomplaint: 0\n"
                                               "unsubscribed: 0\nunmatched: 0\nother: 0\n");
    const CliRun unknown = runCli({"bounces", "Nobody"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("There is no delivery account 'Nobody'."));
}

// A message the server cannot give is listed once as other with the reason, and the run goes
// on; what came from outside is printed with its control characters escaped, so that a report
// cannot forge a line of the output or drive the terminal.
TEST(ReturnsCli, BouncesListsAMessageSetAsideAndEscapesWhatCameFromOutside)
{
    const QString forged = QDir(corvane::test::TestHome::scratchFolder()).filePath("forged.eml");
    QFile file(forged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The recipient holds a raw escape character followed by "[2J", the terminal sequence that
    // clears the screen. The report is otherwise an ordinary failure notice, so the address
    // reaches the output instead of being dropped as unreadable.
    file.write("Return-Path: <>\nFrom: MAILER-DAEMON@mx.example\nTo: returns@shop.example\n"
               "Subject: Undelivered\nMessage-ID: <forged-ctl@mx.example>\nMIME-Version: 1.0\n"
               "Content-Type: multipart/report; report-type=delivery-status; boundary=b\n\n"
               "--b\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx.example\n\n"
               "Final-Recipient: rfc822; evil\x1b[2J@example.com\nAction: failed\n"
               "Status: 5.1.1\n\n--b--\n");
    file.close();
    ImapTestServer::Options options;
    options.messages = {QStringLiteral(CORVANE_TEST_DATA_DIR "/returns/auto-reply.eml"), forged};
    ImapTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    server.trustCertificate();
    ASSERT_EQ(runCli(accountWords("Shop", server.plainPort()), "smtp secret\nimap-secret\n").status,
              0);
    QDir arrived(server.maildir() + "/new");
    const QStringList files = arrived.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    // Taking every permission away from the first file by name makes the server fail when it is
    // asked for that message. It has to happen after delivery and before bounces runs; the second
    // file stays readable, to show that the run gets past the failure.
    ASSERT_TRUE(QFile::setPermissions(arrived.filePath(files[0]), QFileDevice::Permissions()));

    const CliRun run = runCli({"bounces", "Shop"});

    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The line for the message set aside begins with a tab because no address is known for it. It
    // counts as "other", the forged report as "unmatched", and the exit status is still 0.
    EXPECT_EQ(run.out, "\tother\tset aside (UID 1): the server ended the session when asked for "
                       "it: The returns mailbox server closed the connection.\n"
                       "evil\\x1b[2J@example.com\tunmatched\tno copy of this database was sent "
                       "to it\n"
                       "hard: 0\nsoft: 0\ndelayed: 0\ncomplaint: 0\nunsubscribed: 0\n"
                       "unmatched: 1\nother: 1\n");
    // The message set aside is not tried again, or this run would report it a second time.
    EXPECT_EQ(runCli({"bounces", "Shop"}).out, "hard: 0\nsoft: 0\ndelayed: 0\ncomplaint: 0\n"
                                               "unsubscribed: 0\nunmatched: 0\nother: 0\n");
}
