// Each member's copy of an entry: the checks before a run, the unsubscribe token, the copy's
// signed tokens in its envelope sender and unsubscribe addresses, members' values in a mailto
// address, and the entry's attachments whatever line ends they were stored with.
#include "MimeParts.h"

#include "broadcast/CopyTokens.h"
#include "compose/CopyComposer.h"
#include "compose/ListUnsubscribe.h"
#include "compose/MessageMerge.h"
#include "compose/MimeMessage.h"
#include "core/Error.h"
#include "lists/ColumnLabels.h"
#include "support/SendFixture.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Writes the bytes under the given name in the test home's scratch folder and returns the full
// path. The QFile closes when the function ends, so the content is on disk before a caller uses
// the path. Opening with WriteOnly truncates, so a second call with the same name replaces the
// file.
QString scratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(TestHome::scratchFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The entry ties the fixtures together: "L" is the list whose column labels a test may set, and
// "Office" is both the name office() returns and the key under which the tests save deliverability
// settings. The bare file name goes in message and the full path in filename. The subject holds a
// merge field, so a composed copy shows whether subjects are merged too.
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

// The name has to match the entry's deliveryAccount and the key given to
// AccountDeliverability::save, or the settings a test saves would belong to another account.
DeliveryAccount office()
{
    DeliveryAccount account;
    account.name = "Office";
    account.from = "news@club.example";
    account.reply = "reply@club.example";
    return account;
}

// Column 0 is the address and column 1 the first name. The list's own data columns start at 3, so
// <<Data1>> reads column 3 and <<Data2>> column 4; they are left unset here for a test to fill.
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
    // Three stored forms of the same three paths: CRLF with a final line end, LF without one, and
    // a mix of both. Each has to split into exactly a, b and c. A carriage return left on a path,
    // or an empty fourth entry from the final line end, would make the list comparison below fail.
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

// The names a list gives its data columns stand for the columns in the message and in the
// subject (<<City>> merges as <<Data1>>, letter case ignored); a name that is a field itself,
// or cannot stand in a token, does not; and a member's value never becomes a token.
TEST(CopyComposerTest, ColumnNamesOfTheListMergeAsTheirColumns)
{
    SendFixture::makeList("L", {{"ann@x.org", "Ann", "Lee", "Springfield"}});
    // Labels are given in column order, so City names column 3, FirstName column 4, a<b column 5
    // and Straße column 6. The second one collides with a built-in field on purpose, and the third
    // holds a character that cannot stand inside a token.
    ColumnLabels::set("L", {"City", "FirstName", "a<b", QString::fromUtf8("Straße")});
    BroadcastEntry entry = entryFor(scratchFile("m.html", "x"));
    // Lower case here against the label "City" shows that the subject matches labels without
    // regard to case.
    entry.subject = "News for <<city>>";
    CopyComposer composer(entry, office());
    MemberFields member = ann();
    member.set(3, "Springfield");
    member.set(4, "Bo");
    member.set(6, "Lake Road");
    // In an HTML body the tokens are written with escaped angle brackets. <<FirstName>> gives Ann
    // from column 1, not Bo from the column labelled FirstName. STRASSE stays as it is, because
    // ignoring case does not make ß equal to SS, while the exact spelling gives Lake Road.
    EXPECT_EQ(
        composer.mergeBody(QString::fromUtf8("&lt;&lt;City&gt;&gt; &lt;&lt;data1&gt;&gt; "
                                             "&lt;&lt;FirstName&gt;&gt; "
                                             "&lt;&lt;STRASSE&gt;&gt; &lt;&lt;Straße&gt;&gt;"),
                           member, true),
        QString::fromUtf8("Springfield Springfield Ann &lt;&lt;STRASSE&gt;&gt; Lake Road"));
    // In plain text the brackets are bare. The column whose label is hidden by the built-in
    // FirstName can still be reached as <<Data2>>, which gives Bo.
    EXPECT_EQ(composer.mergeBody("<<City>> <<a<b>> <<Data2>>", member, false),
              "Springfield <<a<b>> Bo");
    // The value looks like a token that would resolve to Springfield. It has to come out as text,
    // so merging may not scan its own output again; in HTML its brackets are escaped as well.
    MemberFields sly = member;
    sly.set(1, "<<City>>");
    EXPECT_EQ(composer.mergeBody("Dear <<FirstName>>", sly, false), "Dear <<City>>");
    EXPECT_EQ(composer.mergeBody("Dear &lt;&lt;FirstName&gt;&gt;", sly, true),
              "Dear &lt;&lt;City&gt;&gt;");

    // render returns 0 on success. The subject is read back from the rendered mail, so this covers
    // the header as sent and not just the composed object.
    QByteArray raw;
    MimeMessage copy = composer.compose(member, scratchFile("copy.txt", "x"), true);
    ASSERT_EQ(copy.render(raw), 0);
    EXPECT_EQ(parseMail(raw).top.header("subject"), "News for Springfield");
}

TEST(CopyComposerTest, UnsubscribeTokenNeedsAnAddressAndGivesTheMembersOne)
{
    const QString message = scratchFile("m.html", "x");
    const QString html =
        "<a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">leave</a> &lt;&lt;FirstName&gt;&gt;";
    // No deliverability settings are saved for the account yet, so the token in the body has
    // nothing to stand for.
    CopyComposer without(entryFor(message), office());
    // A try block in place of EXPECT_THROW, because the text of the error matters: it has to name
    // both the token and the account whose settings lack the address.
    try {
        without.checkBeforeRun(html);
        ADD_FAILURE() << "a token without an address was accepted";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains("<<Unsubscribe>>"));
        EXPECT_TRUE(error.description().contains("Office"));
    }

    Deliverability settings;
    // The address holds a merge field and a literal ampersand, two characters' worth of trouble:
    // the member's @ becomes %40, while the & must be escaped in HTML but not in a mail header.
    settings.unsubscribeUrl = "https://club.example/u?e=<<EmailAdd>>&x=1";
    AccountDeliverability::save("Office", settings);
    // A new composer is made after each save, so that it works with the settings just stored.
    CopyComposer with(entryFor(message), office());
    with.checkBeforeRun(html);
    EXPECT_EQ(with.mergeBody(html, ann(), true),
              "<a href=\"https://club.example/u?e=ann%40x.org&amp;x=1\">leave</a> Ann");
    QByteArray raw;
    // This body holds no unsubscribe token, yet the copy still gets both list headers, since they
    // come from the account's settings.
    MimeMessage copy = with.compose(ann(), scratchFile("copy.html", "<p>x</p>"), false);
    ASSERT_EQ(copy.render(raw), 0);
    const ParsedMail mail = parseMail(raw);
    EXPECT_EQ(mail.top.header("list-unsubscribe"), "<https://club.example/u?e=ann%40x.org&x=1>");
    EXPECT_EQ(mail.top.header("list-unsubscribe-post"), "List-Unsubscribe=One-Click");

    // Settings of the wrong form stop the run too.
    settings.unsubscribeUrl = "http://club.example/u";
    AccountDeliverability::save("Office", settings);
    CopyComposer wrong(entryFor(message), office());
    // The body has no token, so the refusal comes from the http address itself and not from a
    // missing one.
    EXPECT_THROW(wrong.checkBeforeRun("plain"), Error);
}

// Addresses without merge fields carry the copy's token; the envelope sender is the return
// path with its token; the copy is recorded, so that both tokens name it.
TEST(CopyComposerTest, CopiesCarryTheirSignedTokens)
{
    Deliverability settings;
    settings.unsubscribeMailto = "leave@club.example?subject=Leave";
    settings.unsubscribeUrl = "https://club.example/u";
    settings.returnPath = "bounce@club.example";
    AccountDeliverability::save("Office", settings);
    const QString message = scratchFile("m.txt", "x");
    CopyComposer composer(entryFor(message), office());
    composer.checkBeforeRun("Bye: <<Unsubscribe>>");

    // A token depends on the address, the group and the kind, so this separate object yields the
    // same strings the composer puts in the copy. "Club" is the entry's group.
    CopyTokens tokens;
    const QString unsubscribe = tokens.token("ann@x.org", "Club", TokenKind::Unsubscribe);
    const QString returnPath = tokens.token("ann@x.org", "Club", TokenKind::ReturnPath);
    // This has to run before anything is merged or composed: a token is not accepted until its
    // copy is recorded, even though its text can already be worked out.
    EXPECT_FALSE(tokens.check(unsubscribe, TokenKind::Unsubscribe));
    EXPECT_EQ(composer.mergeBody("Bye: <<Unsubscribe>>", ann(), false),
              "Bye: https://club.example/u/" + unsubscribe);
    const MimeMessage copy = composer.compose(ann(), message, true);
    EXPECT_EQ(copy.envelopeSender(), "bounce+" + returnPath + "@club.example");
    EXPECT_EQ(copy.senderAddress(), "news@club.example");
    QByteArray raw;
    ASSERT_EQ(copy.render(raw), 0);
    // In the mailto address the token goes before the @ and the subject query is kept; in the web
    // address it becomes a further path segment. The mailto address comes first.
    EXPECT_EQ(parseMail(raw).top.header("list-unsubscribe"), "<mailto:leave+" +
                                                                 unsubscribe.toLatin1() +
                                                                 "@club.example?subject=Leave>, "
                                                                 "<https://club.example/u/" +
                                                                 unsubscribe.toLatin1() + ">");
    EXPECT_EQ(tokens.check(unsubscribe, TokenKind::Unsubscribe)->address, "ann@x.org");
    EXPECT_EQ(tokens.check(returnPath, TokenKind::ReturnPath)->group, "Club");
}

// Members' values in a mailto: address give one valid address, whatever they hold; in a web
// address and a mailto: query they are percent-encoded; a token goes where no merge field is.
TEST(ListUnsubscribeTest, MergedAndTokenedAddressesStayOneValidAddress)
{
    struct Case
    {
        const char* mailto;
        const char* https;
        const char* member;
        const char* token;
        const char* wantMailto;
        const char* wantHttps;
    };
    const Case cases[] = {
        {"leave+<<EmailAdd>>@shop.example", "", "a@example.com", "",
         "mailto:leave+a%3Dexample.com@shop.example", ""},
        {"mailto:leave+<<EmailAdd>>@shop.example?subject=<<EmailAdd>>", "", "o'neil+x@y.org", "",
         "mailto:leave+o'neil+x%3Dy.org@shop.example?subject=o%27neil%2Bx%40y.org", ""},
        {"leave-<<EmailAdd>>@shop.example", "", "\"a b\"@y.org", "",
         "mailto:leave-%2522a%2520b%2522%3Dy.org@shop.example", ""},
        {"leave@shop.example", "https://shop.example/u/?list=1#top", "a@example.com", "tok",
         "mailto:leave+tok@shop.example", "https://shop.example/u/tok?list=1#top"},
        {"mailto:leave@shop.example?subject=Leave", "https://shop.example", "a@example.com", "tok",
         "mailto:leave+tok@shop.example?subject=Leave", "https://shop.example/tok"},
        {"leave@shop.example", "https://shop.example/u?e=<<EmailAdd>>", "a@example.com", "tok",
         "mailto:leave+tok@shop.example", "https://shop.example/u?e=a%40example.com"},
    };
    for (const Case& c : cases) {
        MemberFields member;
        member.set(0, QString::fromUtf8(c.member));
        const ListUnsubscribe::Addresses got =
            ListUnsubscribe::forMember(c.mailto, c.https, member, c.token);
        EXPECT_EQ(got.mailto.toStdString(), c.wantMailto) << c.mailto;
        EXPECT_EQ(got.https.toStdString(), c.wantHttps) << c.https;
        // The mailto: URL decodes to one address with one @.
        const QString address =
            QUrl::fromPercentEncoding(got.mailto.mid(7).section(QLatin1Char('?'), 0, 0).toUtf8());
        // The address checked here has lost its seven-character mailto: prefix and its query, and
        // was decoded once. A member's own @ left in the local part would make the count two.
        EXPECT_EQ(address.count(QLatin1Char('@')), 1) << address.toStdString();
        EXPECT_FALSE(address.contains(QLatin1Char(' '))) << address.toStdString();
    }
}
