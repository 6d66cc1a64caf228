// The resolver of the preflight against a DNS server of the test's own on 127.0.0.1.
#include "preflight/DnsResolver.h"
#include "support/DnsTestServer.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString Zone = QStringLiteral("slow.example. 60 IN TXT \"v=spf1 -all\"\n"
                                    "quick.example. 60 IN TXT \"hello\"\n");

} // namespace

// A server that takes its time (as one asking further upstream does) still answers within the
// time limit: the answer counts, however long the library would have waited for a packet.
TEST(DnsResolver, TakesAnAnswerThatComesWithinTheTimeLimit)
{
    DnsTestServer server(Zone, {{QStringLiteral("slow.example"), 2000}});
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    DnsResolver dns(server.address(), 5000);

    const DnsAnswer txt = dns.txt(QStringLiteral("slow.example"));
    EXPECT_TRUE(txt.found()) << txt.problem.toStdString();
    EXPECT_EQ(txt.records, QStringList{QStringLiteral("v=spf1 -all")});
    EXPECT_TRUE(dns.txt(QStringLiteral("quick.example")).found());
}

// An alias chain that leads back to itself has no end to read: that is a broken name, not a
// name without records.
TEST(DnsResolver, TellsAnAliasLoopFromANameWithoutRecords)
{
    DnsTestServer server(QStringLiteral("loop.example. 60 IN CNAME back.loop.example.\n"
                                        "back.loop.example. 60 IN CNAME loop.example.\n"
                                        "plain.example. 60 IN MX 10 mx.plain.example.\n"));
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    DnsResolver dns(server.address(), 5000);

    const DnsAnswer looped = dns.txt(QStringLiteral("loop.example"));
    EXPECT_EQ(looped.status, DnsAnswer::Status::AliasLoop) << looped.problem.toStdString();
    EXPECT_TRUE(looped.problem.contains(QStringLiteral("loop.example")))
        << looped.problem.toStdString();
    EXPECT_EQ(dns.txt(QStringLiteral("plain.example")).status, DnsAnswer::Status::None);
}
