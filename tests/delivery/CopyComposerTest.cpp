// Each member's copy of an entry: the checks before a run, the unsubscribe token, and the
// entry's attachments whatever line ends they were stored with.
#include "MimeParts.h"

#include "core/Error.h"
#include "delivery/CopyComposer.h"
#include "delivery/MessageMerge.h"
#include "delivery/MimeMessage.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

QString scratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(TestHome::scratchFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

BroadcastEntry entryFor(const QString& messageFile)
{
    BroadcastEntry entry;
    entry.group = "Club";
    entry.list = "L";
    entry.message = QFileInfo(messageFile).fileName();
    entry.filename = messageFile;
    entry.deliveryAccount = "Office";
    entry.originator = "Club News";
    entry.subject = "News for <<FirstName>>";
    return entry;
}

DeliveryAccount office()
{
    DeliveryAccount account;
    account.name = "Office";
    account.from = "news@club.example";
    account.reply = "reply@club.example";
    return account;
}

MemberFields ann()
{
    MemberFields member;
    member.set(0, "ann@x.org");
    member.set(1, "Ann");
    member.set(2, "Lee");
    return member;
}

} // namespace

TEST(CopyComposerTest, AttachmentsStoredWithCrLfOrLfAllGoOut)
{
    const QString a = scratchFile("a.pdf", "A");
    const QString b = scratchFile("b.txt", "B");
    const QString c = scratchFile("c.csv", "C");
    const QString message = scratchFile("m.txt", "Hi <<FirstName>>");
    for (const QString& stored : {a + "\r\n" + b + "\r\n" + c + "\r\n", a + "\n" + b + "\n" + c,
                                  a + "\r\n" + b + "\n" + c + "\n"}) {
        BroadcastEntry entry = entryFor(message);
        entry.attachment = stored;
        CopyComposer composer(entry, office());
        composer.checkBeforeRun("Hi <<FirstName>>");
        const MimeMessage copy = composer.compose(ann(), message, true);
        EXPECT_EQ(copy.attachments(), QStringList({a, b, c})) << stored.toStdString();
        EXPECT_EQ(copy.subject(), "News for Ann");
        EXPECT_EQ(copy.recipientAddress(), "ann@x.org");
    }
}

TEST(CopyComposerTest, UnsubscribeTokenNeedsAnAddressAndGivesTheMembersOne)
{
    const QString message = scratchFile("m.html", "x");
    const QString html =
        "<a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">leave</a> &lt;&lt;FirstName&gt;&gt;";
    CopyComposer without(entryFor(message), office());
    try {
        without.checkBeforeRun(html);
        ADD_FAILURE() << "a token without an address was accepted";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains("<<Unsubscribe>>"));
        EXPECT_TRUE(error.description().contains("Office"));
    }

    Deliverability settings;
    settings.unsubscribeUrl = "https://club.example/u?e=<<EmailAdd>>&x=1";
    AccountDeliverability::save("Office", settings);
    CopyComposer with(entryFor(message), office());
    with.checkBeforeRun(html);
    EXPECT_EQ(with.mergeBody(html, ann(), true),
              "<a href=\"https://club.example/u?e=ann%40x.org&amp;x=1\">leave</a> Ann");
    QByteArray raw;
    MimeMessage copy = with.compose(ann(), scratchFile("copy.html", "<p>x</p>"), false);
    ASSERT_EQ(copy.render(raw), 0);
    const ParsedMail mail = parseMail(raw);
    EXPECT_EQ(mail.top.header("list-unsubscribe"), "<https://club.example/u?e=ann%40x.org&x=1>");
    EXPECT_EQ(mail.top.header("list-unsubscribe-post"), "List-Unsubscribe=One-Click");

    // Settings of the wrong form stop the run too.
    settings.unsubscribeUrl = "http://club.example/u";
    AccountDeliverability::save("Office", settings);
    CopyComposer wrong(entryFor(message), office());
    EXPECT_THROW(wrong.checkBeforeRun("plain"), Error);
}
