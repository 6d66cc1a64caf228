/*
 * Feeds short RTF texts to the reader and compares the paragraphs, runs and HTML that come back. A
 * paragraph carries an alignment and a list of runs, and a run is a stretch of text in one format,
 * so a change of format starts a new run. Most tests go through two small helpers, one that parses
 * a literal and one that reduces the paragraphs to their text when formats do not matter. The last
 * two work on files instead, and the final one needs the licence file in the application's
 * resource folder.
 */
#include "messages/RtfReader.h"

#include "core/AppFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using corvane::RtfReader;

namespace {

// The literal is measured up to its first zero byte, so a test text cannot contain one.
QList<RtfReader::Paragraph> read(const char* rtf)
{
    return RtfReader::read(QByteArray(rtf));
}

// Drops formats and alignment and keeps one string for each paragraph, empty paragraphs included,
// so the count is compared as well.
QStringList texts(const QList<RtfReader::Paragraph>& paragraphs)
{
    QStringList all;
    for (const auto& paragraph : paragraphs)
        all << paragraph.text();
    return all;
}

} // namespace

TEST(RtfReader, ParagraphsEndAtParAndAtTheEnd)
{
    // The single space after a control word ends the word and is not text. The raw line end in the
    // source is ignored, the second \par closes an empty paragraph, and "Second" has no \par of
    // its own, so the end of the input closes it.
    const auto paragraphs = read("{\\rtf1\\ansi Hello world\\par\r\n\\par Second\\line line}");
    // \line breaks the line inside the paragraph, as a line separator character, and does not
    // start a new one.
    EXPECT_EQ(texts(paragraphs),
              QStringList({"Hello world", "", QString("Second") + QChar::LineSeparator + "line"}));
}

TEST(RtfReader, CharacterFormatsFollowControlWordsAndGroups)
{
    // Where two spaces follow a control word, the first ends the word and the second is text in
    // the new format, which gives the runs of one space. The closing brace restores the format
    // from before the group, so "after" is plain without \b0 or \i0.
    const auto paragraphs =
        read("{\\rtf1 plain \\b bold\\b0  \\i it\\i0  \\ul under\\ulnone  {\\b\\i both}after}");
    ASSERT_EQ(paragraphs.size(), 1);
    const auto& runs = paragraphs[0].runs;
    struct Expected
    {
        const char* text;
        bool bold, italic, underline;
    };
    const Expected expected[] = {{"plain ", false, false, false}, {"bold", true, false, false},
                                 {" ", false, false, false},      {"it", false, true, false},
                                 {" ", false, false, false},      {"under", false, false, true},
                                 {" ", false, false, false},      {"both", true, true, false},
                                 {"after", false, false, false}};
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(runs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(runs[int(i)].text, QString::fromLatin1(expected[i].text));
        EXPECT_EQ(runs[int(i)].bold, expected[i].bold);
        EXPECT_EQ(runs[int(i)].italic, expected[i].italic);
        EXPECT_EQ(runs[int(i)].underline, expected[i].underline);
    }
}

TEST(RtfReader, SizesAndColoursComeFromFsAndTheColourTable)
{
    // \fs counts half points, so 32 is 16 pt and 20 is 10 pt. The colour table opens with an empty
    // entry, number 0, for the default colour; number 1 is red, and number 2 is 23, 80, 149, in
    // hex 17, 50, 95.
    const auto paragraphs = read("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red23\\green80"
                                 "\\blue149;}\\fs32 Big \\cf1 red\\cf2 blue\\cf0\\fs20  small}");
    ASSERT_EQ(paragraphs.size(), 1);
    const auto& runs = paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0].pointSize, 16.0);
    // An empty colour means the text's default; after \cf0 below it is empty again.
    EXPECT_EQ(runs[0].color, QString());
    EXPECT_EQ(runs[1].text, "red");
    EXPECT_EQ(runs[1].color, "#ff0000");
    EXPECT_EQ(runs[2].color, "#175095");
    EXPECT_EQ(runs[3].text, " small");
    EXPECT_EQ(runs[3].pointSize, 10.0);
    EXPECT_EQ(runs[3].color, QString());
}

TEST(RtfReader, HexAndUnicodeCharacters)
{
    struct Case
    {
        const char* rtf;
        QString expected;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi caf\\'e9 \\'80}", QString::fromUtf8("café €")},
        {"{\\rtf1 \\u8364?x}", QString::fromUtf8("€x")},               // stand-in skipped
        {"{\\rtf1 \\uc2\\u8364\\'80\\'80y}", QString::fromUtf8("€y")}, // two stand-ins
        {"{\\rtf1 \\uc0\\u233 e}", QString::fromUtf8("ée")},
        {"{\\rtf1 \\u-10179?\\u-8704?}", QString::fromUtf8("😀")}, // surrogate pair
        {"{\\rtf1 a\\{b\\}c\\\\d\\~e\\tab f}", QString::fromUtf8("a{b}c\\d\u00a0e\tf")},
        {"{\\rtf1 \\ldblquote q\\rdblquote \\emdash}", QString::fromUtf8("“q”—")},
    };
    for (const Case& c : cases) {
        const auto paragraphs = read(c.rtf);
        ASSERT_EQ(paragraphs.size(), 1) << c.rtf;
        EXPECT_EQ(paragraphs[0].text(), c.expected) << c.rtf;
    }
}

TEST(RtfReader, SkipsUnknownGroupsAndControlWords)
{
    // Font, style, info and picture groups vanish with their contents, as does a group marked \*
    // whose name is unknown. An unknown word outside such a group loses just itself and its
    // number, so the text around it stays.
    const auto paragraphs =
        read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\stylesheet{\\s1 Heading;}}"
             "{\\*\\generator Writer 9;}{\\info{\\title Secret}{\\author Someone}}"
             "{\\*\\unknowndest hidden {\\b text}}\\viewkind4\\foo123 Visible"
             "{\\pict\\pngblip 89504e47}\\bar-5  text\\par}");
    // The space in the middle is the second one after \bar-5. The closing brace right after \par
    // adds no empty paragraph.
    EXPECT_EQ(texts(paragraphs), QStringList({"Visible text"}));
}

TEST(RtfReader, AlignmentFollowsQcAndPard)
{
    // \par keeps the alignment for the next paragraph, so "Still" is centred too; \pard sets it
    // back to left.
    const auto paragraphs = read("{\\rtf1\\qc Centre\\par Still\\par\\pard Left\\par\\qr R\\par}");
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_EQ(paragraphs[0].alignment, RtfReader::Alignment::Center);
    EXPECT_EQ(paragraphs[1].alignment, RtfReader::Alignment::Center);
    EXPECT_EQ(paragraphs[2].alignment, RtfReader::Alignment::Left);
    EXPECT_EQ(paragraphs[3].alignment, RtfReader::Alignment::Right);
}

TEST(RtfReader, HtmlEscapesTextAndCarriesTheFormat)
{
    // The second \par makes an empty paragraph, which must carry Qt's own mark for one to be shown
    // as such in the editor. \fs28 becomes 14pt.
    const QString html =
        RtfReader::toHtml(QByteArray("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}"
                                     "\\qc\\b\\cf1\\fs28 A<b>&\"\\par\\par\\pard\\i\\ul x}"));
    EXPECT_TRUE(html.contains("A&lt;b&gt;&amp;&quot;"));
    EXPECT_TRUE(html.contains("text-align:center"));
    EXPECT_TRUE(html.contains("font-weight:700"));
    EXPECT_TRUE(html.contains("font-size:14pt"));
    EXPECT_TRUE(html.contains("color:#0000ff"));
    EXPECT_TRUE(html.contains("-qt-paragraph-type:empty"));
    EXPECT_TRUE(html.contains("font-style:italic; text-decoration:underline"));
    // Bold is written as a font weight, so a b tag here could come just from the typed text having
    // been left unescaped.
    EXPECT_FALSE(html.contains("<b>"));
}

TEST(RtfReader, MissingFileGivesNothing)
{
    // A missing file is an empty result and not an error, so the caller has no exception to
    // expect.
    EXPECT_EQ(RtfReader::fileToHtml(corvane::AppFolder::file("no-such.rtf")), QString());
}

TEST(RtfReader, ReadsTheShippedLicence)
{
    QFile file(corvane::AppFolder::resourceFolder() + "/license/license.rtf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto paragraphs = RtfReader::read(file.readAll());
    // Also guards the reads of the first paragraph below.
    ASSERT_GT(paragraphs.size(), 5);
    EXPECT_EQ(paragraphs[0].text(), "Corvane Licence");
    EXPECT_EQ(paragraphs[0].alignment, RtfReader::Alignment::Center);
    EXPECT_TRUE(paragraphs[0].runs[0].bold);
    EXPECT_EQ(paragraphs[0].runs[0].pointSize, 16.0);
    EXPECT_EQ(paragraphs[0].runs[0].color, "#175095");
    EXPECT_TRUE(texts(paragraphs).join('\n').contains(QString::fromUtf8("Copyright © ")));
}
