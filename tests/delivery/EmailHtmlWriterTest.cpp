// The HTML part of a copy as the e-mail HTML writer makes it from the editor's document (or
// from HTML written elsewhere): what a mail program on a desktop or a phone shows.
#include "compose/EmailHtmlWriter.h"
#include "compose/CssDeclarations.h"
#include "compose/HtmlTokens.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The head and body frame the message editor writes around its blocks.
QString editorDocument(const char* body,
                       const char* bodyStyle = " font-family:'Sans Serif'; font-size:9pt; "
                                               "font-weight:400; font-style:normal;")
{
    // Style and body go in with a single arg call, which replaces %1 and %2 in one pass, so a %20
    // in a picture's address is not taken for a placeholder. The pre-wrap rule for p and li stands
    // only in the head here; the cases expect to find it on the elements themselves.
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
               "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
               "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" />"
               "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n"
               "hr { height: 1px; border-width: 0; }\n"
               "li.unchecked::marker { content: \"\\2610\"; }\n</style></head>"
               "<body style=\"%1\">\n%2</body></html>")
        .arg(QString::fromUtf8(bodyStyle), QString::fromUtf8(body));
}

// A macro rather than a constant, so that it joins with the string literals next to it. It only
// opens the paragraph: the caller writes the text and the end tag. All its margins are 0, so any
// space the cases expect between paragraphs has to come from the writer.
#define EDITOR_P                                                                                   \
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "                             \
    "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">"
// A blank line as the editor stores it, complete with its end tag. It already separates its
// neighbours, so neither it nor the paragraph before it gets a bottom margin: in the first case
// p[0] and p[1] have 0 and only p[2] has 12px.
#define EDITOR_EMPTY_P                                                                             \
    "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; "    \
    "margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><br /></p>"

// One element of the writer's output: its attributes and its style.
struct Element
{
    HtmlToken token;
    // Parsed from the style attribute alone. Rules in a style sheet do not show up here, so a
    // check on it proves that the writer put the value on the element.
    CssDeclarations style;
    // A missing attribute reads "(none)", which keeps it apart from an empty one. The picture
    // named by a merge token must have alt="", while a picture without any alt fails the general
    // check.
    QString attribute(const char* name) const
    {
        const HtmlAttribute* a = token.attribute(QString::fromLatin1(name));
        return a ? a->value : QStringLiteral("(none)");
    }
};

// Lists the start tags in document order, nested ones included, and an empty tag name takes them
// all. An index therefore counts through the whole document: table[2] is the third table opened,
// whatever it stands in.
QList<Element> elements(const QString& html, const QString& tag = QString())
{
    QList<Element> found;
    HtmlTokenizer tokens(html);
    HtmlToken token;
    while (tokens.next(token)) {
        // End tags, text and whatever else the tokenizer yields are passed over, so an element is
        // counted once.
        if (token.kind != HtmlToken::Kind::StartTag || (!tag.isEmpty() && token.name != tag))
            continue;
        // An element without a style attribute gets empty declarations and stays in the list, so
        // that the indexes do not shift.
        const HtmlAttribute* style = token.attribute(u"style");
        found << Element{token, CssDeclarations(style ? style->value : QString())};
    }
    return found;
}

// "p[2].style:margin" (the third p's margin), "img[0].alt", "a[*].style:color" (every a).
struct Check
{
    const char* where;
    // Compared exactly, spaces included. "(none)" asks for an attribute to be missing, and an
    // empty string for a style property that must not be there, as with the border of a table that
    // had none.
    const char* expected;
};

struct Case
{
    // Printed with each failure, since all the cases run inside one test.
    const char* what;
    QString html;
    std::vector<Check> checks;
    QList<MessagePictures::Picture> pictures = {};
};

QString valueAt(const Element& element, const QString& what)
{
    // The six characters of "style:" are cut off and the rest names a property. Plain "style" has
    // no colon and falls through to the attribute, so img[0].style compares the whole text, order
    // of declarations included.
    if (what.startsWith(QLatin1String("style:")))
        return element.style.value(what.mid(6));
    return element.attribute(what.toLatin1().constData());
}

void expectCheck(const QString& out, const Check& check, const char* what)
{
    // Splits a place into tag, index and the rest: "td[1].style:font-size" gives "td", "1" and
    // "style:font-size".
    static const QRegularExpression form(QStringLiteral("^(\\w+)\\[(\\d+|\\*)\\]\\.(.+)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(check.where));
    // A mistyped place fails here instead of passing unnoticed. An ASSERT leaves only this
    // function, so the caller goes on with its other checks.
    ASSERT_TRUE(match.hasMatch()) << check.where;
    const QList<Element> found = elements(out, match.captured(1));
    const QString index = match.captured(2);
    if (index == QLatin1String("*")) {
        // With no element of that kind the loop below would compare nothing and the check would
        // pass, hence this test first.
        ASSERT_FALSE(found.isEmpty()) << what << ": no " << check.where;
        for (const Element& element : found)
            EXPECT_EQ(valueAt(element, match.captured(3)).toStdString(), check.expected)
                << what << ": " << check.where;
        return;
    }
    const int n = index.toInt();
    // Guards the found[n] below. The output is printed because a missing element usually means
    // that its structure is not the one expected.
    ASSERT_LT(n, found.size()) << what << ": no " << check.where << "\n" << out.toStdString();
    EXPECT_EQ(valueAt(found[n], match.captured(3)).toStdString(), check.expected)
        << what << ": " << check.where << "\n"
        << out.toStdString();
}

// What every copy holds, whatever the document: the metas, one centred container of at most
// 640 px, font stacks ending in a generic family, sizes in px of at least 12.
void expectMailDocument(const QString& in, const QString& out, const char* what)
{
    EXPECT_TRUE(out.startsWith(QLatin1String("<!DOCTYPE html>\n"))) << what;
    EXPECT_TRUE(out.contains(
        QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")))
        << what;
    EXPECT_TRUE(out.contains(QLatin1String("<meta name=\"color-scheme\" content=\"light dark\">")))
        << what;
    // Exactly one container is allowed, so HTML that brings its own must not be wrapped in a
    // second one.
    int containers = 0;
    for (const Element& table : elements(out, QStringLiteral("table"))) {
        if (table.attribute("class") != QLatin1String("mail-container"))
            continue;
        ++containers;
        EXPECT_EQ(table.style.value("max-width").toStdString(), "640px") << what;
        EXPECT_EQ(table.attribute("width").toStdString(), "100%") << what;
    }
    EXPECT_EQ(containers, 1) << what;
    // The outermost table has to fill the window. When the input already had its container, that
    // table and the container are the same.
    EXPECT_EQ(elements(out, QStringLiteral("table")).first().attribute("width").toStdString(),
              "100%")
        << what;
    // The generic family must be the last entry and unquoted: "Arial, Helvetica, sans-serif"
    // passes, 'Sans Serif' on its own does not.
    static const QRegularExpression generic(QStringLiteral("(^|, )(sans-serif|serif|monospace)$"));
    // Whole pixels only, so a size left in pt or with a fraction fails.
    static const QRegularExpression pixels(QStringLiteral("^(\\d+)px$"));
    // Without a tag name this goes through every element, so a font or size left over on a nested
    // span is found too.
    for (const Element& element : elements(out)) {
        if (element.style.has("font-family")) {
            EXPECT_TRUE(generic.match(element.style.value("font-family")).hasMatch())
                << what << ": " << element.style.value("font-family").toStdString();
        }
        if (element.style.has("font-size")) {
            const QRegularExpressionMatch size = pixels.match(element.style.value("font-size"));
            EXPECT_TRUE(size.hasMatch() && size.captured(1).toInt() >= 12)
                << what << ": " << element.style.value("font-size").toStdString();
        }
        // The editor's private properties, such as -qt-block-indent, mean nothing to a mail
        // program and must be gone from the styles.
        EXPECT_FALSE(element.style.toString().contains(QLatin1String("-qt-"))) << what;
    }
    // Text and merge tokens exactly as written; picture addresses untouched.
    static const QRegularExpression token(QStringLiteral("&lt;&lt;\\w+&gt;&gt;"));
    // Counted in the raw HTML, where the angle brackets are escaped, so tokens in attributes must
    // be written back escaped as well. Two in the text and one in a picture's address have to come
    // out as three.
    EXPECT_EQ(out.count(token), in.count(token)) << what;
    QStringList sourcesIn;
    QStringList sourcesOut;
    for (const Element& img : elements(in, QStringLiteral("img")))
        sourcesIn << img.attribute("src");
    for (const Element& img : elements(out, QStringLiteral("img"))) {
        sourcesOut << img.attribute("src");
        EXPECT_EQ(img.style.value("max-width").toStdString(), "100%") << what;
        EXPECT_EQ(img.style.value("height").toStdString(), "auto") << what;
        // An empty alt is accepted, a missing one is not.
        EXPECT_NE(img.attribute("alt").toStdString(), "(none)") << what;
    }
    // Comparing the lists in order shows a picture that was lost, doubled or moved as well as a
    // changed address.
    EXPECT_EQ(sourcesOut, sourcesIn) << what;
    // Written once is written for good: a second pass changes nothing.
    EXPECT_EQ(EmailHtmlWriter::write(out).toStdString(), out.toStdString()) << what;
}

} // namespace

// Each case is one document with the places to look at in what the writer makes of it. For editor
// documents the writer's frame comes first: its tables are table[0] and table[1], and td[1] holds
// the content with the body's font. The document's own first table is therefore table[2] and its
// first cell td[2]. HTML that already has a mail container gets no frame, so there the count
// starts at its own table[0].
TEST(EmailHtmlWriterTest, EditorDocumentsGoOutAsMailProgramsShowThem)
{
    // The sizes follow from the body. 9pt is 12px and goes out as 14px, so the other sizes in pt
    // grow by 14/12: 18pt is 24px and becomes 28px, while 7pt would reach only about 11px and is
    // raised to 12px. A body of 12pt is 16px already and nothing is scaled, so 10pt gives 13px. In
    // lists each level of -qt-list-indent adds 24px, so level 2 has 48px, and the last item has no
    // space below it.
    const Case cases[] = {
        {"the editor's 9 pt 'Sans Serif' body becomes 14 px Arial with space between paragraphs",
         editorDocument(EDITOR_P "Dear &lt;&lt;FirstName&gt;&gt;,</p>\n" EDITOR_EMPTY_P
                                 "\n" EDITOR_P "We met.</p>\n" EDITOR_P "Bye.</p>\n"),
         {{"td[1].style:font-family", "Arial, Helvetica, sans-serif"},
          {"td[1].style:font-size", "14px"},
          {"td[1].style:line-height", "1.5"},
          {"p[0].style:margin", "0 0 0"}, // a blank paragraph follows
          {"p[1].style:margin", "0 0 0"}, // the blank paragraph itself
          {"p[2].style:margin", "0 0 12px"},
          {"p[3].style:margin", "0 0 0"}, // the last one
          {"p[*].style:white-space", "pre-wrap"}}},
        {"faces mapped to stacks that end in a generic family",
         editorDocument("<p><span style=\" font-family:'Serif';\">a</span>"
                        "<span style=\" font-family:'Monospace';\">b</span>"
                        "<span style=\" font-family:'Times New Roman';\">c</span>"
                        "<span style=\" font-family:'DejaVu Sans Mono';\">d</span>"
                        "<span style=\" font-family:Verdana, sans-serif;\">e</span></p>"
                        "<pre>code</pre>"),
         {{"span[0].style:font-family", "Georgia, 'Times New Roman', serif"},
          {"span[1].style:font-family", "Menlo, Consolas, monospace"},
          {"span[2].style:font-family", "'Times New Roman', Georgia, serif"},
          {"span[3].style:font-family", "'DejaVu Sans Mono', Menlo, Consolas, monospace"},
          {"span[4].style:font-family", "Verdana, Arial, Helvetica, sans-serif"},
          {"pre[0].style:font-family", "Menlo, Consolas, monospace"}}},
        {"sizes in px grow with a small body; a footnote stays at least 12 px",
         editorDocument("<p><span style=\" font-size:7pt;\">note</span>"
                        "<span style=\" font-size:18pt;\">big</span>"
                        "<span style=\" font-size:9pt;\">same</span>"
                        "<span style=\" font-size:xx-large;\">heading</span></p>"),
         {{"span[0].style:font-size", "12px"},
          {"span[1].style:font-size", "28px"},
          {"span[2].style:font-size", "14px"},
          {"span[3].style:font-size", "32px"}}},
        {"a body of 12 pt keeps its sizes",
         editorDocument("<p><span style=\" font-size:10pt;\">small</span></p>",
                        " font-family:'Serif'; font-size:12pt;"),
         {{"td[1].style:font-size", "16px"},
          {"td[1].style:font-family", "Georgia, 'Times New Roman', serif"},
          {"span[0].style:font-size", "13px"}}},
        {"a table with a border: collapsed, one thin border, padded cells",
         editorDocument(
             "<table border=\"1\" cellspacing=\"2\" cellpadding=\"2\">\n<tr>\n<td>\n" EDITOR_P
             "Item</p></td>\n<td>\n" EDITOR_P "Price</p></td></tr></table>"),
         {{"table[2].style:border-collapse", "collapse"},
          {"table[2].style:border", "1px solid #999999"},
          {"table[2].cellspacing", "0"},
          {"table[2].border", "(none)"},
          {"td[2].style:padding", "6px 8px"},
          {"td[2].style:border", "1px solid #999999"},
          {"td[2].style:font-family", "Arial, Helvetica, sans-serif"},
          {"td[2].style:font-size", "14px"},
          {"p[0].style:margin", "0 0 0"}}}, // the end of its cell
        {"a table without a border stays without one",
         editorDocument("<table border=\"0\" cellpadding=\"10\" width=\"900\"><tr><td>a</td>"
                        "</tr></table>"),
         {{"table[2].style:border-collapse", "collapse"},
          {"table[2].style:border", ""},
          {"table[2].width", "100%"},
          {"td[2].style:padding", "10px"},
          {"td[2].style:border", ""}}},
        {"pictures: alt from the file or the user, width at most the content's",
         editorDocument(EDITOR_P "<img src=\"pics/header%20photo.png\" width=\"800\" "
                                 "height=\"400\" /><img src=\"logo.gif\" width=\"120\" />"
                                 "<img src=\"cid:p1.abc@shop.example\" />"
                                 "<img src=\"https://shop.example/x/banner.jpg\" alt=\"Our "
                                 "shop\" /></p>"),
         {{"img[0].alt", "header photo"},
          {"img[0].width", "608"},
          {"img[0].height", "(none)"},
          {"img[0].style", "max-width:100%;height:auto"},
          {"img[1].alt", "logo"},
          {"img[1].width", "120"},
          {"img[2].alt", "team picture"},
          {"img[2].width", "(none)"},
          {"img[3].alt", "Our shop"},
          {"img[3].src", "https://shop.example/x/banner.jpg"}},
         {{QStringLiteral("/home/ann/news/team picture.jpeg"), "p1.abc@shop.example"}}},
        {"links keep their colour and underline",
         editorDocument(EDITOR_P "<a href=\"https://shop.example/?a=1&amp;b=2\"><span style=\" "
                                 "text-decoration: underline; color:#0000ff;\">shop</span></a> "
                                 "<a href=\"&lt;&lt;Unsubscribe&gt;&gt;\"><span style=\" "
                                 "color:#c00000;\">leave</span></a></p>"),
         {{"a[0].style:color", "#0000ff"},
          {"a[0].style:text-decoration", "underline"},
          {"a[0].href", "https://shop.example/?a=1&b=2"},
          {"a[1].style:color", "#c00000"},
          {"a[1].href", "<<Unsubscribe>>"}}},
        {"lists indented by level, items spaced",
         editorDocument("<ul style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px; "
                        "margin-right: 0px; -qt-list-indent: 1;\">\n<li style=\"\" style=\" "
                        "margin-top:0px; margin-bottom:0px;\">one</li>\n<li style=\"\" "
                        "style=\" margin-top:0px; margin-bottom:0px;\">two</li></ul>\n"
                        "<ol style=\"margin-top: 0px; margin-bottom: 0px; -qt-list-indent: 2;\">"
                        "<li style=\" margin-top:0px; margin-bottom:0px;\">deep</li></ol>"),
         {{"ul[0].style:padding-left", "24px"},
          {"ul[0].style:margin", "0 0 12px"},
          {"li[0].style:margin", "0 0 4px"},
          {"li[0].style:white-space", "pre-wrap"},
          {"li[1].style:margin", "0 0 0"},
          {"ol[0].style:padding-left", "48px"}}},
        {"merge tokens in text and attributes stay as written",
         editorDocument(EDITOR_P "Dear &lt;&lt;FirstName&gt;&gt; &lt;&lt;LastName&gt;&gt;, "
                                 "<img src=\"&lt;&lt;Data1&gt;&gt;.png\" /></p>"),
         {{"img[0].src", "<<Data1>>.png"}, {"img[0].alt", ""}}},
        {"an empty document", QString(), {{"td[1].style:font-size", "16px"}}},
        {"the editor's empty document",
         editorDocument(EDITOR_EMPTY_P),
         {{"p[0].style:margin", "0 0 0"}}},
        {"HTML written for mail already keeps its container and its full-width picture",
         QStringLiteral("<html><body style=\"margin:0\"><table role=\"presentation\" "
                        "class=\"mail-container\" width=\"100%\" border=\"0\" "
                        "style=\"max-width:640px\"><tr><td style=\"padding:0\"><img "
                        "src=\"head.png\" width=\"1280\" style=\"width:100%\"></td></tr>"
                        "<tr><td style=\"padding:24px\"><p style=\"margin:0 0 16px\">Hi"
                        "</p></td></tr></table></body></html>"),
         {{"table[0].border", "0"},
          {"table[0].style", "max-width:640px"},
          {"td[0].style", "padding:0"},
          {"img[0].width", "640"},
          {"img[0].style", "width:100%;max-width:100%;height:auto"},
          {"p[0].style", "margin:0 0 16px"},
          {"body[0].style", "margin:0"}}},
        {"paragraphs written without their end tags end where the next block starts",
         QStringLiteral("<p>One<p>Two<ul><li>x</ul><p>Three"),
         {{"p[0].style:margin", "0 0 12px"},
          {"p[1].style:margin", "0 0 12px"},
          {"p[2].style:margin", "0 0 0"}}},
        {"HTML written elsewhere: a fragment with <font>, classes and a hover rule",
         QStringLiteral("<style>.note { color: #555555; font-size: 11px } "
                        "a:hover { color: red }</style>"
                        "<p class=\"note\">Small <font face=\"Courier New\" size=\"2\" "
                        "color=\"#ff0000\">print</font></p><hr>"),
         {{"p[0].style:color", "#555555"},
          {"p[0].style:font-size", "12px"},
          {"font[0].style:font-family", "'Courier New', Menlo, Consolas, monospace"},
          {"font[0].style:font-size", "13px"},
          {"font[0].face", "(none)"},
          {"hr[0].style:border-top", "1px solid #cccccc"}}},
    };
    for (const Case& c : cases) {
        const QString out = EmailHtmlWriter::write(c.html, c.pictures);
        // The rules common to all documents run for each case too, so a new case needs to list
        // only what is special about it.
        expectMailDocument(c.html, out, c.what);
        for (const Check& check : c.checks)
            expectCheck(out, check, c.what);
    }
    // Looked at apart from the table because a check there reads only attributes, not the text of
    // a style sheet. A class rule such as .note can move onto its elements, but :hover has no
    // place in a style attribute, so this rule has to stay in a style block.
    const QString fragment =
        EmailHtmlWriter::write(QStringLiteral("<style>a:hover { color: red }</style><p>x</p>"));
    // Matches the block to the letter, line breaks included, so no other rule may stand in it.
    EXPECT_TRUE(fragment.contains(QLatin1String("<style>\na:hover { color: red }\n</style>")));
}

// Webmail clips HTML beyond 102 KB: what the writer adds to a long letter is its frame, never
// a share of every paragraph more than the editor wrote.
TEST(EmailHtmlWriterTest, LongLettersGrowByTheFrameOnly)
{
    // The opening tag from EDITOR_P alone is 119 characters, which makes about 95,000 for the 800
    // paragraphs. What a paragraph costs therefore far outweighs the fixed frame.
    QByteArray body;
    for (int i = 0; i < 800; ++i)
        body += EDITOR_P "A paragraph of a long letter, with <span style=\" font-weight:700;\">"
                         "bold</span> words.</p>\n";
    const QString in = editorDocument(body.constData());
    const QString out = EmailHtmlWriter::write(in);
    // The writer adds its frame and still has to end up smaller, which works only if its
    // paragraphs are shorter than the editor's. Sizes are taken in UTF-8 because bytes count here,
    // not characters.
    EXPECT_LT(out.toUtf8().size(), in.toUtf8().size());
    // An empty document leaves just the frame, so this puts a limit on the fixed part by itself.
    EXPECT_LT(EmailHtmlWriter::write(QString()).toUtf8().size(), 2000);
}
