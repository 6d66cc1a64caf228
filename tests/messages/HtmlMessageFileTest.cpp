// HTML message files: what the editor's HTML becomes in the file, and how a file's HTML is
// read back into the editor.
#include "messages/HtmlMessageFile.h"

#include <gtest/gtest.h>

using namespace corvane;

// Feeds forFile() HTML in the form Qt's rich text editor writes and checks the result piece by
// piece, so a failure shows which of the editor's traces was left behind.
TEST(HtmlMessageFile, TheFileLosesTheEditorsOwnMarkings)
{
    // The sample has the property in three positions: between two others, first in a style, and
    // alone in a style. Each needs its own clean result below.
    const QString editor =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
        "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta name=\"qrichtext\" "
        "content=\"1\" /><meta charset=\"utf-8\" /></head><body>\n"
        "<p style=\" margin-top:0px; -qt-block-indent:0; text-indent:0px;\">Dear "
        "&lt;&lt;FirstName&gt;&gt;</p>\n"
        "<p style=\"-qt-paragraph-type:empty; margin-top:0px;\"><br /></p>\n"
        "<ul style=\"margin-top: 0px; -qt-list-indent: 1;\"><li style=\"-qt-block-indent:0;\">"
        "x</li></ul></body></html>";
    const QString file = HtmlMessageFile::forFile(editor);
    EXPECT_TRUE(file.startsWith("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\" />"))
        << file.toStdString();
    EXPECT_FALSE(file.contains("-qt-")) << file.toStdString();
    EXPECT_FALSE(file.contains("qrichtext"));
    // A removed property takes its semicolon and one neighbouring space with it, so "
    // margin-top:0px; -qt-block-indent:0; text-indent:0px;" becomes " margin-top:0px;
    // text-indent:0px;".
    EXPECT_TRUE(file.contains("<p style=\" margin-top:0px; text-indent:0px;\">Dear "
                              "&lt;&lt;FirstName&gt;&gt;</p>"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("<p style=\" margin-top:0px;\"><br /></p>")) << file.toStdString();
    // A style that held nothing but the editor's property goes as a whole; no empty style
    // attribute stays on the list item.
    EXPECT_TRUE(file.contains("<li>x</li>")) << file.toStdString();
}

TEST(HtmlMessageFile, ACharsetIsDeclaredWhenTheEditorGaveNone)
{
    // The charset goes in directly after the opening head tag, and no doctype is added to a
    // document that came without one.
    EXPECT_EQ(HtmlMessageFile::forFile("<html><head></head><body>x</body></html>"),
              "<html><head><meta charset=\"utf-8\" /></head><body>x</body></html>");
}

TEST(HtmlMessageFile, AParagraphHoldingOnlyALineBreakReadsAsAnEmptyParagraph)
{
    // The empty-paragraph property goes in front of styles already there, other attributes stay,
    // tag names become lower case and the line break is written as "<br />". A paragraph with text
    // beside its break comes back unchanged.
    struct Case
    {
        const char* file;
        const char* editor;
    } cases[] = {
        {"<p><br /></p>", "<p style=\"-qt-paragraph-type:empty;\"><br /></p>"},
        {"<P class=\"a\"> <br> </P>",
         "<p class=\"a\" style=\"-qt-paragraph-type:empty;\"><br /></p>"},
        {"<p style=\"margin:0\"><br/></p>",
         "<p style=\"-qt-paragraph-type:empty; margin:0\"><br /></p>"},
        {"<p>a<br />b</p>", "<p>a<br />b</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlMessageFile::forEditor(QString::fromUtf8(c.file)), c.editor) << c.file;
}

TEST(HtmlMessageFile, TypedTextThatLooksLikeAnEditorPropertyStays)
{
    // The same characters stand in a real style and in the typed text. Just the real one may go,
    // so the removal has to look inside tags and not search the whole string. The charset already
    // present is not declared twice.
    const QString html = "<html><head><meta charset=\"utf-8\" /></head><body>"
                         "<p style=\"-qt-block-indent:0; color:#ff0000;\">see -qt-x: y; "
                         "style=&quot;-qt-a:b&quot;</p></body></html>";
    EXPECT_EQ(HtmlMessageFile::forFile(html),
              "<html><head><meta charset=\"utf-8\" /></head><body>"
              "<p style=\" color:#ff0000;\">see -qt-x: y; style=&quot;-qt-a:b&quot;</p>"
              "</body></html>");
}
