// The MIME tree of a copy: the text alternative of HTML, pictures inside the copy as related
// parts referred to by cid:, attachments around them, and the List-Unsubscribe fields.
#include "MimeParts.h"

#include "compose/EmailHtmlWriter.h"
#include "compose/HtmlPlainText.h"
#include "compose/ListUnsubscribe.h"
#include "compose/MessageMerge.h"
#include "compose/MimeMessage.h"
#include "support/TestHome.h"
#include "support/TestScript.h"
#include "transport/SmtpResult.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Missing folders are created first, so a name like "message/pics/logo.png" works in an empty
// scratch folder. A file of the same name is overwritten. A failed open is only recorded as a test
// failure; the path is still returned.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(TestHome::scratchFolder()).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// 3008 bytes with CR, LF and a byte above 127 among them: the part compares equal only if it is
// encoded and decoded without touching line ends.
const QByteArray PictureBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\x07');

// A message whose date, id and boundary are fixed, so that nothing in it depends on the clock or
// on chance. Every call writes the same message/news.html and so replaces the body file of an
// earlier call; the tests therefore render one message before they build the next.
MimeMessage htmlMessage(const QString& html)
{
    MimeMessage m;
    // A fixed offset of one hour east of UTC keeps the Date field independent of the machine's own
    // time zone.
    m.setDate(QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9), QTimeZone(3600)));
    m.setMessageId(QStringLiteral("1.abc@example.com"));
    m.setBoundary("=_Corvane_test");
    m.setSender(QStringLiteral("Shop"), QStringLiteral("news@shop.example"));
    m.setRecipient(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"));
    m.setSubject(QStringLiteral("Spring"));
    // The body goes in as a file, not as text, because relative picture names such as
    // pics/logo.png are looked up beside it, in message/.
    m.setBodyFile(writeFile(QStringLiteral("message/news.html"), html.toUtf8()),
                  MimeMessage::BodyFormat::Html);
    return m;
}

// Checks the result code on the way, so a caller that expects a failure can ignore the returned
// bytes. A wrong code does not stop the test.
QByteArray rendered(const MimeMessage& m, int expectedCode = 0)
{
    QByteArray out;
    EXPECT_EQ(m.render(out), expectedCode);
    return out;
}

// The 2 keeps the line end of the last field: in "A: b\r\n\r\nx" the blank line is found at 4 and
// six bytes are returned, "A: b\r\n".
QByteArray headerOf(const QByteArray& message)
{
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

// Direct children only; a nested multipart shows up as one entry and needs a call of its own.
QStringList typesOf(const MailPart& part)
{
    QStringList types;
    for (const MailPart& child : part.parts)
        types << QString::fromLatin1(child.type());
    return types;
}

} // namespace

// The order matters: in multipart/alternative the last part a reader can show is the preferred
// one, so HTML has to follow the text.
TEST(MimeTreeTest, HtmlGoesOutWithATextAlternativeFirst)
{
    MimeMessage m = htmlMessage(
        QStringLiteral("<h1>Spring</h1><p>See <a href=\"https://shop.example/\">the shop</a></p>"));
    const ParsedMail mail = parseMail(rendered(m));
    EXPECT_EQ(mail.top.type(), "multipart/alternative");
    EXPECT_EQ(typesOf(mail.top), QStringList({"text/plain", "text/html"}));
    // The heading is underlined to its own length, six signs for "Spring", and a link whose text
    // differs from its address carries the address in angle brackets.
    EXPECT_EQ(mail.parts[0].body,
              "Spring\r\n======\r\n\r\nSee the shop <https://shop.example/>\r\n");
    EXPECT_EQ(mail.parts[0].header("content-type"), "text/plain; charset=UTF-8");
    // The source link has no style attribute, so finding one shows that the HTML part is the
    // rewritten document and not the file as it was read.
    EXPECT_TRUE(mail.parts[1].body.contains("<a href=\"https://shop.example/\" style=\""));

    // The editor's document: the HTML part for mail programs, the text part as it always was,
    // made from the document itself.
    const QString editor = QStringLiteral(
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n</style></head><body style=\" "
        "font-family:'Sans Serif'; font-size:9pt;\">\n<p style=\" margin-top:0px; "
        "margin-bottom:0px;\">Dear &lt;&lt;FirstName&gt;&gt;,</p>\n<p style=\" "
        "margin-top:0px; margin-bottom:0px;\">see <a href=\"https://shop.example/\"><span "
        "style=\" color:#0000ff;\">the shop</span></a></p>\n<table border=\"1\"><tr><td>Tea"
        "</td><td>3</td></tr></table></body></html>");
    const ParsedMail fromEditor = parseMail(rendered(htmlMessage(editor)));
    ASSERT_EQ(fromEditor.parts.size(), 2u);
    // Compares with the converter's own output, which uses bare LF where the message has CR LF.
    // The literal below pins the same text, so a change in the converter cannot pass unnoticed.
    EXPECT_EQ(
        QString::fromUtf8(fromEditor.parts[0].body),
        HtmlPlainText::fromHtml(editor).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    EXPECT_EQ(fromEditor.parts[0].body.toStdString(),
              "Dear <<FirstName>>,\r\nsee the shop <https://shop.example/>\r\nTea | 3\r\n");
    EXPECT_EQ(QString::fromUtf8(fromEditor.parts[1].body),
              EmailHtmlWriter::write(editor).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));

    MimeMessage plain = htmlMessage(QStringLiteral("<p>x</p>"));
    plain.setTextAlternative(false);
    EXPECT_EQ(parseMail(rendered(plain)).top.type(), "text/html");
}

TEST(MimeTreeTest, PicturesTravelAsRelatedPartsInsideMixedWithAttachments)
{
    writeFile(QStringLiteral("message/pics/logo.png"), PictureBytes);
    const QString absolute = writeFile(QStringLiteral("elsewhere/photo.jpg"), "JPEGDATA");
    const QString attachment = writeFile(QStringLiteral("price list.pdf"), "%PDF-1.4 tiny");
    // Four pictures but only two local files: the logo is used twice and the remote one is not
    // fetched, so two image parts are expected.
    MimeMessage m = htmlMessage(
        QStringLiteral("<p><img src=\"pics/logo.png\" alt=\"Logo\"> <img src=\"file://%1\">"
                       "<img src=\"https://shop.example/remote.png\" alt=\"Remote\">"
                       "<img src=\"pics/logo.png\"></p>")
            .arg(absolute));
    ASSERT_TRUE(m.addAttachment(attachment));
    const QByteArray raw = rendered(m);
    const ParsedMail mail = parseMail(raw);

    // mixed ⊃ related ⊃ alternative, as mail readers expect.
    EXPECT_EQ(mail.top.type(), "multipart/mixed");
    ASSERT_EQ(typesOf(mail.top), QStringList({"multipart/related", "application/pdf"}));
    const MailPart& related = mail.parts[0];
    // The type parameter of multipart/related names the type of its root part, here the
    // alternative that holds the HTML.
    EXPECT_TRUE(related.header("content-type").contains("type=\"multipart/alternative\""));
    ASSERT_EQ(typesOf(related), QStringList({"multipart/alternative", "image/png", "image/jpeg"}));
    EXPECT_EQ(typesOf(related.parts[0]), QStringList({"text/plain", "text/html"}));
    EXPECT_EQ(mail.parts[1].body, "%PDF-1.4 tiny");

    const MailPart& logo = related.parts[1];
    EXPECT_EQ(logo.body, PictureBytes);
    EXPECT_EQ(related.parts[2].body, "JPEGDATA");
    EXPECT_TRUE(logo.header("content-disposition").startsWith("inline;"));
    const QByteArray id = logo.header("content-id");
    // Content-ID has angle brackets and a cid: address has none, so "<a@b>" is referred to as
    // "cid:a@b".
    ASSERT_TRUE(id.startsWith('<') && id.endsWith('>')) << id.constData();
    const QByteArray cid = "cid:" + id.mid(1, id.size() - 2);

    // The HTML refers to the pictures by cid: (the same file twice, one part); the remote
    // picture stays a link, and the text part names pictures by their alt text.
    const QByteArray html = related.parts[0].parts[1].body;
    EXPECT_EQ(html.count("src=\"" + cid + "\""), 2) << html.constData();
    EXPECT_TRUE(html.contains("src=\"https://shop.example/remote.png\""));
    EXPECT_FALSE(html.contains("pics/logo.png"));
    // The photo and the second logo have no alt text and leave nothing behind; the one space comes
    // from between the first two tags.
    EXPECT_EQ(related.parts[0].parts[0].body, "Logo Remote\r\n");

    // Python's own mail parser reads the same tree, without defects.
    const QString file = writeFile(QStringLiteral("copy.eml"), raw);
    QByteArray tree;
    ASSERT_EQ(runTestScript(QStringLiteral("mime_tree.py"), {file}, &tree), 0);
    // Both ids are filled in by a single arg call, so a percent sign inside the first could not be
    // taken for a placeholder.
    EXPECT_EQ(
        QString::fromUtf8(tree).trimmed(),
        QStringLiteral("multipart/mixed\n"
                       "  multipart/related\n"
                       "    multipart/alternative\n"
                       "      text/plain\n"
                       "      text/html\n"
                       "    image/png cid=%1 name=logo.png\n"
                       "    image/jpeg cid=%2 name=photo.jpg\n"
                       "  application/pdf name=price list.pdf")
            .arg(QString::fromLatin1(id.mid(1, id.size() - 2)),
                 QString::fromLatin1(related.parts[2].header("content-id").mid(1).chopped(1))));
    // Splitting at LF leaves the CR on each line, so 77 allows the 76 characters of an encoded
    // line plus that CR.
    for (const QByteArray& line : raw.split('\n'))
        EXPECT_LE(line.size(), 77) << line.constData();
}

TEST(MimeTreeTest, PlainTextWithAttachmentKeepsItsShapeAndPictureGoneGivesCode11)
{
    MimeMessage plain = htmlMessage(QString());
    // Replaces the HTML body set by the helper. In plain text the img tag is mere text, so no
    // related part may appear.
    plain.setBodyText(QStringLiteral("<img src=\"pics/logo.png\"> is text here"),
                      MimeMessage::BodyFormat::PlainText);
    EXPECT_EQ(parseMail(rendered(plain)).top.type(), "text/plain");

    writeFile(QStringLiteral("message/gone.png"), PictureBytes);
    MimeMessage vanished = htmlMessage(QStringLiteral("<img src=\"gone.png\">"));
    // Removed after the message is set up and before it is rendered, so the error has to be
    // reported by render itself.
    QFile::remove(TestHome::scratchFolder() + QStringLiteral("/message/gone.png"));
    rendered(vanished, SmtpResult::AttachmentReadError);
}

TEST(MimeTreeTest, ListUnsubscribeFieldsWithWhatIsSet)
{
    struct Case
    {
        const char* mailto;
        const char* https;
        const char* fields;
    };
    // One-click needs an https address, so mailto alone brings no List-Unsubscribe-Post. In the
    // last case CR, LF and the spaces each become %20 and the brackets %3C and %3E, so an address
    // can neither begin a Bcc line nor close its own brackets early.
    const Case cases[] = {
        {"", "", ""},
        {"mailto:leave@shop.example", "", "List-Unsubscribe: <mailto:leave@shop.example>\r\n"},
        {"", "https://shop.example/u?e=ann",
         "List-Unsubscribe: <https://shop.example/u?e=ann>\r\n"
         "List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n"},
        {"mailto:leave@shop.example", "https://shop.example/u?e=ann",
         "List-Unsubscribe: <mailto:leave@shop.example>,\r\n <https://shop.example/u?e=ann>\r\n"
         "List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n"},
        {"mailto:a@b.example\r\nBcc: x@y", "https://x.example/<a> b",
         "List-Unsubscribe: <mailto:a@b.example%20%20Bcc:%20x@y>,\r\n "
         "<https://x.example/%3Ca%3E%20b>\r\n"
         "List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n"},
    };
    for (const Case& c : cases) {
        MimeMessage m = htmlMessage(QStringLiteral("<p>x</p>"));
        m.setListUnsubscribe(QString::fromUtf8(c.mailto), QString::fromUtf8(c.https));
        const QByteArray header = headerOf(rendered(m));
        const qsizetype start = header.indexOf("List-Unsubscribe");
        // Takes everything up to X-Mailer, which has to follow directly: any other field in
        // between would end up in the comparison.
        const QByteArray fields =
            start < 0 ? QByteArray() : header.mid(start, header.indexOf("X-Mailer:") - start);
        EXPECT_EQ(fields.toStdString(), std::string(c.fields)) << c.mailto << c.https;
    }
}

TEST(MimeTreeTest, UnsubscribeAddressesMergedPerMemberAndTokenInTheBody)
{
    MemberFields member;
    member.set(0, QStringLiteral("ann+news@example.org"));
    member.set(1, QStringLiteral("Ann Lee"));
    // Merged values are percent-encoded, so + becomes %2B and @ becomes %40, while the @ typed in
    // the address itself stays. The missing mailto: is put in front; the address further down that
    // has it already is not given a second one.
    const ListUnsubscribe::Addresses both = ListUnsubscribe::forMember(
        QStringLiteral("leave@shop.example?subject=<<EmailAdd>>"),
        QStringLiteral("https://shop.example/u?e=<<EmailAdd>>&n=<<firstname>>"), member);
    EXPECT_EQ(both.mailto,
              QStringLiteral("mailto:leave@shop.example?subject=ann%2Bnews%40example.org"));
    EXPECT_EQ(both.https,
              QStringLiteral("https://shop.example/u?e=ann%2Bnews%40example.org&n=Ann%20Lee"));
    // The body has room for one address: https wins, and mailto is used only when there is no
    // https.
    EXPECT_EQ(both.forBody(), both.https);
    const ListUnsubscribe::Addresses mailOnly =
        ListUnsubscribe::forMember(QStringLiteral("mailto:leave@shop.example"), QString(), member);
    EXPECT_EQ(mailOnly.forBody(), QStringLiteral("mailto:leave@shop.example"));
    EXPECT_TRUE(ListUnsubscribe::forMember(QString(), QString(), member).isEmpty());

    const QString url = QStringLiteral("https://x.example/u?a=1&b=2");
    EXPECT_EQ(ListUnsubscribe::replaceToken(QStringLiteral("Leave: <<unsubscribe>>."), url, false),
              QStringLiteral("Leave: https://x.example/u?a=1&b=2."));
    // In HTML the token is written with entities, and the address put in its place has its &
    // escaped as well, in the attribute and in the text alike.
    EXPECT_EQ(ListUnsubscribe::replaceToken(
                  QStringLiteral(
                      "<a href=\"&lt;&lt;Unsubscribe&gt;&gt;\">&lt;&lt;Unsubscribe&gt;&gt;</a>"),
                  url, true),
              QStringLiteral("<a href=\"https://x.example/u?a=1&amp;b=2\">"
                             "https://x.example/u?a=1&amp;b=2</a>"));
    // Bare brackets are not the token in HTML, just as entities are the form looked for there.
    EXPECT_FALSE(ListUnsubscribe::hasToken(QStringLiteral("<<Unsubscribe>>"), true));
    EXPECT_TRUE(ListUnsubscribe::hasToken(QStringLiteral("<<Unsubscribe>>"), false));

    // Found in any letter case, after false starts of its brackets, at either end; not when cut.
    struct Case
    {
        const char* body;
        bool isHtml;
        bool found;
    };
    // In "<<<Unsubscribe>>" the first two brackets are followed by a third, so the search has to
    // try again one character later. A space inside the brackets or a last entity without its
    // semicolon means no token.
    const Case cases[] = {
        {"Leave: <<UNSUBSCRIBE>>", false, true},
        {"<<< <<<Unsubscribe>> >>", false, true},
        {"<<unsubscribe>> first", false, true},
        {"<<Unsubscribe>", false, false},
        {"<< Unsubscribe>>", false, false},
        {"&amp; &LT;&lt;uNsUbScRiBe&GT;&gt;", true, true},
        {"&&lt;&lt;Unsubscribe&gt;&gt", true, false},
        {"", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListUnsubscribe::hasToken(QString::fromUtf8(c.body), c.isHtml), c.found)
            << c.body;
}
