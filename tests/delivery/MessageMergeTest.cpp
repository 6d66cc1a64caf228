/*
 * Checks how a member's fields replace the <<Name>> tokens of a message's body and header lines.
 * The fields are merged in a fixed order over the whole text, so a value that brings in the token
 * of a later field is itself replaced, and the tests follow that through escaping, through joined
 * tokens and up to values that multiply. In HTML the token is looked for in its escaped form and
 * the value goes in escaped; text and header lines take both as they are. The preview is held to
 * the same result as the copy that is sent.
 */
#include "compose/MessageMerge.h"
#include "core/Error.h"
#include "messages/PreviewMerge.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Fields go by position: 0 the address, 1 the first name, 2 the last name, and data from 3 on, so
// Data1 is field 3 and Data10 is field 12. A shorter list leaves the later fields unset.
MemberFields member(const QString& email, const QString& first, const QString& last,
                    const QStringList& data = {})
{
    MemberFields fields;
    fields.set(0, email);
    fields.set(1, first);
    fields.set(2, last);
    for (int i = 0; i < data.size(); ++i)
        fields.set(3 + i, data[i]);
    return fields;
}

} // namespace

TEST(MessageMerge, BodyTokens)
{
    const MemberFields ann =
        member("ann@x.org", "  Ann  ", "", {"one", "", "", "", "", "", "", "", "", "ten"});
    struct Case
    {
        QString text;
        bool isHtml;
        QString expected;
    };
    // The spaces around "  Ann  " are cut, but an empty last name takes no space with it, hence
    // "Ann , hi". Names match in any case, though not with a space inside the brackets. An HTML
    // body leaves the raw "<<FirstName>>" alone and a text body leaves the escaped form alone.
    const Case cases[] = {
        {"Dear <<FIRSTNAME>>", false, "Dear Ann"},
        {"Dear <<firstname>> <<LastName>>, hi", false, "Dear Ann , hi"},
        {"<<Data1>>/<<Data10>>", false, "one/ten"},
        {"<<EmailAdd>> <<Unknown>> << FirstName>>", false, "ann@x.org <<Unknown>> << FirstName>>"},
        {"<p>&lt;&lt;FirstName&gt;&gt;</p>", true, "<p>Ann</p>"},
        {"<a title=\"<<FirstName>>\">&lt;&lt;firstname&gt;&gt;</a>", true,
         "<a title=\"<<FirstName>>\">Ann</a>"},
        {"&lt;&lt;FirstName&gt;&gt;", false, "&lt;&lt;FirstName&gt;&gt;"},
        {"line1\r\nline2 <<EmailAdd>>\r\n", false, "line1\r\nline2 ann@x.org\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageMerge::mergeBody(c.text, ann, c.isHtml), c.expected)
            << c.text.toStdString();
}

TEST(MessageMerge, ValuesGoIntoTextAsTheyAreAndIntoHtmlEscaped)
{
    // A first name holding a later token gets that token replaced too; in HTML a value is text,
    // never markup.
    const MemberFields odd = member("a@b.c", "<<LastName>>", "<b>Smith & Co</b>");
    // Two steps: FirstName puts in "<<LastName>>", then the later LastName step replaces that with
    // the last name.
    EXPECT_EQ(MessageMerge::mergeBody("Hi <<FirstName>>", odd, false), "Hi <b>Smith & Co</b>");
    EXPECT_EQ(MessageMerge::mergeBody("&lt;&lt;LastName&gt;&gt;", odd, true),
              "&lt;b&gt;Smith &amp; Co&lt;/b&gt;");
    // Escaping turns the first name into "&lt;&lt;LastName&gt;&gt;", which is just how a token
    // looks in HTML, so the LastName step finds it here as well.
    EXPECT_EQ(MessageMerge::mergeBody("&lt;&lt;FirstName&gt;&gt;", odd, true),
              "&lt;b&gt;Smith &amp; Co&lt;/b&gt;");
    EXPECT_EQ(MessageMerge::mergeHeader("<<LastName>>", odd), "<b>Smith & Co</b>");
}

TEST(MessageMerge, HostileValuesStayTextInHtml)
{
    struct Case
    {
        const char* what;
        QString html;
        QString value; // Data1
        QString expected;
    };
    // For a value to stay text at each place a token can stand, five characters are escaped: the
    // two angle brackets, the ampersand and both kinds of quote. Either quote left as it is would
    // end the attribute written with it, and an ampersand left as it is would turn the value
    // "&#60;" into a bracket.
    const Case cases[] = {
        {"a picture tag in the text", "<p>Hello &lt;&lt;Data1&gt;&gt;</p>",
         "<img src=/etc/hostname>", "<p>Hello &lt;img src=/etc/hostname&gt;</p>"},
        {"out of a double-quoted attribute", "<td background=\"&lt;&lt;Data1&gt;&gt;\">",
         "x\" background=\"/etc/hostname",
         "<td background=\"x&quot; background=&quot;/etc/hostname\">"},
        {"out of a single-quoted attribute", "<td background='&lt;&lt;Data1&gt;&gt;'>",
         "x' background='/etc/hostname", "<td background='x&#39; background=&#39;/etc/hostname'>"},
        {"a comment or script opened", "<p>&lt;&lt;Data1&gt;&gt;</p>", "<!-- <script>x</script>",
         "<p>&lt;!-- &lt;script&gt;x&lt;/script&gt;</p>"},
        {"an entity stays its characters", "<p>&lt;&lt;Data1&gt;&gt;</p>", "&amp; &#60;",
         "<p>&amp;amp; &amp;#60;</p>"},
    };
    for (const Case& c : cases) {
        const MemberFields fields =
            member("eve@x.org", "Eve", "", {c.value, "", "", "", "", "", "", "", "", ""});
        EXPECT_EQ(MessageMerge::mergeBody(c.html, fields, true), c.expected) << c.what;
    }
}

TEST(MessageMerge, PreviewShowsWhatTheCopyCarries)
{
    const QString html = "<p title=\"&lt;&lt;Data1&gt;&gt;\">Hi &lt;&lt;FirstName&gt;&gt; "
                         "&lt;&lt;LastName&gt;&gt;</p><td background='&lt;&lt;Data1&gt;&gt;'>";
    // The rows after the first hold markup, tokens of later fields, quotes and text that is
    // already escaped, the values where two ways of merging would most easily part.
    const QList<QStringList> members = {
        {"ann@x.org", "Ann", "Lee", "plain"},
        {"eve@x.org", "<img src=/etc/hostname>", "Doe", "/etc/hostname"},
        {"eve@x.org", "<<LastName>>", "<b>Smith & \"Co\"</b>", "x' onload='y"},
        {"eve@x.org", "&lt;&lt;Data1&gt;&gt;", "&amp;", "<<FirstName>>"},
    };
    for (const QStringList& stored : members) {
        MemberFields copy;
        for (int i = 0; i < stored.size(); ++i)
            copy.set(i, stored[i]);
        // The preview prepares its values from the stored list, the copy sets them field by field;
        // the same HTML merged with each must give equal text.
        const MemberFields preview = PreviewMerge::values(stored, PreviewMerge::Mode::Html);
        EXPECT_EQ(PreviewMerge::merge(html, preview, PreviewMerge::Mode::Html),
                  MessageMerge::mergeBody(html, copy, true))
            << stored.join('|').toStdString();
    }
}

TEST(MessageMerge, ValuesThatMultiplyEachOthersTokensAreRefused)
{
    // Each value repeats the next one's token: a few hundred characters each, but merged in
    // order they would make a copy of 21 million characters (and a little more in each value
    // would fill any memory). The merge refuses before it grows.
    const QStringList data = {QStringLiteral("<<Data2>>").repeated(64),
                              QStringLiteral("<<Data3>>").repeated(64),
                              QStringLiteral("<<Data4>>").repeated(64), QString(80, 'x')};
    // FirstName becomes Data1, that becomes 64 times Data2, then 4,096 times Data3, then 262,144
    // times Data4, and 80 characters for each make 20,971,520.
    const MemberFields bomb = member("eve@x.org", "<<Data1>>", "", data);
    for (const bool isHtml : {false, true}) {
        const QString text = isHtml ? "<p>&lt;&lt;FirstName&gt;&gt;</p>" : "Hi <<FirstName>>";
        try {
            MessageMerge::mergeBody(text, bomb, isHtml);
            // Reached only when nothing was thrown. The failure does not end the loop, so the
            // other kind of body is tried too.
            ADD_FAILURE() << "merged, html " << isHtml;
        } catch (const Error& error) {
            EXPECT_TRUE(error.description().contains("million characters")) << isHtml;
        }
    }
    EXPECT_THROW(MessageMerge::mergeHeader("News for <<FirstName>>", bomb), Error);
    // A long value used many times is no bomb: it merges.
    const MemberFields wordy = member("a@b.c", QString(5000, 'a'), "");
    // 100 tokens of 5,000 characters give 500,000, so the limit goes by the size reached and not
    // by how often a token is used.
    EXPECT_EQ(
        MessageMerge::mergeBody(QStringLiteral("<<FirstName>>").repeated(100), wordy, false).size(),
        500000);
}

TEST(MessageMerge, HeaderTemplates)
{
    const MemberFields bob = member("bob@x.org", "Bob", "Stone");
    EXPECT_EQ(MessageMerge::mergeHeader("<<FirstName>> <<LASTNAME>>", bob), "Bob Stone");
    EXPECT_EQ(MessageMerge::mergeHeader("News for &lt;&lt;FirstName&gt;&gt;", bob),
              "News for &lt;&lt;FirstName&gt;&gt;");
}

TEST(MessageMerge, FileKinds)
{
    struct Case
    {
        QString name;
        bool supported, text;
    };
    // The last ending decides, in any case of letters, so "a.txt.bak" is refused. Each text
    // message here is a supported file, but the HTML kinds are supported without being text.
    const Case cases[] = {
        {"news.txt", true, true},    {"NEWS.TXT", true, true}, {"a.html", true, false},
        {"a.HTM", true, false},      {"a.xhtml", true, false}, {"a.rtf", false, false},
        {"a.txt.bak", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageMerge::isSupportedFile(c.name), c.supported) << c.name.toStdString();
        EXPECT_EQ(MessageMerge::isTextMessage(c.name), c.text) << c.name.toStdString();
    }
}

TEST(MessageMerge, TokensFormedByAReplacementFollowTheFieldOrder)
{
    MemberFields fields;
    fields.set(0, "");
    fields.set(1, "");
    fields.set(2, "Stone");
    // The empty first name joins "<<Last" and "Name>>" into a token that the later LastName
    // step replaces.
    EXPECT_EQ(MessageMerge::mergeHeader("<<Last<<FirstName>>Name>>", fields), "Stone");
    // Unknown and unfinished tokens stay; nested brackets find the token inside.
    EXPECT_EQ(MessageMerge::mergeHeader("<<<<LastName>> <<Nope>> <<LastName", fields),
              "<<Stone <<Nope>> <<LastName");
    fields.set(1, "x>");
    // The token ends at the first ">>" and leaves one ">" over, which joins the value "x>" to make
    // "x>>".
    EXPECT_EQ(MessageMerge::mergeHeader("<<FirstName>>>", fields), "x>>");
}
