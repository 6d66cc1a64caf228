// The plain-text alternative made from an HTML message: what a reader without HTML sees.
#include "compose/HtmlPlainText.h"
#include "compose/HtmlEntityTable.h"

#include <algorithm>
#include <string_view>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// One row of the table tests below: html goes in and text must come out exactly. Both hold UTF-8
// bytes, and what is printed when a row fails, to tell which one it was.
struct Case
{
    const char* what;
    const char* html;
    const char* text;
};

// What the message editor writes: a head with a style sheet, margin-less paragraphs, an empty
// paragraph for an empty line.
const char* const EditorHtml =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
    "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" />"
    "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head>"
    "<body style=\" font-family:'Sans'; font-size:10pt;\">\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\">Dear &lt;&lt;FirstName&gt;&gt;,</p>\n"
    "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; "
    "margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><br /></p>\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\">thank you.</p>\n"
    "<p style=\" margin-top:0px; margin-bottom:0px;\">Your shop</p></body></html>";

} // namespace

// Expected texts are compared to the last line end, so they fix the spacing between blocks as well
// as the words. Paragraphs with margins are parted by one empty line, list items and table rows
// follow each other directly, and an output that is not empty ends in one line end. A heading's
// underline is as long as its text: 6 dashes for "Offers".
TEST(HtmlPlainTextTest, ReadableTextFromHtml)
{
    // Several rows hold more than one rule. In the numbered list, start 3 gives 3 and 4, the
    // second li ends the first although that is not closed, and the nested bullet leaves the count
    // alone, so the next number is 5. A td holding one paragraph still makes a table row, while a
    // td holding a heading and paragraphs is written as blocks. For the second link of the address
    // row, the mailto: prefix does not count when text and address are compared.
    const Case cases[] = {
        {"heading, list, link and table together",
         "<h1>Spring news</h1>"
         "<p>Dear Ann, see <a href=\"https://shop.example/new?a=1&amp;b=2\">what is new</a>.</p>"
         "<ul><li>Tea</li><li>Cups</li></ul>"
         "<table border=\"1\"><tr><th>Item</th><th>Price</th></tr>"
         "<tr><td><p>Tea</p></td><td>3 &euro;</td></tr></table>"
         "<p>Bye</p>",
         "Spring news\n===========\n\n"
         "Dear Ann, see what is new <https://shop.example/new?a=1&b=2>.\n\n"
         "- Tea\n- Cups\n\n"
         "Item | Price\nTea | 3 \u20AC\n\n"
         "Bye\n"},
        {"a table laying the mail out holds paragraphs; a data table inside it keeps its rows",
         "<table role=\"presentation\"><tr><td><h1>News</h1><p>Dear Ann,</p><p>Hello.</p>"
         "<table><tr><td>Tea</td><td>3</td></tr></table></td></tr>"
         "<tr><td><p>1 Lake Road</p></td></tr></table>",
         "News\n====\n\nDear Ann,\n\nHello.\n\nTea | 3\n\n1 Lake Road\n"},
        {"second-level heading underlined with dashes, third not underlined",
         "<h2>Offers</h2><h3>Small print</h3><p>x</p>", "Offers\n------\n\nSmall print\n\nx\n"},
        {"paragraphs with margins apart, line breaks kept", "<p>One<br>two</p><p>Three</p>",
         "One\ntwo\n\nThree\n"},
        {"numbered list from its start, nested bullets indented",
         "<ol start=\"3\"><li>first<li>second<ul><li>inner</li></ul></li><li>third</li></ol>",
         "3. first\n4. second\n  - inner\n5. third\n"},
        {"list items holding paragraphs stay beside their markers",
         "<ul><li><p>alpha</p></li><li><p>beta</p></li></ul>", "- alpha\n- beta\n"},
        {"a link whose text is its address is shown once",
         "<p><a href=\"https://shop.example\">https://shop.example</a> or "
         "<a href=\"mailto:help@shop.example\">help@shop.example</a></p>",
         "https://shop.example or help@shop.example\n"},
        {"a link without text shows its address; anchors show none",
         "<p><a href=\"https://x.example/a\"></a> <a href=\"#top\">top</a></p>",
         "https://x.example/a top\n"},
        {"images by their alt text, none without",
         "<p><img src=\"logo.png\" alt=\"Shop logo\"> and <img src=\"x.png\"></p>",
         "Shop logo and\n"},
        {"empty table cells keep their place",
         "<table><tr><td>a</td><td></td><td>c</td></tr><tr><td>d</td></tr></table>",
         "a | | c\nd\n"},
        {"white space collapsed, references decoded, tokens readable",
         "<p>a&nbsp;&nbsp;b   c\n  d &lt;&lt;FirstName&gt;&gt; &#233;&#x41; &amp; &unknown;</p>",
         "a  b c d <<FirstName>> \u00E9A & &unknown;\n"},
        {"preformatted text as written", "<pre>a  b\n  c</pre><p>after</p>",
         "a  b\n  c\n\nafter\n"},
        {"head, style, script and comments left out",
         "<html><head><title>T</title><style>p{color:red}</style></head><body><!-- note -->"
         "<script>var a = '<p>x</p>';</script><div>Body</div></body></html>",
         "Body\n"},
        {"the editor's paragraphs and empty lines", EditorHtml,
         "Dear <<FirstName>>,\n\nthank you.\nYour shop\n"},
        {"a rule as a line of dashes", "<p>a</p><hr><p>b</p>", "a\n\n--------------------\n\nb\n"},
        {"an empty document", "<html><body></body></html>", ""},
        {"a stray '<' is text", "<p>1 < 2 and 3 <= 4</p>", "1 < 2 and 3 <= 4\n"},
    };
    // Comparing as std::string makes a mismatch print as readable text, and EXPECT_EQ lets the
    // rows after a failed one still run.
    for (const Case& c : cases)
        EXPECT_EQ(HtmlPlainText::fromHtml(QString::fromUtf8(c.html)).toStdString(),
                  std::string(c.text))
            << c.what;
}

TEST(HtmlPlainTextTest, DecodesEveryCharacterReferenceOfHtml)
{
    // "&notit;" matches no whole name, so the longest old name, "not", is taken and "it;" stays as
    // text. The number 0x110000 is one past the last code point, 0xD800 is a surrogate and
    // 99999999999 does not fit in 32 bits; each becomes U+FFFD. The number 150 becomes U+2013 by
    // way of Windows-1252, while 0x81 has no character there and stays as it is. "&copy=2" is kept
    // in an address, where it is a parameter, and decoded in text.
    const Case cases[] = {
        {"named references beyond the common ones", "<p>cr&egrave;me br&ucirc;l&eacute;e</p>",
         "cr\u00E8me br\u00FBl\u00E9e\n"},
        {"a name of two characters and one beyond the first plane",
         "<p>&NotEqualTilde; &Afr; &CounterClockwiseContourIntegral;</p>",
         "\u2242\u0338 \U0001D504 \u2233\n"},
        {"old names without ';' in text, the longest that matches",
         "<p>caf&eacute au lait, &notit; &amp co</p>", "caf\u00E9 au lait, \u00ACit; & co\n"},
        {"names are case-sensitive; unknown ones stay", "<p>&AMP; &Eacute; &EACUTE; &zz;</p>",
         "& \u00C9 &EACUTE; &zz;\n"},
        {"decimal and hexadecimal, ';' optional", "<p>&#233;&#xE9;&#XE9;&#233 x</p>",
         "\u00E9\u00E9\u00E9\u00E9 x\n"},
        {"code points that cannot be characters", "<p>&#0;|&#x110000;|&#xD800;|&#99999999999;</p>",
         "\uFFFD|\uFFFD|\uFFFD|\uFFFD\n"},
        {"C1 numbers as Windows-1252 meant them", "<p>&#150; &#x80; &#x81;</p>",
         "\u2013 \u20AC \u0081\n"},
        {"an ampersand that starts no reference", "<p>&#; &#x; & ; &</p>", "&#; &#x; & ; &\n"},
        {"in a link address an old name before '=' stays",
         "<p><a href=\"https://x.example/?a=1&copy=2&amp;b=&eacute;\">go</a> &copy=2</p>",
         "go <https://x.example/?a=1&copy=2&b=\u00E9> \u00A9=2\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlPlainText::fromHtml(QString::fromUtf8(c.html)).toStdString(),
                  std::string(c.text))
            << c.what;
}

TEST(HtmlPlainTextTest, EntityTableIsWholeAndSortedForItsSearch)
{
    const std::span<const HtmlEntity> table = htmlEntities();
    // The order check below accepts equal neighbours, so a name entered twice would be noticed
    // only by this count, as would a name left out.
    EXPECT_EQ(table.size(), 2231u);
    // The order is by bytes, so capitals come before small letters: "AMP" before "amp". A name
    // added to the table must be placed by that order, not by a dictionary's.
    EXPECT_TRUE(
        std::is_sorted(table.begin(), table.end(), [](const HtmlEntity& a, const HtmlEntity& b) {
            return std::string_view(a.name) < std::string_view(b.name);
        }));
}
