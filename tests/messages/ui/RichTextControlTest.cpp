// The rich text control: files with format codes and offsets, selection, character
// settings, zoom and the kinds of undo steps.
#include "messages/ui/RichTextControl.h"
#include "support/ScratchFiles.h"
#include "support/TestHome.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readBytes;
using corvane::test::scratchPath;
using corvane::test::TestHome;
using corvane::test::writeBytes;

namespace {

// The start goes first because setting it leaves an empty selection there; the length then extends
// it. A length of -1 reaches to the end of the text.
void select(RichTextControl& control, qint64 start, qint64 length)
{
    control.setSelectionStart(start);
    control.setSelectionLength(length);
}

} // namespace

TEST(RichTextControl, PlainTextIsSavedAsUtf8AndReadBack)
{
    RichTextControl control;
    control.setText(QStringLiteral("Grüße\nline two"));
    const QString path = scratchPath(QStringLiteral("m.txt"));
    ASSERT_TRUE(control.Save(path, RichTextControl::PlainText));
    // The literal is split after \x9F because the following e is a hex digit and would be read as
    // part of the escape. The bytes C3 BC and C3 9F are the UTF-8 forms of ü and ß.
    EXPECT_EQ(readBytes(path), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                          "e\nline two"));
    EXPECT_FALSE(control.isModified());

    RichTextControl other;
    ASSERT_TRUE(other.Load(path, RichTextControl::PlainText));
    EXPECT_EQ(other.Text(), QStringLiteral("Grüße\nline two"));
    // Bytes that are not UTF-8 are Windows-1252, as every text file of the program.
    writeBytes(path, "caf\xE9 \x80");
    // E9 followed by a space and a lone 80 are not valid UTF-8, so the fallback applies: E9
    // becomes é and 80 becomes €. The new text replaces what was loaded before.
    ASSERT_TRUE(other.Load(path, RichTextControl::PlainText));
    EXPECT_EQ(other.Text(), QStringLiteral("café €"));
}

TEST(RichTextControl, OffsetsSkipAndKeepTheLeadingBytes)
{
    const QString path = scratchPath(QStringLiteral("o.bin"));
    writeBytes(path, "HEAD:body text");
    RichTextControl control;
    // The offset 5 is the length of "HEAD:", so reading begins at the b of "body".
    ASSERT_TRUE(control.Load(path, RichTextControl::PlainText, 5));
    EXPECT_EQ(control.Text(), "body text");
    control.setText(QStringLiteral("new"));
    // Saving keeps the first five bytes and replaces all that follows. The new text is shorter
    // than "body text", so the result also shows that no old tail is left behind.
    ASSERT_TRUE(control.Save(path, RichTextControl::PlainText, 5));
    EXPECT_EQ(readBytes(path), QByteArray("HEAD:new"));
    // The own format carries the formatting through a file.
    control.setHtml(QStringLiteral("<p>a <b>bold</b> word</p>"));
    ASSERT_TRUE(control.Save(path, RichTextControl::OwnFormat, 5));
    // The own format is HTML text, which is why the bytes after the header begin with a doctype.
    EXPECT_TRUE(readBytes(path).startsWith("HEAD:<!DOCTYPE"));
    RichTextControl back;
    ASSERT_TRUE(back.Load(path, RichTextControl::OwnFormat, 5));
    EXPECT_EQ(back.Text(), "a bold word");
    // In "a bold word" position 2 with length 4 covers exactly "bold".
    select(back, 2, 4);
    EXPECT_TRUE(back.FontBold());
}

TEST(RichTextControl, FailedLoadsAndSavesChangeNothing)
{
    RichTextControl control;
    control.setText(QStringLiteral("kept"));
    EXPECT_FALSE(
        control.Load(scratchPath(QStringLiteral("missing.txt")), RichTextControl::PlainText));
    // The folder in this path does not exist, so the file cannot be created.
    EXPECT_FALSE(control.Save(scratchPath(QStringLiteral("no/folder/x.txt")), 1));
    // Rich text format can be read, as LoadFromData shows, but not saved: Save returns false and
    // must not leave an empty file behind.
    EXPECT_FALSE(control.Save(scratchPath(QStringLiteral("x.rtf")), RichTextControl::Rtf));
    EXPECT_FALSE(QFile::exists(scratchPath(QStringLiteral("x.rtf"))));
    EXPECT_EQ(control.Text(), "kept");
}

TEST(RichTextControl, DataAndExportKeepTokensAsCharacterReferencesInHtml)
{
    RichTextControl control;
    control.setText(QStringLiteral("Dear <<FirstName>>"));
    EXPECT_EQ(control.ExportText(RichTextControl::PlainText), "Dear <<FirstName>>");
    // In HTML the angle brackets have to be escaped, or a reader would take <<FirstName>> for
    // markup. Plain text keeps them as they are.
    EXPECT_TRUE(control.ExportText(RichTextControl::Html).contains("&lt;&lt;FirstName&gt;&gt;"));
    const QByteArray data = control.SaveToData(RichTextControl::OwnFormat);
    RichTextControl copy;
    // The round trip through the own format turns the character references back into the literal
    // token.
    copy.LoadFromData(data, RichTextControl::OwnFormat);
    EXPECT_EQ(copy.Text(), "Dear <<FirstName>>");
    copy.LoadFromData("{\\rtf1 {\\b x}y}", RichTextControl::Rtf);
    // Trimming keeps the check independent of white space the import may put around the text.
    EXPECT_EQ(copy.Text().trimmed(), "xy");
}

TEST(RichTextControl, SelectionStartLengthAndText)
{
    RichTextControl control;
    control.setText(QStringLiteral("Hello world\nagain"));
    // "Hello " takes positions 0 to 5, so 6 is the w of "world".
    select(control, 6, 5);
    EXPECT_EQ(control.SelectionStart(), 6);
    EXPECT_EQ(control.SelectionLength(), 5);
    EXPECT_EQ(control.SelectionText(), "world");
    select(control, 6, -1);
    // The selection runs across the line break, which comes back as \n, although Qt's own cursor
    // text uses U+2029 there.
    EXPECT_EQ(control.SelectionText(), "world\nagain");
    control.setSelectionText(QStringLiteral("there"));
    EXPECT_EQ(control.Text(), "Hello there");
    // The replacement began at 6 and is five characters long, so the caret ends at 11 with nothing
    // selected.
    EXPECT_EQ(control.SelectionStart(), 11);
    EXPECT_EQ(control.SelectionLength(), 0);
    control.setSelectionStart(0);
    // With an empty selection the text is inserted and nothing is replaced.
    control.setSelectionText(QStringLiteral(">"));
    EXPECT_EQ(control.Text(), ">Hello there");
}

TEST(RichTextControl, ColoursOfASelectionAndOfNewInput)
{
    RichTextControl control;
    control.setText(QStringLiteral("red and plain"));
    select(control, 0, 3);
    control.setForeColor(QColor(255, 0, 0));
    control.setTextBackColor(QColor(191, 191, 191));
    // Colours are read back as 0xRRGGBB numbers; 191 is 0xBF, so the grey below reads 0xBFBFBF.
    EXPECT_EQ(control.ForeColor(), 0xFF0000);
    EXPECT_EQ(control.TextBackColor(), 0xBFBFBF);
    select(control, 0, -1);
    // The whole text now holds coloured and untouched characters, so no single colour can be given
    // and MixedColor stands for that.
    EXPECT_EQ(control.ForeColor(), RichTextControl::MixedColor);
    EXPECT_EQ(control.TextBackColor(), RichTextControl::MixedColor);
    // This selects "and", which lies outside the coloured range and must still be black.
    select(control, 4, 3);
    EXPECT_EQ(control.ForeColor(), 0x000000);

    // Without a selection the colour is that of what is typed next.
    control.setSelectionStart(13);
    // The text is 13 characters long, so the caret is at its end. No existing character changes;
    // the colour shows once "!" is typed at position 13.
    control.setForeColor(QColor(0, 128, 0));
    EXPECT_EQ(control.ForeColor(), 0x008000);
    QTest::keyClicks(&control, "!");
    select(control, 13, 1);
    EXPECT_EQ(control.ForeColor(), 0x008000);
}

TEST(RichTextControl, CharacterSettingsApplyToTheSelection)
{
    RichTextControl control;
    control.setText(QStringLiteral("abcdef"));
    // This selects "bc". The setters must leave the selection in place, since all five are meant
    // for the same two characters.
    select(control, 1, 2);
    control.setFontBold(true);
    control.setFontItalic(true);
    control.setFontUnderline(true);
    control.setFontStrikethru(true);
    control.setFontSize(20);
    EXPECT_TRUE(control.FontBold());
    EXPECT_TRUE(control.FontItalic());
    EXPECT_TRUE(control.FontUnderline());
    EXPECT_TRUE(control.FontStrikethru());
    EXPECT_EQ(control.FontSize(), 20);
    // The neighbouring "de" must have kept its own settings.
    select(control, 3, 2);
    EXPECT_FALSE(control.FontBold());
    EXPECT_FALSE(control.FontStrikethru());
    // The default size depends on the platform, so the check is merely that it is not 20.
    EXPECT_NE(control.FontSize(), 20);
}

TEST(RichTextControl, ZoomTakesPercentTexts)
{
    RichTextControl control;
    // The unzoomed size is taken first, as zooming changes the font of the control itself.
    const double base = control.font().pointSizeF();
    EXPECT_EQ(control.ZoomPercent(), 100);
    control.setZoomPercent(QStringLiteral("200"));
    EXPECT_EQ(control.ZoomPercent(), 200);
    EXPECT_DOUBLE_EQ(control.font().pointSizeF(), base * 2);
    control.setZoomPercent(QStringLiteral("75%"));
    EXPECT_EQ(control.ZoomPercent(), 75);
    // Neither a text without a number nor zero is accepted as a zoom; both leave the 75 percent
    // set before.
    control.setZoomPercent(QStringLiteral("lots"));
    control.setZoomPercent(QStringLiteral("0"));
    EXPECT_EQ(control.ZoomPercent(), 75);
    EXPECT_EQ(control.Text(), "");
}

TEST(RichTextControl, UndoAndRedoKindsFollowTheSteps)
{
    RichTextControl control;
    control.show();
    control.setFocus();
    // A kind of 0 means that there is no step to undo or redo.
    EXPECT_EQ(control.UndoKind(), 0);
    EXPECT_EQ(control.RedoKind(), 0);

    // The eleven key presses form one typing step, as the single undo further down that empties
    // the text shows.
    QTest::keyClicks(&control, "hello world");
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoTyping);
    // Both backspaces join into one deletion step, leaving "hello wor".
    QTest::keyClick(&control, Qt::Key_Backspace);
    QTest::keyClick(&control, Qt::Key_Backspace);
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoDeletion);
    select(control, 0, 5);
    control.setFontBold(true);
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoFormatting);
    EXPECT_EQ(control.RedoKind(), 0);

    // Steps come back in reverse order: formatting, deletion, typing. Each undone step becomes the
    // next one to redo and keeps its kind.
    control.undo();
    EXPECT_EQ(control.RedoKind(), RichTextControl::RedoFormatting);
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoDeletion);
    control.undo();
    EXPECT_EQ(control.RedoKind(), RichTextControl::RedoDeletion);
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoTyping);
    control.undo();
    EXPECT_EQ(control.RedoKind(), RichTextControl::RedoTyping);
    EXPECT_EQ(control.UndoKind(), 0);
    EXPECT_EQ(control.Text(), "");

    // Two redos restore the typing and the deletion, so formatting is the step still waiting.
    control.redo();
    control.redo();
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoDeletion);
    EXPECT_EQ(control.RedoKind(), RichTextControl::RedoFormatting);
    control.redo();
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoFormatting);
    EXPECT_EQ(control.Text(), "hello wor");

    // A new change after an undo replaces what could have been redone.
    control.undo();
    // Position 9 is the end of "hello wor", so the typing continues the text there.
    control.setSelectionStart(9);
    QTest::keyClicks(&control, "ld");
    EXPECT_EQ(control.UndoKind(), RichTextControl::UndoTyping);
    EXPECT_EQ(control.RedoKind(), 0);
}

TEST(RichTextControl, LoadingAndClearingLeaveAnUnchangedDocument)
{
    RichTextControl control;
    EXPECT_FALSE(control.isModified());
    control.show();
    control.setFocus();
    QTest::keyClicks(&control, "x");
    EXPECT_TRUE(control.isModified());
    // Clearing drops the undo steps as well, so the typed x cannot be brought back, and the
    // document counts as unmodified.
    control.Clear();
    EXPECT_FALSE(control.isModified());
    EXPECT_EQ(control.UndoKind(), 0);
    control.LoadFromData("text", RichTextControl::PlainText);
    EXPECT_FALSE(control.isModified());
}
