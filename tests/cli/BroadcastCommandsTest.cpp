// corvane-cli's broadcast commands, run as a real process on the test's application folder.
#include "../broadcast/BroadcastFixtures.h"
#include "broadcast/SendingOptions.h"
#include "broadcast/SendingPolicy.h"
#include "core/PasswordVault.h"

#include "broadcast/AccountDeliverability.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/DkimTestKeys.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::BroadcastFixtures;
namespace TestData = corvane::test::TestData;
using corvane::test::CliRun;
using corvane::test::runCli;
using corvane::test::TestHome;

namespace {

// Drives the program's broadcast commands as a user would and compares exit status and printed
// text with what was stored. Each test builds its state one command at a time, so later steps rely
// on the earlier ones, and then reads the result back in the test process through the services or
// plain SQL. Across these tests status 0 stands for success, 1 for a request the program refused,
// and 2 for wrong usage. Refused commands are followed in several tests by a check that the stored
// state did not move.
CliRun cli(const QStringList& words, const QByteArray& input = {})
{
    return runCli(words, input);
}

// Reads the column with plain SQL instead of AccountService, so the caller sees the text exactly
// as it is kept. An unknown account gives a null string, which fails the caller's prefix check.
QString storedPassword(const QString& account)
{
    Statement s =
        BroadcastFixtures::db().prepare("SELECT Password FROM DeliverAccount WHERE BroadAccount=?");
    s.bind(1, account);
    return s.step() ? s.text(0) : QString();
}

} // namespace

// These tests run once on each database engine.
class BroadcastCliOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(BroadcastCliOnEngines);

TEST_P(BroadcastCliOnEngines, GroupCreateAndDelete)
{
    // The apostrophe would break SQL put together by plain quoting, and the umlaut shows that
    // non-ASCII text survives the way from argument to column.
    EXPECT_EQ(cli({"group-create", "Bob's group", "--description", "Grüße"}).status, 0);
    // Group names are compared without regard to case, so this is the group created above and not
    // a second one.
    const CliRun twice = cli({"group-create", "BOB'S GROUP"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err.trimmed(),
              "This broadcast group already exists, please enter a new list name.");
    // An assertion that ends the test, because the next line indexes the first element.
    ASSERT_EQ(GroupService::groups().size(), 1);
    EXPECT_EQ(GroupService::groups()[0].description, "Grüße");

    EXPECT_EQ(cli({"group-delete", "bob's group"}).status, 0);
    EXPECT_TRUE(GroupService::groups().isEmpty());
    // The same command a second time finds no group and is refused with 1, while leaving out the
    // name altogether is wrong usage and gives 2.
    EXPECT_EQ(cli({"group-delete", "bob's group"}).status, 1);
    EXPECT_EQ(cli({"group-create"}).status, 2);
}

TEST_P(BroadcastCliOnEngines, AccountPasswordComesFromStdinAndIsStoredProtected)
{
    // Standard input carries two lines, and only the first counts: the password becomes "top
    // secret", without its line end and without "ignored line".
    const CliRun created = cli({"account-create", "Office", "--from", "a@example.com", "--reply",
                                "b@example.com", "--server", "127.0.0.1", "--description", "main",
                                "--user", "login", "--password-stdin"},
                               "top secret\nignored line\n");
    ASSERT_EQ(created.status, 0) << created.err.toStdString();
    EXPECT_FALSE(created.out.contains("top secret"));
    EXPECT_FALSE(created.err.contains("top secret"));
    // Checked in two steps: the prefix shows that the column does not hold the clear text, and
    // unprotect() shows that the password can still be recovered from it.
    const QString stored = storedPassword("Office");
    EXPECT_TRUE(stored.startsWith("enc:v1:"));
    EXPECT_EQ(PasswordVault::unprotect(stored), "top secret");
    const std::optional<DeliveryAccount> account = AccountService::find("office");
    ASSERT_TRUE(account);
    // No option names authentication itself; an account created with a user name and a password
    // has it on.
    EXPECT_TRUE(account->authentication);
    EXPECT_EQ(account->userName, "login");

    // Differs from "Office" only in case. The message must be the service's own one for a
    // duplicate, so the command line and the service cannot drift apart.
    const CliRun duplicate =
        cli({"account-create", "OFFICE", "--from", "x", "--reply", "y", "--server", "z"});
    EXPECT_EQ(duplicate.status, 1);
    EXPECT_EQ(duplicate.err.trimmed(), AccountService::duplicateMessage());
    // A password on the command line is not an option.
    EXPECT_EQ(cli({"account-create", "Other", "--from", "x", "--reply", "y", "--server", "z",
                   "--password", "pw"})
                  .status,
              2);
    // Neither refused command above may leave a row behind, so "Office" is still the only account.
    EXPECT_EQ(AccountService::accounts().size(), 1);
}

TEST_P(BroadcastCliOnEngines, AccountUnsubscribeDkimAndReturnPathOptionsStoredAndChecked)
{
    using corvane::test::DkimTestKeys::Kind;
    const QString key = TestHome::scratchFolder() + "/dkim.pem";
    const QString shortKey = TestHome::scratchFolder() + "/short.pem";
    ASSERT_TRUE(corvane::test::DkimTestKeys::write(Kind::Ed25519, key));
    ASSERT_TRUE(corvane::test::DkimTestKeys::write(Kind::Rsa1024, shortKey));
    // Shared by the accepted command and all the refused ones, so that a refusal below comes from
    // the options under test and not from a lacking sender, reply address or server.
    const QStringList base = {"--from",         "a@shop.example", "--reply",
                              "a@shop.example", "--server",       "127.0.0.1"};
    // The merge field in the address of the unsubscribe page must be stored unexpanded, and the
    // blanks around the postal address are there to be trimmed.
    const CliRun created =
        cli(QStringList{"account-create", "Shop"} + base +
            QStringList{"--unsubscribe-mailto", "leave@shop.example", "--unsubscribe-url",
                        "https://shop.example/u?e=<<EmailAdd>>", "--dkim-domain", "shop.example",
                        "--dkim-selector", "s1", "--dkim-key", key, "--return-path",
                        "bounces@shop.example", "--postal-address",
                        " Shop Ltd, 1 Market Street, Springfield "});
    ASSERT_EQ(created.status, 0) << created.err.toStdString();
    const Deliverability stored = AccountDeliverability::read("shop");
    EXPECT_EQ(stored.unsubscribeMailto, "leave@shop.example");
    EXPECT_EQ(stored.unsubscribeUrl, "https://shop.example/u?e=<<EmailAdd>>");
    EXPECT_EQ(stored.dkimDomain, "shop.example");
    EXPECT_EQ(stored.dkimSelector, "s1");
    EXPECT_EQ(stored.dkimKeyFile, key);
    // None of the options given names this setting, so true is the default for a new account.
    EXPECT_TRUE(stored.textAlternative);
    EXPECT_EQ(stored.returnPath, "bounces@shop.example");
    EXPECT_EQ(stored.postalAddress, "Shop Ltd, 1 Market Street, Springfield");

    // One set of options that must be turned down, with the exit status and a piece of the error
    // text that tells which check refused it.
    struct Refused
    {
        QStringList options;
        int status;
        QString says;
    };
    // The first case lacks the selector, so the set of options is incomplete and the status is 2.
    // The others are complete but carry a value that is refused, which gives 1. A merge field is
    // fine in the unsubscribe address above but not in a return path, and the last return path has
    // 40 + 13 = 53 characters.
    const Refused refused[] = {
        {{"--dkim-domain", "shop.example", "--dkim-key", key}, 2, "go together"},
        {{"--dkim-domain", "shop.example", "--dkim-selector", "s1", "--dkim-key", shortKey},
         1,
         "1024 bits"},
        {{"--dkim-domain", "shop.example", "--dkim-selector", "s1", "--dkim-key",
          TestHome::scratchFolder() + "/none.pem"},
         1,
         "none.pem"},
        {{"--unsubscribe-url", "http://shop.example/u"}, 1, "https://"},
        {{"--unsubscribe-mailto", "not an address"}, 1, "not an address"},
        {{"--return-path", "bounces+<<EmailAdd>>@shop.example"}, 1, "return path"},
        {{"--return-path", QString(40, 'b') + "@shop.example"}, 1, "too long"},
    };
    // Every case can use the name "Other" because none may create it; the check after the loop
    // would find an account that slipped through.
    for (const Refused& r : refused) {
        const CliRun run = cli(QStringList{"account-create", "Other"} + base + r.options);
        EXPECT_EQ(run.status, r.status) << r.options.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(r.says)) << run.err.toStdString();
    }
    EXPECT_FALSE(AccountService::exists("Other"));

    // Deleting the account forgets its settings.
    AccountService::remove("Shop");
    // read() goes by account name, so settings left behind would be picked up by a later account
    // called "Shop".
    EXPECT_FALSE(AccountDeliverability::read("Shop").signs());
}

TEST_P(BroadcastCliOnEngines, OptionsPrintAndChange)
{
    // Without further words the command only prints. The whole text is compared, which fixes the
    // defaults, the order of the lines and the tab between name and value.
    const CliRun shown = cli({"options"});
    ASSERT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, "port\t25\ntimeout\t60\nblock\t0\nblock-seconds\t0\ndelay\t0\nmode\tnone\n"
                         "connections\t1\nretry-pauses\t30,120,600\non-refusal\tstop\n");

    const CliRun changed = cli({"options", "--port", "2525", "--block", "100", "--block-seconds",
                                "10", "--delay", "500", "--mode", "blocks+delay"});
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    // The values not named in the command, such as the timeout of 60, keep what they had, and the
    // answer lists the complete new state.
    EXPECT_EQ(changed.out, "port\t2525\ntimeout\t60\nblock\t100\nblock-seconds\t10\ndelay\t500\n"
                           "mode\tblocks+delay\nconnections\t1\nretry-pauses\t30,120,600\n"
                           "on-refusal\tstop\n");
    EXPECT_EQ(SendingOptionsService::read(),
              (SendingOptions{2525, 60, 100, 10, 500, {true, true, false}}));

    // Port 70000 is above 65535, the highest TCP port. The delay of 5 would be fine by itself, but
    // the command is taken whole or not at all, so the delay stays 500.
    const CliRun wrong = cli({"options", "--port", "70000", "--delay", "5"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err.trimmed(), SendingOptionsService::invalidMessage());
    EXPECT_EQ(SendingOptionsService::read().delay, 500);
    EXPECT_EQ(cli({"options", "--mode", "fast"}).status, 2);
}

TEST_P(BroadcastCliOnEngines, SendingPolicyOptions)
{
    // The blank after the first comma is accepted on input and gone in the output: "1, 2,3" comes
    // back as "1,2,3".
    const CliRun changed =
        cli({"options", "--connections", "4", "--retry-pauses", "1, 2,3", "--on-refusal", "skip"});
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    EXPECT_TRUE(changed.out.endsWith("connections\t4\nretry-pauses\t1,2,3\non-refusal\tskip\n"))
        << changed.out.toStdString();
    // The last field is true for "skip", the opposite of the default "stop".
    EXPECT_EQ(SendingPolicyService::read(), (SendingPolicy{4, {1, 2, 3}, true}));

    // Wrong values are wrong usage and change nothing.
    for (const QStringList& words : {QStringList{"options", "--connections", "11"},
                                     {"options", "--connections", "0"},
                                     {"options", "--retry-pauses", "30,-1"},
                                     {"options", "--retry-pauses", "a"},
                                     {"options", "--on-refusal", "ignore"}})
        EXPECT_EQ(cli(words).status, 2) << words.join(' ').toStdString();
    EXPECT_EQ(SendingPolicyService::read(), (SendingPolicy{4, {1, 2, 3}, true}));
    // An empty value is not wrong usage: it clears the pauses, and the line then ends right after
    // the tab.
    EXPECT_TRUE(cli({"options", "--retry-pauses", ""}).out.contains("retry-pauses\t\n"));
}

TEST_P(BroadcastCliOnEngines, EntriesAreAddedAndListedInTheManagersOrder)
{
    // The lists are created and added with Zeta first, so a listing that starts with Alpha cannot
    // come from the order of insertion.
    TestData::numberedList("Zeta", 3);
    TestData::numberedList("Alpha", 1);
    const QString message = BroadcastFixtures::messageFile("news.html", "<p>Hi</p>");
    const QString attachment = BroadcastFixtures::messageFile("a.txt");
    ASSERT_EQ(cli({"group-create", "G"}).status, 0);
    ASSERT_EQ(cli({"account-create", "acc", "--from", "a@b.example", "--reply", "a@b.example",
                   "--server", "h"})
                  .status,
              0);
    EXPECT_EQ(cli({"entry-add-list", "G", "Zeta"}).status, 0);
    EXPECT_EQ(cli({"entry-add-list", "G", "Alpha"}).status, 0);
    const CliRun again = cli({"entry-add-list", "G", "zeta"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err.trimmed(),
              "This list already exists in the group, please select another one.");

    const CliRun added = cli({"entry-add-message", "G", "Zeta", message, "--account", "acc", "--to",
                              "<<FirstName>>", "--subject", "Grüße", "--attach", attachment});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    // The same file for the same list in the same group is refused, even though the other options
    // differ.
    EXPECT_EQ(
        cli({"entry-add-message", "G", "Zeta", message, "--account", "acc", "--to", "x"}).status,
        1);
    // Uses a file that has no entry yet, so the unknown account is what remains to be refused.
    EXPECT_EQ(
        cli({"entry-add-message", "G", "Zeta", attachment, "--account", "nobody", "--to", "x"})
            .status,
        1);
    // One attachment was accepted above; four are too many.
    const QStringList four = {"--attach", attachment, "--attach", attachment,
                              "--attach", attachment, "--attach", attachment};
    EXPECT_EQ(cli(QStringList{"entry-add-message", "G", "Zeta", attachment, "--account", "acc",
                              "--to", "x"} +
                  four)
                  .status,
              1);

    // An entry is found by the bare file name, while its filename field keeps the full path.
    // Attachments are stored as lines, so even a single one ends in CR LF.
    BroadcastEntry entry;
    ASSERT_TRUE(EntryService::find({"G", "Zeta", "news.html"}, entry));
    EXPECT_EQ(entry.filename, message);
    EXPECT_EQ(entry.subject, "Grüße");
    EXPECT_EQ(entry.attachment, attachment + "\r\n");

    // Nothing is sent in this test, so the count and date are written straight into the table to
    // give the listing something to show.
    BroadcastFixtures::db().exec("UPDATE mainBroadGroup SET TotalSent='2', [Date]='May 1 2024 "
                                 "10:00:00' WHERE Message='news.html'");
    const CliRun listed = cli({"entries", "G"});
    ASSERT_EQ(listed.status, 0);
    // The columns are list, message, copies sent and date. A list's own row has only the first and
    // comes before the rows of its messages.
    EXPECT_EQ(listed.out, "Alpha\t\t\t\nZeta\t\t\t\nZeta\tnews.html\t2\tMay 1 2024 10:00:00\n");
    EXPECT_EQ(cli({"entries", "Nope"}).status, 1);
}

// Every header option of entry-add-message may be left out: the row keeps what was given and
// empty text for the rest.
TEST_P(BroadcastCliOnEngines, EntryHeaderOptionsAreAllOptional)
{
    TestData::numberedList("Zeta", 1);
    ASSERT_EQ(cli({"group-create", "G"}).status, 0);
    ASSERT_EQ(cli({"account-create", "acc", "--from", "a@b.example", "--reply", "a@b.example",
                   "--server", "h"})
                  .status,
              0);
    ASSERT_EQ(cli({"entry-add-list", "G", "Zeta"}).status, 0);
    // The options to pass, followed by the three header fields expected in the stored row.
    struct Case
    {
        QString file;
        QStringList options;
        QString fromName, to, subject;
    };
    const Case cases[] = {
        {"no-from.txt", {"--to", "<<FirstName>>", "--subject", "Hi"}, "", "<<FirstName>>", "Hi"},
        {"no-to.txt", {"--from-name", "Shop"}, "Shop", "", ""},
        {"bare.txt", {}, "", "", ""},
    };
    // Each case needs a file name of its own, since a second entry for the same file and list
    // would be refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString message = BroadcastFixtures::messageFile(c.file, "Hello");
        const CliRun added = cli(
            QStringList{"entry-add-message", "G", "Zeta", message, "--account", "acc"} + c.options);
        ASSERT_EQ(added.status, 0) << added.err.toStdString();
        BroadcastEntry entry;
        ASSERT_TRUE(EntryService::find({"G", "Zeta", c.file}, entry));
        EXPECT_EQ(entry.originator, c.fromName);
        EXPECT_EQ(entry.to, c.to);
        EXPECT_EQ(entry.subject, c.subject);
    }
}
