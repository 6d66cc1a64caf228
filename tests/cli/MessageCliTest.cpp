// corvane-cli preview and spell: a member's personal copy and the spelling of a message file.
#include "broadcast/AccountDeliverability.h"
#include "broadcast/EntryService.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/MemberService.h"
#include "support/CliRunner.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QFile>

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Writes message files into the scratch folder, has the program preview or spell them, and
// compares what it prints. The preview tests share the list that friends() builds, whose members
// are chosen for their awkward values: spaces around a name, a token inside a field, markup, and
// one address entered twice. The largest test goes through the ways an unsubscribe address is
// found, first by --account and then by the entries of the broadcast groups, so its steps build on
// each other and must keep their order.
QString writeFile(const QString& name, const QByteArray& content)
{
    const QString path = TestHome::scratchFolder() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

void friends()
{
    Connections_DB::OpenDatabase();
    ListCatalog::create("Friends", QString());
    // The last name is itself a token that points to the first data field, and that field holds
    // markup. A copy therefore shows whether a value is merged again and whether it is escaped.
    MemberService::addMember("Friends", {"ann@x.org", "  Ann ", "<<Data1>>", "<b>Lee & Co</b>"});
    // The same address a second time: the previews below must use the first row, so Second never
    // appears in them.
    MemberService::addMember("Friends", {"ann@x.org", "Second"});
    MemberService::addMember("Friends", {"bob@x.org", "Bob"});
}

} // namespace

TEST(MessageCli, PreviewPrintsTheMembersCopy)
{
    friends();
    const QString text = writeFile("m.txt", "Dear <<firstname>> <<LastName>>,\r\n<<Nick>>\r\n");
    // List, address and token names are all written in another case than the stored ones and still
    // match.
    const CliRun plain = runCli({"preview", "friends", text, "--member", "ANN@x.org"});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    // The spaces around Ann are gone, and <<LastName>> became <<Data1>> and then the markup of
    // that field, unescaped because this is a text file. <<Nick>> names no field and stays as
    // written.
    EXPECT_EQ(plain.out, "Dear Ann <b>Lee & Co</b>,\r\n<<Nick>>\r\n");

    // An HTML file: its escaped tokens are replaced, a plain one in markup is left.
    const QString html =
        writeFile("m.html", "<p title=\"<<FirstName>>\">Hi &lt;&lt;FirstName&gt;&gt;</p>");
    const CliRun merged = runCli({"preview", "Friends", html, "--member", "bob@x.org"});
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(merged.out, "<p title=\"<<FirstName>>\">Hi Bob</p>");
}

TEST(MessageCli, PreviewRefusesUnknownListAddressAndFile)
{
    friends();
    const QString text = writeFile("m.txt", "x");
    const CliRun noList = runCli({"preview", "Nobody", text, "--member", "ann@x.org"});
    EXPECT_EQ(noList.status, 1);
    EXPECT_EQ(noList.err.trimmed(), "Error 3265: The list 'Nobody' does not exist.");
    const CliRun noMember = runCli({"preview", "Friends", text, "--member", "carl@x.org"});
    EXPECT_EQ(noMember.status, 1);
    EXPECT_EQ(noMember.err.trimmed(),
              "The address carl@x.org is not a member of the list 'Friends'.");
    EXPECT_EQ(noMember.out, "");
    // The content is as harmless as that of m.txt; the file is refused for its extension.
    const CliRun odd =
        runCli({"preview", "Friends", writeFile("m.rtf", "x"), "--member", "ann@x.org"});
    EXPECT_EQ(odd.status, 1);
    EXPECT_EQ(odd.err.trimmed(), "Unsupported file format.");
    // Without --member the call is wrong usage, hence 2 where the refusals above give 1.
    EXPECT_EQ(runCli({"preview", "Friends", text}).status, 2);
}

TEST(MessageCli, PreviewFillsUnsubscribeAndEscapesAsTheCopyDoes)
{
    friends();
    TestData::storedAccount("Office");
    TestData::storedAccount("Shop");
    Deliverability settings;
    settings.unsubscribeUrl = "https://club.example/u?e=<<EmailAdd>>";
    AccountDeliverability::save("Office", settings);
    // The same object is saved for both accounts, so the web address has to be cleared first.
    // Otherwise Shop would carry over the one of Office and not be a mailto-only account.
    settings.unsubscribeUrl.clear();
    settings.unsubscribeMailto = "leave@shop.example";
    AccountDeliverability::save("Shop", settings);
    TestData::group("Club");
    // The list joins the group, but no message does yet. That is why the first case below finds no
    // account to take the address from.
    ASSERT_EQ(EntryService::addList("Club", "Friends"), EntryService::AddOutcome::Added);
    const QString html = writeFile(
        "news.html", "<a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">leave</a> &lt;&lt;LastName&gt;&gt;");
    const QString text = writeFile("news.txt", "Leave: <<Unsubscribe>>\n");

    struct Case
    {
        const char* what;
        QStringList words;
        int status;
        QString out; // or the start of the error
    };
    // These cases run before any entry of the message exists. They cover the missing account, a
    // web address with @ written as %40, a mailto address with the member's token, and a name that
    // belongs to a list but to no account.
    const QList<Case> cases = {
        {"a message of no entry needs --account",
         {"preview", "Friends", html, "--member", "ann@x.org"},
         1,
         "Error 5: The message news.html uses <<Unsubscribe>>, which each copy fills from the "
         "unsubscribe address of its delivery account: name the account with --account NAME."},
        {"the account named; the value escaped in HTML",
         {"preview", "Friends", html, "--member", "ann@x.org", "--account", "office"},
         0,
         "<a href=\"https://club.example/u?e=ann%40x.org\">leave</a> &lt;b&gt;Lee &amp; "
         "Co&lt;/b&gt;"},
        {"a text message keeps the value as it is",
         {"preview", "Friends", text, "--member", "bob@x.org", "--account", "Shop"},
         0,
         "Leave: mailto:leave+TOKEN@shop.example\n"},
        {"an account that does not exist",
         {"preview", "Friends", text, "--member", "bob@x.org", "--account", "Friends"},
         1,
         "Error 5: The delivery account Friends does not exist."},
    };
    // A mailto address carries the member's token, which differs with each database's secret.
    const QRegularExpression token("\\+[a-z2-7]{32}@");
    for (const Case& c : cases) {
        const CliRun run = runCli(c.words);
        EXPECT_EQ(run.status, c.status) << c.what << run.err.toStdString();
        // A successful run is compared by its output, with the 32 characters of the token replaced
        // by a fixed word; a failed one by its error text.
        EXPECT_EQ(c.status == 0 ? QString(run.out).replace(token, "+TOKEN@") : run.err.trimmed(),
                  c.out)
            << c.what;
    }

    // The entry of the list and message tells the account.
    BroadcastEntry entry = TestData::entry("Club", "Friends", "news.html", "Office");
    // From here the message has an entry that names Office, so the same preview works without
    // --account.
    ASSERT_EQ(EntryService::addMessage(entry), EntryService::AddOutcome::Added);
    CliRun run = runCli({"preview", "Friends", html, "--member", "bob@x.org"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Bob has no last name. Its token is replaced by nothing, and the space before it ends the
    // output.
    EXPECT_EQ(run.out, "<a href=\"https://club.example/u?e=bob%40x.org\">leave</a> ");
    // Two accounts for it: the preview cannot tell which, and says so.
    TestData::group("Shop");
    ASSERT_EQ(EntryService::addList("Shop", "Friends"), EntryService::AddOutcome::Added);
    entry = TestData::entry("Shop", "Friends", "news.html", "Shop");
    ASSERT_EQ(EntryService::addMessage(entry), EntryService::AddOutcome::Added);
    run = runCli({"preview", "Friends", html, "--member", "bob@x.org"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("(the list's entries of this message use Office, Shop)"))
        << run.err.toStdString();
    // An account without an unsubscribe address: the sender's own refusal.
    TestData::storedAccount("Plain");
    // An account named on the command line settles the choice between Office and Shop, so the
    // refusal is now about Plain itself.
    run = runCli({"preview", "Friends", html, "--member", "bob@x.org", "--account", "Plain"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.trimmed(), "Error 5: The message news.html uses <<Unsubscribe>>, but the "
                                 "delivery account Plain has no unsubscribe address.");
}

TEST(MessageCli, SpellListsUnknownWordsWithLinesAndSuggestions)
{
    // hunspell's search path for dictionaries. It is set in the test's own process, from which the
    // started program inherits it.
    qputenv("DICPATH", CORVANE_TEST_DATA_DIR "/spell");
    const QString text = writeFile("m.txt", "Hello <<FirstName>>,\nteh big wrld\n\nis teh world\n");
    const CliRun found = runCli({"spell", text});
    EXPECT_EQ(found.status, 1);
    const QStringList lines = found.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << found.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("teh\t2\tthe"));
    EXPECT_TRUE(lines[1].startsWith("wrld\t2\tworld"));
    EXPECT_TRUE(lines[2].startsWith("teh\t4\tthe"));
    // The third tab-separated field holds the suggestions, parted by a comma and a space, and must
    // name no more than five.
    for (const QString& line : lines)
        EXPECT_LE(line.section('\t', 2).split(", ").size(), 5);

    // The style rules, the tags and the escaped token hold text that is no English word, such as
    // pre-wrap. Only the visible text may be checked, so nothing is reported.
    const QString html = writeFile(
        "m.html",
        "<html><head><style>p, li { white-space: pre-wrap; }</style></head>\n"
        "<body><p>Hello &lt;&lt;FirstName&gt;&gt; the <b>big</b> world</p></body></html>\n");
    const CliRun clean = runCli({"spell", html});
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_EQ(clean.out, "");

    // The scratch folder holds message files but no dictionary. The status is 1 as for misspelt
    // words, so the error text has to tell the two apart.
    qputenv("DICPATH", QFile::encodeName(TestHome::scratchFolder()));
    const CliRun none = runCli({"spell", text});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.contains("hunspell-en-us"));
}
