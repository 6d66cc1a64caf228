#include "delivery/MessageMerge.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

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

TEST(MessageMerge, ValuesAreInsertedAsTheyAreAndInOrder)
{
    // A first name holding a later token gets that token replaced too; markup is not escaped.
    const MemberFields odd = member("a@b.c", "<<LastName>>", "<b>Smith & Co</b>");
    EXPECT_EQ(MessageMerge::mergeBody("Hi <<FirstName>>", odd, false), "Hi <b>Smith & Co</b>");
    EXPECT_EQ(MessageMerge::mergeBody("&lt;&lt;LastName&gt;&gt;", odd, true), "<b>Smith & Co</b>");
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
    EXPECT_EQ(MessageMerge::mergeHeader("<<FirstName>>>", fields), "x>>");
}
