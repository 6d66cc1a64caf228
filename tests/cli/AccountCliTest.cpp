// corvane-cli's delivery accounts: port and security of their own, addresses checked, and
// account-test against real servers.
#include "support/SendFixture.h"

#include "broadcast/AccountService.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/ScratchFiles.h"
#include "support/SmtpTestServer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

using Security = SmtpTestServer::Security;

// Trusts the test CA of every server given (each server makes its own).
void trustAll(const QList<const SmtpTestServer*>& servers)
{
    // The variable set below names one file, so the certificates of the servers are written one
    // after another into a single bundle, which the PEM format allows. A failed ASSERT in here
    // ends only this helper; the calling test goes on and would then fail at its first TLS
    // connection.
    const QString bundle = scratchPath("ca-bundle.pem");
    QFile out(bundle);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const SmtpTestServer* server : servers) {
        QFile ca(server->caCertificate());
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly)) << ca.fileName().toStdString();
        out.write(ca.readAll());
    }
    // Closing writes out what is still buffered, so the bundle is complete before a command reads
    // it.
    out.close();
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(bundle));
}

// Without a user and password the options describe a server that the tests reach without logging
// in.
SmtpTestServer::Options serverWith(Security security, const QString& user = QString(),
                                   const QString& password = QString())
{
    SmtpTestServer::Options options;
    options.security = security;
    options.user = user;
    options.password = password;
    return options;
}

// Starts with the command and the account name and holds what the tests here share: both
// addresses, the server and the port. Callers append security and login options, and leaving out
// --security lets the port decide.
QStringList accountWords(const QString& name, const QString& host, int port)
{
    return {"account-create", name, "--from", "news@club.example",  "--reply", "help@club.example",
            "--server",       host, "--port", QString::number(port)};
}

// For tests that need no particular database engine. The CA variable belongs to the whole process,
// so it is removed after each test; otherwise later tests would go on trusting, or looking for,
// this test's bundle.
class AccountCli : public testing::Test
{
protected:
    void TearDown() override { qunsetenv("CURL_CA_BUNDLE"); }
};

// Same clean-up for tests that run on the database engines. This TearDown replaces the one in
// EngineTest, which therefore has to be called by hand, or the engine's own clean-up would be
// skipped.
class AccountCliOnEngines : public EngineTest
{
protected:
    void TearDown() override
    {
        qunsetenv("CURL_CA_BUNDLE");
        EngineTest::TearDown();
    }
};
// A TEST_P suite has no runs of its own until it is instantiated with parameters, which this macro
// does.
CORVANE_ON_BOTH_ENGINES(AccountCliOnEngines);

} // namespace

// Two providers on two ports side by side: each account's copies go to its own server with its
// own security, whatever the global port says; a test copy goes the same way.
TEST_P(AccountCliOnEngines, EachAccountSendsThroughItsOwnPortAndSecurity)
{
    // The servers differ in port, kind of TLS and login, so each received message shows by itself
    // whether the right account's settings were used.
    SmtpTestServer startTls(serverWith(Security::StartTls, "ann", "secret-a"));
    SmtpTestServer implicitTls(serverWith(Security::ImplicitTls));
    ASSERT_TRUE(startTls.isRunning()) << startTls.error().toStdString();
    ASSERT_TRUE(implicitTls.isRunning()) << implicitTls.error().toStdString();
    trustAll({&startTls, &implicitTls});

    // The lists have different lengths on purpose: if the accounts were mixed up, the servers
    // would receive 3 and 2 copies instead of 2 and 3.
    SendFixture::makeList("LA", SendFixture::numbered(2));
    SendFixture::makeList("LB", SendFixture::numbered(3));
    const QString message = SendFixture::writeMessage("m.txt", "Hi <<FirstName>>");
    // The global port leads nowhere: only the accounts' own ports can work.
    SendFixture::makeEntry("LA", message, SmtpTestServer::closedPort());
    SendFixture::addEntry("LB", message);

    // The password goes in through standard input, which keeps it out of the argument list that
    // other processes can see. The line break ends the input and is not part of the password, as
    // the login check further down shows.
    const CliRun a =
        runCli(accountWords("Provider A", "127.0.0.1", startTls.port()) +
                   QStringList{"--security", "starttls", "--user", "ann", "--password-stdin"},
               "secret-a\n");
    ASSERT_EQ(a.status, 0) << a.err.toStdString();
    const CliRun b = runCli(accountWords("Provider B", "localhost", implicitTls.port()) +
                            QStringList{"--security", "tls"});
    ASSERT_EQ(b.status, 0) << b.err.toStdString();
    // The entries were made with another account, so each is switched to its provider here, after
    // both accounts have been created. An entry is found by its group, list and message file
    // together.
    ASSERT_TRUE(EntryService::replaceAccount({"Club", "LA", "m.txt"}, "Provider A"));
    ASSERT_TRUE(EntryService::replaceAccount({"Club", "LB", "m.txt"}, "Provider B"));

    const CliRun sentA = runCli({"send", "Club", "LA", "m.txt"});
    EXPECT_EQ(sentA.status, 0) << sentA.out.toStdString() << sentA.err.toStdString();
    // Only the closing totals are compared, so lines printed before them may change freely.
    EXPECT_TRUE(sentA.out.endsWith("sent: 2\nskipped: 0\n")) << sentA.out.toStdString();
    const CliRun sentB = runCli({"send", "Club", "LB", "m.txt"});
    EXPECT_EQ(sentB.status, 0) << sentB.out.toStdString() << sentB.err.toStdString();
    EXPECT_TRUE(sentB.out.endsWith("sent: 3\nskipped: 0\n")) << sentB.out.toStdString();
    const CliRun testCopy = runCli({"send-test", "Club", "LB", "m.txt", "--to", "me@club.example"});
    EXPECT_EQ(testCopy.status, 0) << testCopy.out.toStdString() << testCopy.err.toStdString();

    const auto atA = startTls.messages();
    const auto atB = implicitTls.messages();
    ASSERT_EQ(atA.size(), 2);
    // Three copies for the list LB plus the one test copy.
    ASSERT_EQ(atB.size(), 4);
    for (const auto& received : atA) {
        EXPECT_TRUE(received.tls);
        // Server A saw the login given to its account, while server B below must see none, so
        // credentials do not spill from one account to the other.
        EXPECT_EQ(received.login, "ann");
    }
    for (const auto& received : atB) {
        EXPECT_TRUE(received.tls);
        EXPECT_EQ(received.login, "");
    }
    // The test copy was sent last, so it is the last one received, and its only recipient is the
    // --to address, not a member of the list.
    EXPECT_EQ(atB.last().rcptTos, QStringList{"me@club.example"});
}

// account-create checks what it stores: addresses, port, security.
TEST_P(AccountCliOnEngines, AccountCreateRefusesWrongAddressesPortsAndSecurity)
{
    // Used only at the end, where an unencrypted account has to deliver a real message.
    SmtpTestServer plain;
    ASSERT_TRUE(plain.isRunning());
    // One refused command. In these cases the status is 2 when an option's value is outside what
    // the option takes, such as port 0 or security "ssl", and 1 when the words can be read but the
    // account is turned down.
    struct Case
    {
        QStringList words;
        int status;
        QString error; // a part of the one line on standard error
    };
    // The host is deliberately not a loopback address, which is what makes "--security none" wrong
    // in the third case.
    const QStringList base = {"--server", "smtp.club.example"};
    const Case cases[] = {
        {{"--from", "news-at-example", "--reply", "help@club.example"},
         1,
         "The sender (From:) address 'news-at-example' is not an e-mail address."},
        {{"--from", "news@club.example", "--reply", "help at club"},
         1,
         "The reply-to (Reply To:) address 'help at club' is not an e-mail address."},
        {{"--from", "news@club.example", "--reply", "help@club.example", "--security", "none"},
         1,
         "allowed only to a server on this computer"},
        {{"--from", "news@club.example", "--reply", "help@club.example", "--port", "0"},
         2,
         "--port takes a number from 1 to 65535"},
        {{"--from", "news@club.example", "--reply", "help@club.example", "--security", "ssl"},
         2,
         "--security takes tls, starttls or none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const CliRun run = runCli(QStringList{"account-create", "Bad"} + c.words + base);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
    // All the refused commands use the same name, so this one check shows that none of them stored
    // anything.
    EXPECT_FALSE(AccountService::exists("Bad"));

    // No encryption is fine to a server on this computer, and the port alone picks the
    // security: 465 TLS, any other STARTTLS.
    ASSERT_EQ(
        runCli(accountWords("Local", "127.0.0.1", plain.port()) + QStringList{"--security", "none"})
            .status,
        0);
    EXPECT_EQ(AccountService::find("Local")->security, ConnectionSecurity::None);
    ASSERT_EQ(runCli(accountWords("Submission", "smtp.club.example", 587)).status, 0);
    EXPECT_EQ(AccountService::find("Submission")->security, ConnectionSecurity::StartTls);
    ASSERT_EQ(runCli(accountWords("Wrapped", "smtp.club.example", 465)).status, 0);
    EXPECT_EQ(AccountService::find("Wrapped")->security, ConnectionSecurity::Tls);
    // Without a reply-to address replies go to the sender.
    const CliRun noReply = runCli({"account-create", "NoReply", "--from", "news@club.example",
                                   "--server", "smtp.club.example"});
    ASSERT_EQ(noReply.status, 0) << noReply.err.toStdString();
    // The field stays empty instead of receiving a copy of the sender address.
    EXPECT_EQ(AccountService::find("NoReply")->reply, "");

    // The entry is set up with a closed port as the global one, so the message can arrive only
    // through the port of the account "Local".
    SendFixture::makeList("L", SendFixture::numbered(1));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"),
                           SmtpTestServer::closedPort());
    ASSERT_TRUE(EntryService::replaceAccount({"Club", "L", "m.txt"}, "Local"));
    const CliRun sent = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(sent.status, 0) << sent.out.toStdString() << sent.err.toStdString();
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(plain.messages().size(), 1);
    EXPECT_FALSE(plain.messages().first().tls);
}

// account-test connects, starts TLS, logs in and says which step worked and which failed; it
// never sends anything.
TEST_F(AccountCli, AccountTestSaysWhichStepWorkedAndWhichFailed)
{
    SmtpTestServer startTls(serverWith(Security::StartTls, "ann", "secret-a"));
    SmtpTestServer implicitTls(serverWith(Security::ImplicitTls, "ann", "secret-a"));
    SmtpTestServer plain(serverWith(Security::Plain, "ann", "secret-a"));
    // Makes its own CA, which is left out of the bundle below, so the TLS step must fail on the
    // certificate although the server offers STARTTLS.
    SmtpTestServer untrusted(serverWith(Security::StartTls));
    for (const SmtpTestServer* server : {&startTls, &implicitTls, &plain, &untrusted})
        ASSERT_TRUE(server->isRunning()) << server->error().toStdString();
    trustAll({&startTls, &implicitTls}); // not the CA of "untrusted"

    // One account and the report expected for it. The name serves as account name and as trace
    // text, so it must differ from case to case. The statuses stand in the order connect, tls,
    // login.
    struct Case
    {
        QString name;
        int port;
        QString security;
        QString password; // empty: no login
        QStringList statuses;
        QString failure; // a part of the failed step's detail
    };
    // A failed step turns the later ones into "skip". With "no starttls" the plain server accepts
    // the connection (ok), offers no STARTTLS (fail), and the login is not tried (skip), so the
    // password is never sent unencrypted. A skip can also be wanted, as in "none", and is then no
    // failure.
    const Case cases[] = {
        {"starttls", startTls.port(), "starttls", "secret-a", {"ok", "ok", "ok"}, ""},
        {"tls", implicitTls.port(), "tls", "secret-a", {"ok", "ok", "ok"}, ""},
        {"none", plain.port(), "none", "secret-a", {"ok", "skip", "ok"}, ""},
        // None means none, also where STARTTLS is offered (the login stays on loopback).
        {"none offered", startTls.port(), "none", "secret-a", {"ok", "skip", "ok"}, ""},
        {"refused",
         SmtpTestServer::closedPort(),
         "starttls",
         "",
         {"fail", "skip", "skip"},
         "9 Error connecting to the SMTP mail server."},
        {"no starttls",
         plain.port(),
         "starttls",
         "secret-a",
         {"ok", "fail", "skip"},
         "does not offer STARTTLS"},
        {"tls to plain",
         plain.port(),
         "tls",
         "",
         {"ok", "fail", "skip"},
         "5 Error initiating the conversation"},
        {"certificate",
         untrusted.port(),
         "starttls",
         "",
         {"ok", "fail", "skip"},
         "5 Error initiating the conversation"},
        {"bad login",
         startTls.port(),
         "starttls",
         "wrong",
         {"ok", "ok", "fail"},
         "24 ESMTP Authentication failed. (535"},
        {"no login", startTls.port(), "starttls", "", {"ok", "ok", "skip"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QStringList words =
            accountWords(c.name, "127.0.0.1", c.port) + QStringList{"--security", c.security};
        // Without a password no login options are given, so the account is stored without a user
        // and the lone line break on standard input goes unused.
        if (!c.password.isEmpty())
            words += QStringList{"--user", "ann", "--password-stdin"};
        ASSERT_EQ(runCli(words, c.password.toUtf8() + "\n").status, 0);

        const CliRun run = runCli({"account-test", c.name});
        // A case without failure text expects success: skipped steps alone keep the status at 0,
        // while one failed step makes it 1.
        EXPECT_EQ(run.status, c.failure.isEmpty() ? 0 : 1) << run.err.toStdString();
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // Fatal, since the loop below indexes three lines. Dropping empty parts removes the piece
        // after the last line break, which would otherwise count as a fourth.
        ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
        const QStringList steps = {"connect", "tls", "login"};
        for (int i = 0; i < 3; ++i) {
            // Empty parts are kept here, so a step without any detail still has three fields:
            // status, step and detail.
            const QStringList fields = lines[i].split('\t');
            ASSERT_EQ(fields.size(), 3) << lines[i].toStdString();
            EXPECT_EQ(fields[0], c.statuses[i]) << lines[i].toStdString();
            EXPECT_EQ(fields[1], steps[i]);
            // Compared in part only, because the detail may go on with the server's own reply, as
            // after "(535".
            if (fields[0] == "fail") {
                EXPECT_TRUE(fields[2].contains(c.failure)) << lines[i].toStdString();
            }
        }
        EXPECT_FALSE(run.out.contains("secret-a"));
        EXPECT_FALSE(run.out.contains("not-her-password"));
    }
    // Checked after the loop, so it covers the successful logins as well as the failed attempts.
    for (const SmtpTestServer* server : {&startTls, &implicitTls, &plain, &untrusted})
        EXPECT_TRUE(server->messages().isEmpty()); // nothing sent

    // An unknown account is an ordinary failure with status 1, while leaving out the name is wrong
    // usage with status 2.
    const CliRun unknown = runCli({"account-test", "Nobody"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "The broadcast delivery account 'Nobody' does not exist.\n");
    EXPECT_EQ(runCli({"account-test"}).status, 2);
}
