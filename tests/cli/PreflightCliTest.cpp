// corvane-cli preflight: one line per check, exit status 1 when any check fails; the DNS
// server is the test's own (CORVANE_DNS, inherited by the program).
#include "broadcast/AccountDeliverability.h"
#include "support/CliRunner.h"
#include "support/DnsTestServer.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Serves this small DNS zone from a test server, sets up one entry for two members and runs the
// checks of the separate program against it. The zone has SPF, MX and DMARC records but no DKIM
// key, so a run with all else in order still shows one warning. The second test takes the SPF
// record away to turn a check into a failure and the exit status into 1.
const QString Zone = QStringLiteral("club.example. 60 IN TXT \"v=spf1 mx -all\"\n"
                                    "club.example. 60 IN MX 10 mx.club.example.\n"
                                    "_dmarc.club.example. 60 IN TXT \"v=DMARC1; p=none\"\n");

void makeEntry(int port)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"), port);
    Deliverability settings;
    // Gives the account an unsubscribe address, which the last of the checks reports as ok.
    settings.unsubscribeUrl = "https://club.example/leave/<<EmailAdd>>";
    AccountDeliverability::save("Office", settings);
}

} // namespace

TEST(PreflightCli, PrintsOneLinePerCheckAndPassesWithoutFailures)
{
    DnsTestServer dns(Zone);
    ASSERT_TRUE(dns.isRunning()) << dns.error().toStdString();
    dns.useAsResolver();
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.isRunning());
    makeEntry(smtp.port());

    const CliRun run = runCli({"preflight", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QStringList heads;
    for (const QString& line : lines)
        heads << line.section('\t', 0, 1);
    EXPECT_EQ(heads.join(' ').toStdString(),
              "ok\tspf warn\tdkim ok\tdmarc ok\tmx ok\tsize ok\tparts ok\tunsubscribe warn\tpostal")
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("ok\tspf\tThe SPF record of club.example names the servers "
                                 "that may send for it and turns the others away (1 of the 10 "
                                 "DNS look-ups allowed): v=spf1 mx -all\n"))
        << run.out.toStdString();
    EXPECT_EQ(smtp.messages().size(), 0); // nothing is sent
}

TEST(PreflightCli, ExitsWithOneWhenACheckFails)
{
    DnsTestServer dns(QString(Zone).remove("club.example. 60 IN TXT \"v=spf1 mx -all\"\n"));
    ASSERT_TRUE(dns.isRunning()) << dns.error().toStdString();
    dns.useAsResolver();
    makeEntry(SmtpTestServer::closedPort());

    const CliRun run = runCli({"preflight", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.startsWith("fail\tspf\tclub.example has no SPF record"))
        << run.out.toStdString();
    EXPECT_EQ(runCli({"preflight", "Club", "L"}).status, 2);
    EXPECT_EQ(runCli({"preflight", "Club", "L", "other.txt"}).status, 1);
}

// A TXT record is anyone's text: a line end, a tab or an escape code in it is shown escaped, so
// it can neither add a forged result line nor drive the terminal.
TEST(PreflightCli, ShowsControlCharactersOfARecordEscaped)
{
    // dnslib reads \DDD in a zone as octal: ESC, CR, LF, TAB.
    DnsTestServer dns(QString(Zone).replace("\"v=spf1 mx -all\"",
                                            "\"v=spf1 \\033[2J\\033[1;1H\\015\\012ok\\011spf"
                                            "\\011all good -all\""));
    ASSERT_TRUE(dns.isRunning()) << dns.error().toStdString();
    dns.useAsResolver();
    makeEntry(SmtpTestServer::closedPort());

    const CliRun run = runCli({"preflight", "Club", "L", "m.txt"});
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString(); // spf … unsubscribe, postal address
    for (const QString& line : lines) {
        EXPECT_EQ(line.count('\t'), 2) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains('\r')) << line.toStdString();
    }
    EXPECT_TRUE(lines[0].startsWith("fail\tspf\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("\\x1b[2J\\x1b[1;1H\\r\\nok\\tspf\\tall is not an SPF mechanism"))
        << lines[0].toStdString();
}
