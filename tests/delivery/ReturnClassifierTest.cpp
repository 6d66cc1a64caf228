// The returns that come back to a sender, classified from fixture messages written after the
// report formats and the shapes large providers send; and the group mark of copies' Message-IDs
// that lets a return name its broadcast.
#include "returns/ReturnClassifier.h"
#include "compose/BroadcastTag.h"
#include "compose/MimeMessage.h"
#include "support/TestData.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(CORVANE_TEST_DATA_DIR "/returns/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

struct Case
{
    const char* file;
    const char* address; // "" for a message that is not a return
    ReturnKind kind;
    const char* status;
    const char* originalId;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.file; }
};

const Case cases[] = {
    {"dsn-with-original.eml", "Gone@Example.net", ReturnKind::Hard, "5.1.1",
     "1765703560000.a1b2c3d4e5f6.2624297d74ac@shop.example"},
    {"dsn-headers-only.eml", "moved.away@contoso.example", ReturnKind::Hard, "5.1.10",
     "1765704000000.0f0e0d0c0b0a.2624297d74ac@shop.example"},
    {"arf-complaint.eml", "complainer@yahoo.example", ReturnKind::Complaint, "abuse",
     "1765703561000.aa00bb11cc22.2624297d74ac@shop.example"},
    {"plain-550.eml", "nobody@isp.example", ReturnKind::Hard, "5.1.1",
     "1765703562000.112233445566.2624297d74ac@shop.example"},
    {"delayed.eml", "slow@busy.example", ReturnKind::Delayed, "4.4.1",
     "1765703563000.fedcba987654.2624297d74ac@shop.example"},
    {"expired.eml", "slow@busy.example", ReturnKind::Soft, "4.4.7",
     "1765703563000.fedcba987654.2624297d74ac@shop.example"},
    {"forged-report.eml", "boss@bigcustomer.example", ReturnKind::Hard, "5.1.1",
     "1765703569000.deadbeef0000.2624297d74ac@shop.example"},
    {"poisoned.eml", "victim x@example.com", ReturnKind::Hard, "5.1.1",
     "1765703569001.deadbeef0001.2624297d74ac@shop.example"},
    {"auto-reply.eml", "", ReturnKind::Hard, "", ""},
};

class ReturnClassifierTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(ReturnClassifierTable, ClassifiesTheFixture)
{
    const Case& c = GetParam();
    const ClassifiedReturn result = ReturnClassifier::classify(fixture(c.file));
    if (QString(c.address).isEmpty()) {
        EXPECT_FALSE(result.isReturn());
        EXPECT_TRUE(result.originalMessageId.isEmpty());
        return;
    }
    ASSERT_EQ(result.addresses.size(), 1);
    EXPECT_EQ(result.addresses[0].address.toStdString(), c.address);
    EXPECT_EQ(result.addresses[0].kind, c.kind);
    EXPECT_EQ(result.addresses[0].status.toStdString(), c.status);
    EXPECT_EQ(result.originalMessageId.toStdString(), c.originalId);
    EXPECT_FALSE(result.messageId.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReturnClassifierTable, ::testing::ValuesIn(cases),
                         [](const auto& caseInfo) {
                             std::string name = caseInfo.param.file;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// One report on several recipients, with CR LF line ends, base64 text and a 4.x.x failure.
TEST(ReturnClassifier, ReadsEveryRecipientOfAReport)
{
    const QByteArray report =
        "From: MAILER-DAEMON@mx.example\r\n"
        "Message-ID: <r1@mx.example>\r\n"
        "Content-Type: multipart/report; report-type=\"Delivery-Status\"; boundary=b\r\n"
        "\r\n--b\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "SGVsbG8=\r\n--b\r\nContent-Type: message/delivery-status\r\n\r\n"
        "Reporting-MTA: dns; mx.example\r\n\r\n"
        "Final-Recipient: rfc822; a@x.example\r\nAction: failed\r\nStatus: 5.2.2\r\n\r\n"
        "Final-Recipient: rfc822; b@x.example\r\nAction: failed\r\nStatus: 4.2.2\r\n\r\n"
        "Final-Recipient: rfc822; c@x.example\r\nAction: delivered\r\nStatus: 2.0.0\r\n"
        "--b--\r\n";
    const ClassifiedReturn result = ReturnClassifier::classify(report);
    ASSERT_EQ(result.addresses.size(), 2);
    EXPECT_EQ(result.addresses[0].kind, ReturnKind::Hard);
    EXPECT_EQ(result.addresses[1].address, "b@x.example");
    EXPECT_EQ(result.addresses[1].kind, ReturnKind::Soft);
    EXPECT_TRUE(result.originalMessageId.isEmpty());
}

// Tokens are taken from anywhere in a return (the return path it came back to, the quoted
// copy's headers and links, encoded or not); a request to leave carries its token in the
// address it was sent to or in its subject.
TEST(ReturnClassifier, FindsTheTokensOfAMessage)
{
    const QString a = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", b = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                  c = "cccccccccccccccccccccccccccccccc";
    const QByteArray quoted = "List-Unsubscribe: <https://shop.example/u/" + c.toLatin1() +
                              ">\r\nMessage-ID: <1.2.2624297d74ac@shop.example>\r\n\r\nHi\r\n";
    const QByteArray bounce =
        "From: MAILER-DAEMON@mx.example\r\nTo: bounce+" + a.toUpper().toLatin1() +
        "@shop.example\r\nContent-Type: multipart/report; report-type=delivery-status; "
        "boundary=b\r\n\r\n--b\r\nContent-Type: message/delivery-status\r\n\r\n"
        "Final-Recipient: rfc822; ann@x.example\r\nAction: failed\r\nStatus: 5.1.1\r\n"
        "\r\n--b\r\nContent-Type: message/rfc822\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        quoted.toBase64() + "\r\n--b--\r\n";
    const ClassifiedReturn result = ReturnClassifier::classify(bounce);
    EXPECT_EQ(result.tokens, QStringList({a, c}));
    EXPECT_EQ(result.requestTokens, QStringList({a}));
    EXPECT_EQ(result.originalMessageId, "1.2.2624297d74ac@shop.example");

    const QByteArray request = "From: Bob <bob@x.example>\r\nTo: leave+" + b.toLatin1() +
                               "@shop.example\r\nSubject: unsubscribe\r\n\r\nPlease.\r\n";
    const ClassifiedReturn asked = ReturnClassifier::classify(request);
    EXPECT_FALSE(asked.isReturn());
    EXPECT_EQ(asked.requestTokens, QStringList({b}));
}

// A mail system's return that names no address still is one: the token of the return path
// it came back to tells whom it is about.
TEST(ReturnClassifier, APlainReturnWithoutAnAddressKeepsItsCode)
{
    const QByteArray mail = "From: MAILER-DAEMON@mx.example\nReturn-Path: <>\nSubject: failed\n\n"
                            "The remote server said: 550 5.7.1 Message rejected\n";
    const ClassifiedReturn result = ReturnClassifier::classify(mail);
    ASSERT_EQ(result.addresses.size(), 1);
    EXPECT_TRUE(result.addresses[0].address.isEmpty());
    EXPECT_EQ(result.addresses[0].status, "5.7.1");
}

// A person writing about an error code is not a mail system returning a message.
TEST(ReturnClassifier, APersonQuotingAnErrorIsNotAReturn)
{
    const QByteArray mail = "From: Ann <ann@x.example>\nSubject: odd\n\n"
                            "Your list gave me 550 5.1.1 <ann@x.example> yesterday.\n";
    EXPECT_FALSE(ReturnClassifier::classify(mail).isReturn());
}

TEST(BroadcastTag, AMessageIdCarriesItsCopysMark)
{
    test::TestData::group("Winter sale");
    test::TestData::group("Summer sale");
    MimeMessage message;
    message.setSender("Shop", "news@shop.example");
    message.setIdMark("abcdefghij234567");
    const QString id = message.messageIdForCopy();
    EXPECT_TRUE(id.endsWith(".abcdefghij234567@shop.example")) << id.toStdString();
    EXPECT_EQ(BroadcastTag::markOf(id), "abcdefghij234567");
    EXPECT_TRUE(BroadcastTag::isKeyed(BroadcastTag::markOf(id)));
    EXPECT_EQ(BroadcastTag::markOf("unrelated@elsewhere.example"), "");
    EXPECT_EQ(BroadcastTag::markOf("1.abcdefghij234567@shop.example"), "");
    // The unkeyed marks that copies carried before still name their groups.
    EXPECT_EQ(BroadcastTag::unkeyedMark("Winter sale"), "2624297d74ac");
    EXPECT_FALSE(BroadcastTag::isKeyed("2624297d74ac"));
    EXPECT_EQ(BroadcastTag::unkeyedGroup("2624297d74ac"), "Winter sale");
    EXPECT_EQ(BroadcastTag::unkeyedGroup("000000000000"), "");
}

} // namespace
