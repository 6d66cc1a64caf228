// The preflight against a DNS server of the test's own (dnslib on 127.0.0.1) and the real SMTP
// test server: one case per thing a receiving provider would hold against a broadcast.
#include "preflight/Preflight.h"
#include "broadcast/AccountDeliverability.h"
#include "broadcast/AccountService.h"
#include "compose/DkimSigner.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "support/DkimTestKeys.h"
#include "support/DnsTestServer.h"
#include "support/ScratchFiles.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Records of a domain set up as a bulk sender should: one SPF policy, an MX, a DMARC policy
// and the account's DKIM key (KEY is replaced by its record).
const QString GoodZone =
    QStringLiteral("club.example. 60 IN TXT \"v=spf1 ip4:127.0.0.1 -all\"\n"
                   "club.example. 60 IN TXT \"site-verification=abc\"\n"
                   "club.example. 60 IN MX 10 mx.club.example.\n"
                   "_dmarc.club.example. 60 IN TXT \"v=DMARC1; p=quarantine\"\n"
                   "sel._domainkey.club.example. 60 IN TXT KEY\n");

// Holds one of each thing the parts check looks at: a local picture, an absolute link, a link
// within the page and a mailto link, neither of which may count as relative, and the unsubscribe
// token in its escaped HTML form. Several cases replace or remove pieces of this text by exact
// wording, so a change here must be carried over to them.
const QString GoodHtml =
    QStringLiteral("<html><body><p>Hello &lt;&lt;FirstName&gt;&gt;</p><img src=\"logo.png\">"
                   "<a href=\"https://club.example/news\">News</a> <a href=\"#top\">top</a> "
                   "<a href=\"mailto:desk@club.example\">write</a> "
                   "<a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">leave</a></body></html>");

struct Domain
{
    QString zone = GoodZone;
    bool silentDns = false;
    QString from = QStringLiteral("news@club.example");
    QString dkimDomain = QStringLiteral("club.example");
    bool signs = true;
    bool textAlternative = true;
    QString unsubscribeUrl = QStringLiteral("https://club.example/leave/<<EmailAdd>>");
    QString returnPath;
    QString postalAddress;
    QString messageName = QStringLiteral("m.html");
    QString message = GoodHtml;
    QList<SendFixture::Member> members = {{"ann@club.example", "Ann", "Lee", ""}};
    int serverSizeLimit = 0; // > 0: a real server offering this SIZE; else none listens
};

// What one check must report. An empty fragment is contained in any text, so then only the level
// counts.
struct Expected
{
    QString check;
    PreflightLevel level;
    QString fragment; // found in the finding's text
};

struct Case
{
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    std::function<void(Domain&)> arrange;
    // Lists just the findings the case is about; the others are checked for being there, not for
    // their level.
    QList<Expected> expected;
};

// One byte per character in UTF-8, so the count is also the size in the copy.
QString bigText(qsizetype bytes)
{
    return QString(bytes, QLatin1Char('x'));
}

// Derives the public record from the private key file in the form the zone text needs. The loaded
// signer is used directly, so the file must already hold a valid key. The selector has to be the
// same "sel" as in the zone and the account settings.
QString publishedKey(const QString& domain, const QString& keyFile)
{
    return DnsTestServer::txtData(DkimSigner::load(domain, "sel", keyFile)->dnsRecord());
}

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"AllGood",
         [](Domain&) {},
         {{"spf", PreflightLevel::Ok, "v=spf1 ip4:127.0.0.1 -all"},
          {"dkim", PreflightLevel::Ok, "sel._domainkey.club.example publishes the account's key"},
          {"dmarc", PreflightLevel::Ok,
           "at _dmarc.club.example asks receivers to quarantine mail that fails the checks"},
          {"mx", PreflightLevel::Ok, "mx.club.example"},
          {"size", PreflightLevel::Ok, "for ann@club.example"},
          {"parts", PreflightLevel::Ok, "every link is absolute"},
          {"unsubscribe", PreflightLevel::Ok, "one click"}}},
        {"NoSpf",
         [](Domain& s) {
             s.zone.remove(
                 QStringLiteral("club.example. 60 IN TXT \"v=spf1 ip4:127.0.0.1 -all\"\n"));
         },
         {{"spf", PreflightLevel::Fail, "club.example has no SPF record"}}},
        {"TwoSpf",
         [](Domain& s) { s.zone += "club.example. 60 IN TXT \"v=spf1 mx ~all\"\n"; },
         {{"spf", PreflightLevel::Fail, "club.example has 2 SPF records"}}},
        {"SpfPassesAll",
         [](Domain& s) { s.zone.replace("ip4:127.0.0.1 -all", "+all"); },
         {{"spf", PreflightLevel::Warn, "ends in +all"}}},
        {"DkimKeyMissing",
         [](Domain& s) {
             s.zone.remove(QStringLiteral("sel._domainkey.club.example. 60 IN TXT KEY\n"));
         },
         {{"dkim", PreflightLevel::Fail,
           "No DKIM key is published at sel._domainkey.club.example"}}},
        {"DkimKeyDifferent",
         [](Domain& s) { s.zone.replace("IN TXT KEY", "IN TXT OTHERKEY"); },
         {{"dkim", PreflightLevel::Fail, "is not the account's (published p="}}},
        {"DkimNotSigning",
         [](Domain& s) { s.signs = false; },
         {{"dkim", PreflightLevel::Warn, "Copies are not signed"}}},
        {"SigningDomainMisaligned",
         [](Domain& s) {
             s.dkimDomain = "mailer.example";
             s.zone += "sel._domainkey.mailer.example. 60 IN TXT KEY\n";
         },
         {{"dkim", PreflightLevel::Fail,
           "signed for mailer.example, which does not match the From domain club.example"}}},
        {"DmarcAtOrganisationalDomain",
         [](Domain& s) {
             s.from = "news@mail.club.example";
             s.zone += "mail.club.example. 60 IN TXT \"v=spf1 -all\"\n"
                       "mail.club.example. 60 IN MX 5 mx.club.example.\n";
         },
         {{"dmarc", PreflightLevel::Ok, "the organisational domain of mail.club.example"},
          {"dkim", PreflightLevel::Ok, "matches the From domain mail.club.example"}}},
        {"NoDmarc",
         [](Domain& s) {
             s.zone.remove(
                 QStringLiteral("_dmarc.club.example. 60 IN TXT \"v=DMARC1; p=quarantine\"\n"));
         },
         {{"dmarc", PreflightLevel::Warn,
           "club.example has no DMARC record (none at _dmarc.club.example"}}},
        {"NoMxButAddress",
         [](Domain& s) {
             s.zone.replace("club.example. 60 IN MX 10 mx.club.example.",
                            "club.example. 60 IN A 192.0.2.7");
         },
         {{"mx", PreflightLevel::Ok, "no MX record; mail to it goes to its address 192.0.2.7"}}},
        {"ReturnPathDomainReceivesNoMail",
         [](Domain& s) { s.returnPath = "bounce@returns.club.example"; },
         {{"mx", PreflightLevel::Fail, "returns.club.example has neither an MX nor an address"},
          {"size", PreflightLevel::Ok, ""}}},
        {"SpfOfTheReturnPath",
         [](Domain& s) {
             s.returnPath = "bounce@returns.club.example";
             s.zone += "returns.club.example. 60 IN TXT \"v=spf1 ip4:127.0.0.2 -all\"\n"
                       "returns.club.example. 60 IN MX 10 mx.club.example.\n";
         },
         {{"spf", PreflightLevel::Ok, "The SPF record of returns.club.example names the servers"},
          {"mx", PreflightLevel::Ok, "returns.club.example receives mail"}}},
        {"ReturnPathMisaligned",
         [](Domain& s) {
             s.returnPath = "bounce@mailer.example";
             s.zone += "mailer.example. 60 IN TXT \"v=spf1 ip4:127.0.0.2 -all\"\n"
                       "mailer.example. 60 IN MX 10 mx.mailer.example.\n";
         },
         {{"spf", PreflightLevel::Warn,
           "return path is at mailer.example, which does not match the From domain "
           "club.example"}}},
        {"NoMxNoAddress",
         [](Domain& s) {
             s.zone.remove(QStringLiteral("club.example. 60 IN MX 10 mx.club.example.\n"));
         },
         {{"mx", PreflightLevel::Fail, "neither an MX nor an address record"}}},
        {"DnsSilent",
         [](Domain& s) { s.silentDns = true; },
         {{"spf", PreflightLevel::Warn, "SPF could not be checked"},
          {"dkim", PreflightLevel::Warn, "DKIM could not be checked"},
          {"dmarc", PreflightLevel::Warn, "DMARC could not be checked"},
          {"mx", PreflightLevel::Warn, "could not be checked"},
          {"parts", PreflightLevel::Ok, ""}}},
        {"HtmlClippedForTheLongestMember",
         [](Domain& s) {
             s.message =
                 "<html><body><p>&lt;&lt;Data1&gt;&gt;</p>" + bigText(60 * 1024) + "</body></html>";
             s.members << SendFixture::Member{"long@club.example", "Bo", "Ek", bigText(50 * 1024)};
         },
         {{"size", PreflightLevel::Warn, "(for long@club.example) holds 111."}}},
        {"NoPostalAddress",
         [](Domain&) {},
         {{"postal", PreflightLevel::Warn, "The delivery account has no postal address"}}},
        {"PostalAddressNotInTheMessage",
         [](Domain& s) { s.postalAddress = "Club & Co, 1 Lake Road, Springfield"; },
         {{"postal", PreflightLevel::Warn, "do not show the sender's postal address"}}},
        {"PostalAddressMergedIntoEachCopy",
         [](Domain& s) {
             s.postalAddress = "Club & Co, 1 Lake Road, Springfield";
             s.message = QString(GoodHtml).replace("</body>",
                                                   "<p>&lt;&lt;PostalAddress&gt;&gt;</p></body>");
         },
         {{"postal", PreflightLevel::Ok, "Club & Co, 1 Lake Road, Springfield"}}},
        {"PostalAddressInAPlainTextMessage",
         [](Domain& s) {
             s.postalAddress = "Club & Co, 1 Lake Road";
             s.messageName = "m.txt";
             s.message = "Hello <<FirstName>>\n-- \n<<postaladdress>>\n<<Unsubscribe>>\n";
         },
         {{"postal", PreflightLevel::Ok, "Club & Co, 1 Lake Road"}}},
        {"LargerThanTheServerTakes",
         [](Domain& s) {
             s.serverSizeLimit = 4000;
             s.message = "<html><body>" + bigText(6000) + "</body></html>";
         },
         {{"size", PreflightLevel::Fail, "more than the 3.9 KB the server takes"}}},
        {"ServerLimitKnownAndKept",
         [](Domain& s) { s.serverSizeLimit = 1000000; },
         {{"size", PreflightLevel::Ok, "the server takes up to 976.6 KB"}}},
        {"MissingPicture",
         [](Domain& s) { s.message.replace("logo.png", "gone.png"); },
         {{"parts", PreflightLevel::Fail, "gone.png"},
          {"size", PreflightLevel::Warn, "No copy could be made to measure"}}},
        {"RelativeLink",
         [](Domain& s) { s.message.replace("https://club.example/news", "news.html"); },
         {{"parts", PreflightLevel::Fail, "news.html"}}},
        {"NoTextAlternative",
         [](Domain& s) { s.textAlternative = false; },
         {{"parts", PreflightLevel::Warn, "without a text alternative"}}},
        {"NoUnsubscribe",
         [](Domain& s) {
             s.unsubscribeUrl.clear();
             s.message.remove(QStringLiteral("<a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">leave</a>"));
         },
         {{"unsubscribe", PreflightLevel::Fail, "has no unsubscribe address"}}},
    };
    return all;
}

// Carries no state of its own; it only ties the Case parameter to the TEST_P below.
class PreflightCases : public testing::TestWithParam<Case>
{
};

PreflightFinding findingOf(const QList<PreflightFinding>& findings, const QString& check)
{
    for (const PreflightFinding& finding : findings) {
        if (finding.check == check)
            return finding;
    }
    return {PreflightLevel::Ok, QStringLiteral("(none)"), QString()};
}

} // namespace

TEST_P(PreflightCases, FindsWhatAProviderWould)
{
    Domain setup;
    GetParam().arrange(setup);

    const QString key = scratchPath("dkim.pem");
    const QString otherKey = scratchPath("other.pem");
    ASSERT_TRUE(DkimTestKeys::write(DkimTestKeys::Kind::Rsa2048, key));
    ASSERT_TRUE(DkimTestKeys::write(DkimTestKeys::Kind::Rsa2048, otherKey));
    setup.zone.replace("OTHERKEY", publishedKey("club.example", otherKey));
    setup.zone.replace("KEY", publishedKey("club.example", key));
    std::unique_ptr<DnsTestServer> dns =
        setup.silentDns ? DnsTestServer::silent() : std::make_unique<DnsTestServer>(setup.zone);
    ASSERT_TRUE(dns->isRunning()) << dns->error().toStdString();
    dns->useAsResolver();

    std::unique_ptr<SmtpTestServer> smtp;
    int port = SmtpTestServer::closedPort();
    if (setup.serverSizeLimit > 0) {
        SmtpTestServer::Options options;
        options.sizeLimit = setup.serverSizeLimit;
        smtp = std::make_unique<SmtpTestServer>(options);
        ASSERT_TRUE(smtp->isRunning()) << smtp->error().toStdString();
        port = smtp->port();
    }

    writeBytes(scratchPath("logo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    SendFixture::makeList("L", setup.members);
    const EntryKey entry = SendFixture::makeEntry(
        "L", SendFixture::writeMessage(setup.messageName, setup.message), port);
    DeliveryAccount account = *AccountService::find("Office");
    account.from = setup.from;
    ASSERT_EQ(AccountService::update(account), AccountService::SaveOutcome::Saved);
    Deliverability settings;
    settings.unsubscribeUrl = setup.unsubscribeUrl;
    settings.textAlternative = setup.textAlternative;
    settings.returnPath = setup.returnPath;
    settings.postalAddress = setup.postalAddress;
    if (setup.signs) {
        settings.dkimDomain = setup.dkimDomain;
        settings.dkimSelector = "sel";
        settings.dkimKeyFile = key;
    }
    AccountDeliverability::save("Office", settings);

    PreflightOptions options;
    options.dnsTimeoutMs = setup.silentDns ? 500 : 5000;
    const QList<PreflightFinding> findings = Preflight::run(entry, options);

    // Nothing is recorded: not even the tokens a copy with a return path carries.
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM CopyToken").toInt(), 0);
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM sendlist").toInt(), 0);

    QStringList checks;
    for (const PreflightFinding& finding : findings)
        checks << finding.check;
    checks.removeDuplicates(); // parts gives one line per problem
    EXPECT_EQ(checks.join(' ').toStdString(), "spf dkim dmarc mx size parts unsubscribe postal");
    for (const Expected& expected : GetParam().expected) {
        const PreflightFinding finding = findingOf(findings, expected.check);
        EXPECT_EQ(Preflight::levelWord(finding.level), Preflight::levelWord(expected.level))
            << Preflight::line(finding).toStdString();
        EXPECT_TRUE(finding.text.contains(expected.fragment))
            << Preflight::line(finding).toStdString();
    }
}

// Each row of cases() becomes a test of its own, named after the case, so that one can be run or
// seen failing alone.
INSTANTIATE_TEST_SUITE_P(Preflight, PreflightCases, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(PreflightLines, ReadLevelTabCheckTabText)
{
    const PreflightFinding finding{PreflightLevel::Warn, "dmarc", "No policy."};
    EXPECT_EQ(Preflight::line(finding), "warn\tdmarc\tNo policy.");
    // One failure among the findings is enough, while a warning alone does not count as one.
    EXPECT_TRUE(Preflight::anyFailed({finding, {PreflightLevel::Fail, "spf", "x"}}));
    EXPECT_FALSE(Preflight::anyFailed({finding}));
}
