// The SPF (RFC 7208) and DMARC (RFC 7489) rules of the preflight, as a table of domains served
// by one DNS server of the test's own: the RFCs' examples that must pass and the policies that
// break a rule, each with the finding it must give.
#include "preflight/DnsResolver.h"
#include "preflight/DomainChecks.h"
#include "support/DnsTestServer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

// Makes one zone line. The name is given without a final dot: the dot added here makes it
// absolute, and the closing newline lets records be joined with +=. For example,
// txt("open.example", "v=spf1 +all") gives "open.example. 60 IN TXT ", then the policy as txtData
// writes it.
QString txt(const QString& name, const QString& text)
{
    return name + QStringLiteral(". 60 IN TXT ") + DnsTestServer::txtData(text) + QLatin1Char('\n');
}

// All cases read this one zone, so a record added for one case is seen by the others. Some names
// are missing on purpose: nothing.example, gone1.example, gone2.example and gone3.example must
// stay without records, because the cases for a missing policy and for void look-ups rest on it.
QString zone()
{
    QString z;
    // RFC 7208 appendix A's example.com, one policy per name.
    z += "mail-a.rfc.example. 60 IN A 192.0.2.129\n"
         "mail-b.rfc.example. 60 IN A 192.0.2.130\n"
         "mx.rfc.example. 60 IN MX 10 mail-a.rfc.example.\n"
         "mx.rfc.example. 60 IN MX 20 mail-b.rfc.example.\n"
         "amx.rfc.example. 60 IN MX 10 mail-a.rfc.example.\n"
         "dnsbl.rfc.example. 60 IN MX 10 mail-a.rfc.example.\n";
    // The mx term costs one look-up however many hosts it names, so two mail servers still give "1
    // of the 10".
    z += txt("mx.rfc.example", "v=spf1 mx -all");
    // The mx and a: terms cost one look-up each and ip4: costs none, which makes the 2 the case
    // expects.
    z += txt("amx.rfc.example", "v=spf1 mx a:mail-a.rfc.example ip4:192.0.2.128/28 -all");
    // Both included policies hold only address ranges, which need no DNS, so the two includes are
    // the whole cost.
    z += txt("multi.rfc.example", "v=spf1 include:org.rfc.example include:net.rfc.example -all");
    z += txt("org.rfc.example", "v=spf1 ip4:192.0.2.140 ip6:2001:db8::/32 -all");
    z += txt("net.rfc.example", "v=spf1 ip4:192.0.2.150/31 ~all");
    // The macro stands for the reversed address of the connecting client, so there is no fixed
    // name to ask for here. The term still counts: mx and exists make 2.
    z += txt("dnsbl.rfc.example", "v=spf1 mx -exists:%{ir}.bl.rfc.example -all");
    // Loops, limits and redirects.
    z += txt("loop-a.example", "v=spf1 include:loop-b.example -all");
    // Closes the circle. The finding must spell out the whole path, from loop-a.example through
    // loop-b.example and back.
    z += txt("loop-b.example", "v=spf1 include:loop-a.example -all");
    // Each turn of the loop adds an include and also the policy it names, so all twelve resolve
    // and the count alone breaks the rule. For i = 3 the term is include:i3.twelve.example and its
    // policy allows 192.0.2.3.
    QString twelve = "v=spf1";
    for (int i = 1; i <= 12; ++i) {
        twelve += QStringLiteral(" include:i%1.twelve.example").arg(i);
        z += txt(QStringLiteral("i%1.twelve.example").arg(i),
                 QStringLiteral("v=spf1 ip4:192.0.2.%1 -all").arg(i));
    }
    // The all term goes on after the loop because terms behind it are not evaluated.
    z += txt("twelve.example", twelve + " -all");
    // The fault lies in the target, so the finding must name open.example rather than the domain
    // that was checked.
    z += txt("redirect.example", "v=spf1 redirect=open.example");
    z += txt("open.example", "v=spf1 +all");
    z += txt("redirect-ok.example", "v=spf1 redirect=mx.rfc.example");
    // An all term makes redirect= void. The target ends in +all, so a check that followed it would
    // warn instead of passing.
    z += txt("redirect-ignored.example", "v=spf1 -all redirect=open.example");
    z += txt("redirect-nowhere.example", "v=spf1 redirect=nothing.example");
    z += txt("two-redirects.example", "v=spf1 redirect=mx.rfc.example redirect=open.example");
    // Three names without records: the third look-up, mx:gone3.example, is the one that passes the
    // limit of 2. The next record stops at two and must pass.
    z += txt("void3.example", "v=spf1 a:gone1.example a:gone2.example mx:gone3.example -all");
    z += txt("void2.example", "v=spf1 a:gone1.example a:gone2.example -all");
    // The record proposed for this one keeps the ip4: term and changes only the ending, to ~all.
    z += txt("neutral.example", "v=spf1 ip4:192.0.2.1 ?all");
    z += txt("no-all.example", "v=spf1 ip4:192.0.2.1");
    z += txt("include-open.example", "v=spf1 include:open.example -all");
    z += txt("include-none.example", "v=spf1 include:no-spf.example -all");
    // The name does have a TXT record, only not an SPF policy. It serves both the include that
    // finds no policy and the domain that has none itself.
    z += txt("no-spf.example", "google-site-verification=abc");
    z += txt("bad-ip.example", "v=spf1 ip4:192.0.2.300 -all");
    z += txt("bad-term.example", "v=spf1 foo:bar.example -all");
    z += txt("ptr.example", "v=spf1 ptr -all");
    z += txt("many-mx.example", "v=spf1 mx -all");
    // One arg call fills both places of %1, so i = 11 gives preference 11 and host
    // mx11.many-mx.example. Eleven is the first count above the limit of 10.
    for (int i = 1; i <= 11; ++i)
        z += QStringLiteral("many-mx.example. 60 IN MX %1 mx%1.many-mx.example.\n").arg(i);
    z += "alias-loop.example. 60 IN CNAME alias-back.example.\n"
         "alias-back.example. 60 IN CNAME alias-loop.example.\n";
    // RFC 7489's examples (appendix B.2) and records that break its tags.
    z += txt("_dmarc.monitor.example",
             "v=DMARC1; p=none; rua=mailto:dmarc-feedback@monitor.example");
    // The two literals join into one rua list. The comma between the addresses and the !10m size
    // limit must both be accepted for the case to pass.
    z += txt("_dmarc.quarantine.example",
             "v=DMARC1; p=quarantine; rua=mailto:dmarc-feedback@quarantine.example,"
             "mailto:tld-test@thirdparty.example.net!10m; pct=25");
    z += txt("_dmarc.reject.example", "v=DMARC1; p=reject; adkim=s; aspf=r");
    z += txt("_dmarc.no-p.example", "v=DMARC1; rua=mailto:dmarc@no-p.example");
    z += txt("_dmarc.bogus-p.example", "v=DMARC1; p=bogus");
    // The record proposed for this one leaves pct out and keeps the policy.
    z += txt("_dmarc.big-pct.example", "v=DMARC1; p=quarantine; pct=9999");
    z += txt("_dmarc.bad-rua.example", "v=DMARC1; p=reject; rua=dmarc@bad-rua.example");
    return z;
}

// One row of the table. The rows are filled by position, so the order of the fields matters.
struct Case
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* check; // "spf" or "dmarc"
    const char* domain;
    PreflightLevel level;
    // Read as UTF-8, since the loop case holds arrows.
    const char* fragment; // found in the finding's text
    // Compared exactly: an empty string demands that the finding proposes no record.
    const char* record;   // the record to publish, when one is asked for
};

// Each domain here is looked up in zone(), so a new row usually needs its records there too. DMARC
// rows give the bare domain, while the zone holds the record under _dmarc.
const Case Cases[] = {
    // RFC 7208's examples pass.
    {"SpfMx", "spf", "mx.rfc.example", PreflightLevel::Ok, "(1 of the 10 DNS look-ups allowed)",
     ""},
    {"SpfMxAAndRange", "spf", "amx.rfc.example", PreflightLevel::Ok,
     "(2 of the 10 DNS look-ups allowed)", ""},
    {"SpfTwoIncludes", "spf", "multi.rfc.example", PreflightLevel::Ok,
     "(2 of the 10 DNS look-ups allowed)", ""},
    {"SpfDnsblMacro", "spf", "dnsbl.rfc.example", PreflightLevel::Ok,
     "(2 of the 10 DNS look-ups allowed)", ""},
    {"SpfRedirectFollowed", "spf", "redirect-ok.example", PreflightLevel::Ok,
     "(2 of the 10 DNS look-ups allowed)", ""},
    {"SpfRedirectIgnoredBesideAll", "spf", "redirect-ignored.example", PreflightLevel::Ok,
     "turns the others away", ""},
    {"SpfTwoVoidLookups", "spf", "void2.example", PreflightLevel::Ok, "turns the others away", ""},
    // Rules broken.
    {"SpfIncludeLoop", "spf", "loop-a.example", PreflightLevel::Fail,
     "a loop that receivers end as an error: loop-a.example → loop-b.example → loop-a.example", ""},
    {"SpfTwelveIncludes", "spf", "twelve.example", PreflightLevel::Fail,
     "RFC 7208 allows at most 10 DNS look-ups", ""},
    {"SpfRedirectToAll", "spf", "redirect.example", PreflightLevel::Warn,
     "The SPF record of open.example ends in +all", ""},
    {"SpfRedirectNowhere", "spf", "redirect-nowhere.example", PreflightLevel::Fail,
     "redirect=nothing.example names a domain that publishes no SPF policy", "v=spf1 ~all"},
    {"SpfTwoRedirects", "spf", "two-redirects.example", PreflightLevel::Fail,
     "RFC 7208 allows one redirect=", ""},
    {"SpfThreeVoidLookups", "spf", "void3.example", PreflightLevel::Fail,
     "at most 2 look-ups that find nothing (void look-ups), and mx:gone3.example", "v=spf1 -all"},
    {"SpfPlusAll", "spf", "open.example", PreflightLevel::Warn,
     "ends in +all, which lets every server on the Internet send as open.example", "v=spf1 ~all"},
    {"SpfQuestionAll", "spf", "neutral.example", PreflightLevel::Warn, "ends in ?all",
     "v=spf1 ip4:192.0.2.1 ~all"},
    {"SpfNoAll", "spf", "no-all.example", PreflightLevel::Warn, "ends without an all term",
     "v=spf1 ip4:192.0.2.1 ~all"},
    {"SpfIncludesPlusAll", "spf", "include-open.example", PreflightLevel::Warn,
     "include-open.example takes that from open.example", ""},
    {"SpfIncludeWithoutPolicy", "spf", "include-none.example", PreflightLevel::Fail,
     "include:no-spf.example names a domain that publishes no SPF policy", "v=spf1 -all"},
    {"SpfBadAddress", "spf", "bad-ip.example", PreflightLevel::Fail,
     "ip4:192.0.2.300 is not a valid IPv4 address", "v=spf1 -all"},
    {"SpfUnknownMechanism", "spf", "bad-term.example", PreflightLevel::Fail,
     "foo:bar.example is not an SPF mechanism", "v=spf1 -all"},
    {"SpfPtr", "spf", "ptr.example", PreflightLevel::Warn, "uses ptr", ""},
    {"SpfElevenMailServers", "spf", "many-mx.example", PreflightLevel::Fail,
     "at most 10 mail servers, and many-mx.example has 11", ""},
    {"SpfAliasLoop", "spf", "alias-loop.example", PreflightLevel::Fail,
     "alias-loop.example is an alias (CNAME) that leads back to itself", ""},
    {"SpfNone", "spf", "no-spf.example", PreflightLevel::Fail, "no-spf.example has no SPF record",
     "v=spf1 mx -all"},
    // RFC 7489's examples pass.
    {"DmarcMonitor", "dmarc", "monitor.example", PreflightLevel::Ok,
     "asks receivers only for reports", ""},
    {"DmarcQuarantineWithReports", "dmarc", "quarantine.example", PreflightLevel::Ok,
     "asks receivers to quarantine", ""},
    {"DmarcReject", "dmarc", "reject.example", PreflightLevel::Ok, "asks receivers to refuse", ""},
    // Tags broken.
    {"DmarcWithoutP", "dmarc", "no-p.example", PreflightLevel::Fail, "has no p= tag",
     "v=DMARC1; p=none; rua=mailto:dmarc@no-p.example"},
    {"DmarcBogusP", "dmarc", "bogus-p.example", PreflightLevel::Fail,
     "p=bogus is not one of the policies", "v=DMARC1; p=none"},
    {"DmarcPctOutOfRange", "dmarc", "big-pct.example", PreflightLevel::Fail,
     "pct=9999 is not a whole number from 0 to 100", "v=DMARC1; p=quarantine"},
    {"DmarcBadReportAddress", "dmarc", "bad-rua.example", PreflightLevel::Warn,
     "rua=dmarc@bad-rua.example is not a list of report addresses", "v=DMARC1; p=reject"},
    {"DmarcNone", "dmarc", "nothing.example", PreflightLevel::Warn, "has no DMARC record",
     "v=DMARC1; p=none; rua=mailto:dmarc@nothing.example"},
};

class DomainRules : public testing::TestWithParam<Case>
{
protected:
    // One server for the whole table, started by the first case (its zone file goes to that
    // test's scratch folder) and stopped after the last.
    static DnsTestServer& server()
    {
        // A server that failed to start is kept as well, so the later cases report the same error
        // instead of trying again.
        if (!s_server)
            s_server = std::make_unique<DnsTestServer>(zone());
        return *s_server;
    }
    // Leaves the pointer null, so a repeated run of the suite starts a new server. Without a
    // server there is nothing to reset.
    static void TearDownTestSuite() { s_server.reset(); }
    static std::unique_ptr<DnsTestServer> s_server;
};

// The static member needs this definition outside the class. It stays null until the first call of
// server().
std::unique_ptr<DnsTestServer> DomainRules::s_server;

} // namespace

TEST_P(DomainRules, FindWhatAReceiverWould)
{
    // Ends the case here when the server is down, since the findings would then tell nothing about
    // the rules.
    ASSERT_TRUE(server().isRunning()) << server().error().toStdString();
    const Case& c = GetParam();
    DnsResolver dns(server().address(), 5000);
    // Any check name other than "spf" runs the DMARC check. The comparison of finding.check below
    // then catches a misspelt name in the table.
    const PreflightFinding finding = QLatin1String(c.check) == QLatin1String("spf")
                                         ? DomainChecks::spf(dns, QString::fromLatin1(c.domain))
                                         : DomainChecks::dmarc(dns, QString::fromLatin1(c.domain));
    // Added to the messages below so that a failure shows the whole finding.
    const std::string line = finding.text.toStdString();
    EXPECT_EQ(finding.check.toStdString(), c.check);
    EXPECT_EQ(int(finding.level), int(c.level)) << line;
    EXPECT_TRUE(finding.text.contains(QString::fromUtf8(c.fragment))) << line;
    EXPECT_EQ(finding.record.toStdString(), c.record) << line;
    // What to publish is in the text too, where the command line shows it.
    if (!finding.record.isEmpty()) {
        // The record must be the very end of the text, after a colon and a space, as in ": v=spf1
        // mx -all".
        EXPECT_TRUE(finding.text.endsWith(QStringLiteral(": ") + finding.record)) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc, DomainRules, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& caseInfo) {
                             // Without this the cases would carry numbers. With it a failure reads
                             // Rfc/DomainRules.FindWhatAReceiverWould/SpfMx.
                             return std::string(caseInfo.param.name);
                         });
