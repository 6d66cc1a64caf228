// The returns that come back to a sender, classified from fixture messages written after the
// report formats and the shapes large providers send; and the group mark of copies' Message-IDs
// that lets a return name its broadcast.
#include "delivery/ReturnClassifier.h"
#include "delivery/BroadcastTag.h"
#include "delivery/MimeMessage.h"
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
    {"delayed.eml", "slow@busy.example", ReturnKind::Soft, "4.4.1",
     "1765703563000.fedcba987654.2624297d74ac@shop.example"},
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
                         [](const auto& info) {
                             std::string name = info.param.file;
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

// A person writing about an error code is not a mail system returning a message.
TEST(ReturnClassifier, APersonQuotingAnErrorIsNotAReturn)
{
    const QByteArray mail = "From: Ann <ann@x.example>\nSubject: odd\n\n"
                            "Your list gave me 550 5.1.1 <ann@x.example> yesterday.\n";
    EXPECT_FALSE(ReturnClassifier::classify(mail).isReturn());
}

TEST(BroadcastTag, CopiesOfAGroupNameItInTheirMessageId)
{
    test::TestData::group("Winter sale");
    test::TestData::group("Summer sale");
    MimeMessage message;
    message.setSender("Shop", "news@shop.example");
    message.setGroup("Winter sale");
    const QString id = message.messageIdForCopy();
    EXPECT_TRUE(id.endsWith(".2624297d74ac@shop.example")) << id.toStdString();
    EXPECT_EQ(BroadcastTag::groupOf(id), "Winter sale");
    EXPECT_EQ(BroadcastTag::groupOf("1.2.000000000000@shop.example"), "");
    EXPECT_EQ(BroadcastTag::groupOf("unrelated@elsewhere.example"), "");
}

} // namespace
