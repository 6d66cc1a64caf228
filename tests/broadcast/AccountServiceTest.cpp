#include "BroadcastFixtures.h"
#include "broadcast/AccountWizardRules.h"
#include "broadcast/SendingOptions.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::BroadcastFixtures;
namespace TestData = corvane::test::TestData;
using Save = AccountService::SaveOutcome;

namespace {

AccountService::WizardSave wizard(const DeliveryAccount& account, const OptionTexts& texts = {})
{
    AccountService::WizardSave save;
    save.optionTexts = texts.port.isEmpty() ? OptionTexts{"587", "30", "100", "10", "250"} : texts;
    save.ticks = {true, true, false};
    save.account = account;
    return save;
}

} // namespace

// These tests run once on each database engine.
class AccountServiceOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(AccountServiceOnEngines);
class AccountWizardRulesOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(AccountWizardRulesOnEngines);

// Takes one account through its whole life. The steps depend on each other: the update works on
// the copy that was read, and the last check uses that copy after its row is gone.
TEST_P(AccountServiceOnEngines, CreateViewUpdateDelete)
{
    // The quotes would end a string literal if the name were pasted into SQL text, so finding the
    // account again shows that it travels as data.
    DeliveryAccount a = TestData::account("Main 'office'");
    a.authentication = true;
    a.userName = "login";
    a.setPassword("pw");
    // Each of these 10000 characters takes two bytes in UTF-8, so a column that is too short, or a
    // wrong encoding, shows up when the text is compared.
    a.description = QString(10000, QChar(u'ß'));
    ASSERT_EQ(AccountService::create(a), Save::Saved);

    // The lookup ignores case, but the name comes back in the spelling it was created with. The
    // ASSERT that follows stops the test before an empty optional is dereferenced.
    std::optional<DeliveryAccount> read = AccountService::find("main 'OFFICE'");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Main 'office'");
    EXPECT_EQ(read->description, a.description);
    EXPECT_EQ(read->from, "sender@example.com");
    EXPECT_EQ(read->reply, "reply@example.com");
    EXPECT_EQ(read->smtp, "127.0.0.1");
    EXPECT_TRUE(read->authentication);
    EXPECT_EQ(read->userName, "login");
    EXPECT_EQ(read->clearPassword(), "pw");

    // The name stays as it is, because the update finds its row by it. Switching authentication
    // off must not clear the login, so that switching it on again needs no retyping.
    read->smtp = "mail.example.com";
    read->authentication = false;
    read->setPassword("new pw");
    ASSERT_EQ(AccountService::update(*read), Save::Saved);
    read = AccountService::find("Main 'office'");
    EXPECT_EQ(read->smtp, "mail.example.com");
    EXPECT_FALSE(read->authentication);
    EXPECT_EQ(read->userName, "login"); // kept while authentication is off
    EXPECT_EQ(read->clearPassword(), "new pw");

    AccountService::remove("Main 'office'");
    EXPECT_FALSE(AccountService::find("Main 'office'"));
    // The copy still carries the removed name. An update reports the missing row and does not
    // create the account again.
    EXPECT_EQ(AccountService::update(*read), Save::NoSuchAccount);
}

TEST_P(AccountServiceOnEngines, NamesAreUniqueWithoutRegardToCase)
{
    ASSERT_EQ(AccountService::create(TestData::account("Office")), Save::Saved);
    DeliveryAccount twin = TestData::account("OFFICE");
    // A different server tells the two accounts apart: if the twin had replaced the first one, the
    // lookup below would return "other" and not 127.0.0.1.
    twin.smtp = "other";
    EXPECT_EQ(AccountService::create(twin), Save::DuplicateName);
    EXPECT_EQ(AccountService::create(TestData::account("")), Save::EmptyName);
    ASSERT_EQ(AccountService::accounts().size(), 1);
    EXPECT_EQ(AccountService::find("office")->smtp, "127.0.0.1");
    EXPECT_EQ(AccountService::duplicateMessage(),
              "A broadcast delivery account of this name already exists, please enter a new "
              "name.");
}

TEST_P(AccountServiceOnEngines, WizardSaveStoresOptionsAndAccountTogether)
{
    // The helper's default texts go in as strings, "587" to "250", and must come out of the
    // options as the numbers 587, 30, 100, 10 and 250.
    const AccountService::WizardResult result =
        AccountService::saveWizard(wizard(TestData::account("A")));
    ASSERT_EQ(result.outcome, Save::Saved);
    const SendingOptions stored = SendingOptionsService::read();
    EXPECT_EQ(stored, (SendingOptions{587, 30, 100, 10, 250, {true, true, false}}));
    EXPECT_TRUE(AccountService::exists("A"));
}

TEST_P(AccountServiceOnEngines, WizardSaveRefusalsStoreNothing)
{
    const SendingOptions before = SendingOptionsService::read();
    // The third text, "x", is not a number. The result names it by its position counted from 0, so
    // 2 is expected, and the account is not stored either.
    AccountService::WizardResult result =
        AccountService::saveWizard(wizard(TestData::account("A"), {"25", "60", "x", "0", "0"}));
    EXPECT_EQ(result.outcome, Save::InvalidOptions);
    EXPECT_EQ(result.invalidOption, 2);
    EXPECT_FALSE(AccountService::exists("A"));

    // Now the texts are the valid defaults and only the name is refused, "a" against the stored
    // "A". This is the case where options could be left behind without their account.
    ASSERT_EQ(AccountService::create(TestData::account("A")), Save::Saved);
    result = AccountService::saveWizard(wizard(TestData::account("a")));
    EXPECT_EQ(result.outcome, Save::DuplicateName);
    EXPECT_EQ(SendingOptionsService::read(), before); // options rolled back with the account
    EXPECT_EQ(AccountService::accounts().size(), 1);
}

TEST_P(AccountServiceOnEngines, DatabaseErrorLeavesNoHalfWrittenAccount)
{
    // A trigger makes the database refuse the account row after the options were written.
    test::refuseWrites("DeliverAccount", "INSERT", "disk says no");
    const SendingOptions before = SendingOptionsService::read();
    // A database error reaches the caller as an exception and not as a SaveOutcome, so code that
    // calls saveWizard has to be ready for both.
    EXPECT_ANY_THROW(AccountService::saveWizard(wizard(TestData::account("A"))));
    EXPECT_EQ(SendingOptionsService::read(), before);
    EXPECT_FALSE(AccountService::exists("A"));
}

// The sending policy is stored with the account: the account is not left without it.
TEST_P(AccountServiceOnEngines, WizardSaveStoresThePolicyWithTheAccount)
{
    AccountService::WizardSave save = wizard(TestData::account("A"));
    save.sendingPolicy = SendingPolicy{3, {5, 50}, true};
    ASSERT_EQ(AccountService::saveWizard(save).outcome, Save::Saved);
    EXPECT_EQ(SendingPolicyService::read(), (SendingPolicy{3, {5, 50}, true}));
    EXPECT_TRUE(AccountService::exists("A"));

    // The database refuses to rewrite the policy row, after the new account's row went in.
    test::refuseWrites("SendingPolicy", "UPDATE", "disk says no");
    const SendingOptions options = SendingOptionsService::read();
    save = wizard(TestData::account("B"), {"25", "60", "100", "0", "0"});
    save.sendingPolicy = SendingPolicy{2, {60}, false};
    EXPECT_ANY_THROW(AccountService::saveWizard(save));
    EXPECT_FALSE(AccountService::exists("B"));
    EXPECT_EQ(AccountService::accounts().size(), 1);
    EXPECT_EQ(SendingOptionsService::read(), options);
    EXPECT_EQ(SendingPolicyService::read(), (SendingPolicy{3, {5, 50}, true}));
}

// Follows the repair of an entry whose account was removed: the wizard creates a new account and
// assigns it to the one entry it was opened for. Other entries with the same lost account must
// stay untouched.
TEST_P(AccountServiceOnEngines, ReplaceFlowGivesExactlyOneEntryTheNewAccount)
{
    TestData::numberedList("L", 2);
    ASSERT_EQ(AccountService::create(TestData::account("gone")), Save::Saved);
    ASSERT_EQ(GroupService::create("G", ""), GroupService::CreateOutcome::Created);
    // Adding the list makes a row of its own without message or account. It loads first, so the
    // messages a.txt and b.txt are found at index 1 and 2 below.
    ASSERT_EQ(EntryService::addList("G", "L"), EntryService::AddOutcome::Added);
    for (const QString file : {"a.txt", "b.txt"}) {
        ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "L", file, "gone")),
                  EntryService::AddOutcome::Added);
    }
    AccountService::remove("gone");
    EXPECT_FALSE(EntryService::checkAccount("gone"));
    EXPECT_EQ(EntryService::load("G")[1].deliveryAccount, "gone"); // entries keep the name

    AccountService::WizardSave save = wizard(TestData::account("fresh"));
    // The key picks a single entry by group, list and message, and the assignment is made by the
    // same call that saves the account.
    save.replaceFor = EntryKey{"G", "L", "a.txt"};
    ASSERT_EQ(AccountService::saveWizard(save).outcome, Save::Saved);

    // Three rows are expected: the list row without an account, a.txt with the new one, and b.txt
    // still with "gone".
    const QList<BroadcastEntry> entries = EntryService::load("G");
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].deliveryAccount, "");
    EXPECT_EQ(entries[1].deliveryAccount, "fresh");
    EXPECT_EQ(entries[2].deliveryAccount, "gone");
    EXPECT_TRUE(EntryService::checkAccount("FRESH"));

    // Choosing an existing account in the selection window.
    EXPECT_TRUE(EntryService::replaceAccount({"G", "L", "b.txt"}, "fresh"));
    EXPECT_EQ(EntryService::load("G")[2].deliveryAccount, "fresh");
    EXPECT_FALSE(EntryService::replaceAccount({"G", "L", "none.txt"}, "fresh"));
}

TEST_P(AccountWizardRulesOnEngines, PageChecks)
{
    using namespace AccountWizardRules;
    // Each warning names the box left empty.
    const QString noName =
        "Please enter the name of this broadcast delivery account before you continue.";
    const QString noDescription =
        "Please enter a description of this broadcast delivery account before you continue.";
    const QString noSender = "Please enter the sender (From:) address before you continue.";
    const QString noServer =
        "Please enter the name of the outgoing (SMTP) mail server before you continue.";
    struct Case
    {
        PageCheck check;
        bool ok;
        QString focus;
        QString message;
    };
    const Case cases[] = {
        {checkIdentity("n", "d"), true, "", ""},
        {checkIdentity("n", ""), false, "txtDesc", noDescription},
        {checkIdentity("", "d"), false, "txtName", noName},
        {checkIdentity("", ""), false, "txtName", noName},
        {checkIdentity(" ", " "), true, "", ""}, // exact text, not trimmed
        {checkAddresses("a@b.example", "c@d.example"), true, "", ""},
        {checkAddresses("a@b.example", ""), true, "", ""}, // replies go to the sender
        {checkAddresses("", "c@d.example"), false, "txtFrom", noSender},
        {checkServer(false, "", "", "smtp"), true, "", ""},
        {checkServer(false, "", "", "  "), false, "txtSMTP", noServer},
        {checkServer(true, " ", "pw", "smtp"), false, "txtUser", "Please enter the 'User Name'"},
        {checkServer(true, "u", "  ", "smtp"), false, "txtPass", "Please enter the 'Password'"},
        {checkServer(true, "u", "pw", ""), false, "txtSMTP", noServer},
        {checkServer(true, "u", "pw", "smtp"), true, "", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(c.check.ok, c.ok);
        EXPECT_EQ(c.check.focus, c.focus);
        EXPECT_EQ(c.check.message, c.message);
    }
    EXPECT_EQ(checkIdentity("", "").title, "Broadcast delivery account");
    EXPECT_EQ(checkServer(true, "", "", "").title, "");
    EXPECT_EQ(pageTitle(3), " Part 3 of 4 - Broadcast delivery account");
}

// The sender and reply-to addresses are checked as addresses; the warning names the box.
TEST_P(AccountWizardRulesOnEngines, AddressesAreCheckedAsAddresses)
{
    using AccountWizardRules::checkAddresses;
    const QString good = "news@shop.example";
    struct Case
    {
        const char* address;
        bool ok;
    };
    const Case cases[] = {
        {"news@shop.example", true},
        {" news@shop.example ", true}, // spaces around are dropped when stored
        {"first.last+tag@mail.shop.example", true},
        {"o'brien@shop.example", true},
        {"news@xn--bcher-kva.example", true},
        {"news@b\u00fccher.example", true}, // an internationalised domain, by its ASCII form
        {"news-at-example", false},
        {"news@example", false}, // no domain of two labels
        {"news@@shop.example", false},
        {"@shop.example", false},
        {"news@", false},
        {"news shop@shop.example", false},
        {"Shop <news@shop.example>", false},
        {"news@shop..example", false},
        {".news@shop.example", false},
        {"news.@shop.example", false},
        {"news@-shop.example", false},
        {"news@shop.example.", false},
        {"news@10.0.0.1", false},
        {"news@[127.0.0.1]", false},
        {"news@shop.example\r\nBcc: x@y.example", false},
        {"news,other@shop.example", false},
    };
    for (const Case& c : cases) {
        // The table holds narrow strings. They have to be read as UTF-8, or the ü in the domain
        // would arrive as other characters.
        const QString address = QString::fromUtf8(c.address);
        SCOPED_TRACE(address.toStdString());
        // Each address is tried in both boxes with a good one in the other, so a refusal can come
        // only from the address under test and must name its box.
        const PageCheck asSender = checkAddresses(address, good);
        EXPECT_EQ(asSender.ok, c.ok);
        const PageCheck asReply = checkAddresses(good, address);
        EXPECT_EQ(asReply.ok, c.ok);
        // Accepted addresses have no warning, so there is no focus, title or message to compare.
        if (c.ok)
            continue;
        EXPECT_EQ(asSender.focus, "txtFrom");
        EXPECT_EQ(asSender.title, "Broadcast delivery account");
        EXPECT_TRUE(asSender.message.startsWith("The sender (From:) address '"))
            << asSender.message.toStdString();
        EXPECT_EQ(asReply.focus, "txtReply");
        EXPECT_TRUE(asReply.message.startsWith("The reply-to (Reply To:) address '"))
            << asReply.message.toStdString();
    }
    // Both wrong: the sender is named first.
    EXPECT_EQ(checkAddresses("x", "y").focus, "txtFrom");
    // The warning quotes the address as typed and ends with an example of a valid one.
    EXPECT_EQ(checkAddresses("news-at-example", good).message,
              "The sender (From:) address 'news-at-example' is not an e-mail address. Please "
              "enter one address, for example: newsletter@example.com");
}

TEST_P(AccountWizardRulesOnEngines, PortAndSecurityChecks)
{
    using AccountWizardRules::checkConnection;
    using S = ConnectionSecurity;
    struct Case
    {
        const char* host;
        const char* port;
        S security;
        const char* focus; // "" when accepted
    };
    const Case cases[] = {
        {"smtp.shop.example", "", S::Automatic, ""},
        {"smtp.shop.example", "587", S::StartTls, ""},
        {"smtp.shop.example", "465", S::Tls, ""},
        {"smtp.shop.example", " 2525 ", S::StartTls, ""},
        {"smtp.shop.example", "0", S::StartTls, "txtPort"},
        {"smtp.shop.example", "65536", S::StartTls, "txtPort"},
        {"smtp.shop.example", "25a", S::StartTls, "txtPort"},
        {"smtp.shop.example", "-1", S::Tls, "txtPort"},
        {"smtp.shop.example", "25", S::None, "cboSecurity"},
        {"10.0.0.1", "25", S::None, "cboSecurity"},
        {"localhost.shop.example", "25", S::None, "cboSecurity"},
        {"127.0.0.1", "25", S::None, ""},
        {"127.8.9.10", "", S::None, ""},
        {"::1", "25", S::None, ""},
        {"[::1]", "25", S::None, ""},
        {"LOCALHOST", "25", S::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.port);
        const PageCheck check = checkConnection(c.host, c.port, c.security);
        // An empty focus in the table stands for acceptance, so one column gives both
        // expectations.
        EXPECT_EQ(check.ok, QString(c.focus).isEmpty());
        EXPECT_EQ(check.focus, QString(c.focus));
    }
    // Port 465 expects TLS from the first byte, while 587 and 25 begin in plain text and are
    // upgraded.
    EXPECT_EQ(AccountSecurity::defaultFor(465), S::Tls);
    EXPECT_EQ(AccountSecurity::defaultFor(587), S::StartTls);
    EXPECT_EQ(AccountSecurity::defaultFor(25), S::StartTls);
    for (const S s : {S::Automatic, S::Tls, S::StartTls, S::None})
        EXPECT_EQ(AccountSecurity::fromWord(AccountSecurity::word(s)), s);
    // Words are read without regard to case. An unknown word gives no value, so a caller can tell
    // it from Automatic.
    EXPECT_EQ(AccountSecurity::fromWord("STARTTLS"), S::StartTls);
    EXPECT_FALSE(AccountSecurity::fromWord("ssl"));
}

// Port and security are kept per account; an account without them (as every account kept
// before they existed) has the global port and connects as accounts always did.
TEST_P(AccountServiceOnEngines, PortAndSecurityAreKeptPerAccount)
{
    DeliveryAccount tls = TestData::account("Provider A");
    tls.smtp = "smtp.a.example";
    tls.port = 465;
    tls.security = ConnectionSecurity::Tls;
    ASSERT_EQ(AccountService::create(tls), Save::Saved);
    DeliveryAccount local = TestData::account("Local");
    local.port = 2525;
    local.security = ConnectionSecurity::None;
    ASSERT_EQ(AccountService::create(local), Save::Saved);
    ASSERT_EQ(AccountService::create(TestData::account("Old")), Save::Saved);

    EXPECT_EQ(AccountService::find("provider a")->port, 465);
    EXPECT_EQ(AccountService::find("provider a")->security, ConnectionSecurity::Tls);
    EXPECT_EQ(AccountService::find("local")->security, ConnectionSecurity::None);
    const std::optional<DeliveryAccount> old = AccountService::find("Old");
    // In the object, port 0 and Automatic mean that nothing was chosen. The count below shows that
    // they are stored as NULL, and that only "Old" has both columns empty.
    EXPECT_EQ(old->port, 0);
    EXPECT_EQ(old->security, ConnectionSecurity::Automatic);
    EXPECT_EQ(BroadcastFixtures::count("SELECT count(*) FROM DeliverAccount WHERE ServerPort IS "
                                       "NULL AND ServerSecurity IS NULL"),
              1);

    // This account's server is smtp.a.example, another computer. StartTls is therefore accepted,
    // and the later change to None is refused.
    DeliveryAccount changed = *AccountService::find("provider a");
    changed.port = 587;
    changed.security = ConnectionSecurity::StartTls;
    ASSERT_EQ(AccountService::update(changed), Save::Saved);
    EXPECT_EQ(AccountService::find("Provider A")->port, 587);
    EXPECT_EQ(AccountService::find("Provider A")->security, ConnectionSecurity::StartTls);

    // Refused: none to another computer, a port out of range, an address that is not one.
    changed.security = ConnectionSecurity::None;
    EXPECT_EQ(AccountService::update(changed), Save::InvalidSecurity);
    DeliveryAccount wrong = TestData::account("Wrong");
    // 70000 lies above 65535. A bad port shares the outcome InvalidSecurity with a refused
    // security setting.
    wrong.port = 70000;
    EXPECT_EQ(AccountService::create(wrong), Save::InvalidSecurity);
    // Starting from a fresh account drops the bad port, so the reply address is the only thing
    // left to refuse.
    wrong = TestData::account("Wrong");
    wrong.reply = "help-at-shop";
    EXPECT_EQ(AccountService::create(wrong), Save::InvalidAddress);
    EXPECT_TRUE(AccountService::addressProblem(wrong).contains("reply-to"));
    // The wizard's save applies the same address check as create, so neither way stores the
    // account.
    EXPECT_EQ(AccountService::saveWizard(wizard(wrong)).outcome, Save::InvalidAddress);
    EXPECT_FALSE(AccountService::exists("Wrong"));
    // The refused update left the row as the last successful one wrote it.
    EXPECT_EQ(AccountService::find("Provider A")->security, ConnectionSecurity::StartTls);
}
