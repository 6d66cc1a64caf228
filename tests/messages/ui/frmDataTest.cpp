// The preview window: its controls, the merge of a picked member in text and HTML mode, zoom.
#include "messages/ui/frmData.h"
#include "messages/ui/RichTextControl.h"
#include "support/TestData.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"

#include "../../lists/ListFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Selects the row as a user's click would. The merge happens during this call, so a test can read
// the preview right after it.
void pick(frmData& window, int row)
{
    QListView* list = window.findChild<QListView*>("lstName");
    list->setCurrentIndex(list->model()->index(row, 0));
}

QString shown(frmData& window)
{
    return window.findChild<QTextEdit*>("txMSG")->toPlainText();
}

// The columns are address, first name, last name and then the data fields. Two members share an
// address, one first name is itself a token, and some values have spaces around them; the tests
// below count on each of these.
void makeFriends()
{
    Connections_DB::OpenDatabase();
    TestData::list("Friends", {{"zed@x.org", "<<LastName>>", "Zed"},
                               {"ann@x.org", "  Ann  ", "", "", " two "},
                               {"ann@x.org", "Annie", "Other"}});
}

} // namespace

// Nothing is picked at first, so the message still shows its token. The window is modal by its own
// setting, even though show() does not block the test.
TEST(frmData, ShowsTheControlsAndTheUnmergedMessage)
{
    makeFriends();
    frmData window(nullptr, frmData::Text, "Friends", "Dear <<FirstName>>");
    window.show();
    EXPECT_EQ(window.windowTitle(), " Preview");
    EXPECT_TRUE(window.isModal());
    EXPECT_TRUE(window.findChild<QLabel*>("lblBanner")->text() ==
                "Select an email address that you would like to preview with the template.");
    QStringList labels;
    for (QLabel* label : window.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Emails") && labels.contains("Preview") &&
                labels.contains(" Adjust Zoom"));
    auto* zoom = window.findChild<QComboBox*>("itcZoom");
    QStringList zooms;
    for (int i = 0; i < zoom->count(); ++i)
        zooms << zoom->itemText(i);
    EXPECT_EQ(zooms, QStringList({"100", "90", "80", "75", "50"}));
    EXPECT_EQ(zoom->currentText(), "100");
    EXPECT_EQ(window.findChild<QPushButton*>("cmdCancel")->text(), "Close");
    auto* list = window.findChild<QListView*>("lstName");
    QStringList addresses;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        addresses << list->model()->index(row, 0).data().toString();
    // The list is in order of address, not in the order of creation, so zed moves from first to
    // last. Row numbers passed to pick() refer to this order.
    EXPECT_EQ(addresses, QStringList({"ann@x.org", "ann@x.org", "zed@x.org"}));
    EXPECT_EQ(shown(window), "Dear <<FirstName>>");
    AppHarness::screenshot(&window, TestHome::scratchFolder() + "/frmData.png");
    if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS"))
        window.grab().save(qEnvironmentVariable("CORVANE_SCREENSHOTS") + "/frmData.png");

    window.findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(window.isVisible());
}

// Each pick must start from the original message. If it worked on the text shown, the empty result
// of the first pick would leave no token for the second one. The token is written in lower case
// here and still matches.
TEST(frmData, EachPickMergesAfreshInTextMode)
{
    makeFriends();
    frmData window(nullptr, frmData::Text, "Friends", "<<lastname>>");
    window.show();
    pick(window, 0); // ann@x.org with no last name: merges to nothing
    EXPECT_EQ(shown(window), "");
    pick(window, 1); // the second member with the same address shows its own row
    EXPECT_EQ(shown(window), "Other");
    pick(window, 2);
    EXPECT_EQ(shown(window), "Zed");

    frmData values(nullptr, frmData::Text, "Friends", "[<<FirstName>>][<<Data2>>]");
    pick(values, 0);
    // The first name loses its outer spaces in text mode, while the data field keeps them.
    EXPECT_EQ(shown(values), "[Ann][ two ]");
    // Zed's first name is "<<LastName>>". Putting it in creates a token that is itself replaced
    // afterwards by the last name, so the result is "Zed".
    pick(values, 2); // a first name holding a later token
    EXPECT_EQ(shown(values), "[Zed][]");
}

// The value holds braces, angle brackets and an ampersand, which must appear as plain characters
// instead of being read as formatting. Its outer spaces stay as well, hence the double spaces in
// the expected text.
TEST(frmData, HtmlModeKeepsFormattingAndShowsValuesAsStored)
{
    Connections_DB::OpenDatabase();
    TestData::list("Odd", {{"a@x.org", " {\\b0 <x> & y} ", "Lee"}});
    QTextEdit editor;
    // The italic part splits the second token into differently formatted pieces. It reads as one
    // token in the plain text but is not merged, and stays visible in the preview.
    editor.setHtml("<p>Dear <b>&lt;&lt;FirstName&gt;&gt;</b> &lt;&lt;Last<i>Name</i>&gt;&gt;</p>");
    // Kept to show at the end that merging leaves the editor's own document untouched.
    const QString before = editor.toHtml();
    frmData window(nullptr, frmData::Html, "Odd", editor.toHtml());
    pick(window, 0);
    EXPECT_EQ(shown(window), "Dear  {\\b0 <x> & y}  <<LastName>>");
    // The value carries the token's bold.
    QTextEdit* preview = window.findChild<QTextEdit*>("txMSG");
    const QTextBlock block = preview->document()->begin();
    QTextCursor cursor(block);
    // "Dear " takes 5 characters and the value starts with a space, so position 7 reads the format
    // of the brace at index 6.
    cursor.setPosition(block.position() + 7);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(editor.toHtml(), before);
}

TEST(frmData, ZoomScalesThePreview)
{
    makeFriends();
    frmData window(nullptr, frmData::Html, "Friends",
                   "<p><span style=\"font-size:20pt\">Big</span> small</p>");
    QTextEdit* preview = window.findChild<QTextEdit*>("txMSG");
    // Measures the font really in use for the character before the position: 2 falls in "Big", 6
    // in "small".
    auto sizeAt = [preview](int position) {
        QTextCursor cursor(preview->document());
        cursor.setPosition(position);
        return QFontInfo(cursor.charFormat().font()).pointSizeF();
    };
    const double big = sizeAt(2);
    const double small = sizeAt(6);
    window.findChild<QComboBox*>("itcZoom")->setCurrentText("50");
    // The margin of 0.6 points leaves room for rounding of font sizes. It is still narrow enough
    // to notice a second scaling: 20 points at 50 percent gives 10, and zooming twice would give
    // 5.
    EXPECT_NEAR(sizeAt(2), big / 2, 0.6);
    EXPECT_NEAR(sizeAt(6), small / 2, 0.6);
    pick(window, 0); // a new pick keeps the zoom, and does not zoom twice
    EXPECT_NEAR(sizeAt(2), big / 2, 0.6);
    EXPECT_NEAR(sizeAt(6), small / 2, 0.6);
    pick(window, 1);
    EXPECT_NEAR(sizeAt(6), small / 2, 0.6);
    // Going back to 100 must restore the sizes measured at the start, so the zoom may not build on
    // sizes already scaled.
    window.findChild<QComboBox*>("itcZoom")->setCurrentText("100");
    EXPECT_NEAR(sizeAt(2), big, 0.6);
    EXPECT_NEAR(sizeAt(6), small, 0.6);

    frmData text(nullptr, frmData::Text, "Friends", "plain <<FirstName>>");
    QTextEdit* plain = text.findChild<QTextEdit*>("txMSG");
    // In text mode the size is read from the document's default font, measured before the zoom
    // changes it.
    const double normal = QFontInfo(plain->document()->defaultFont()).pointSizeF();
    text.findChild<QComboBox*>("itcZoom")->setCurrentText("50");
    pick(text, 0);
    pick(text, 1);
    EXPECT_NEAR(QFontInfo(plain->document()->defaultFont()).pointSizeF(), normal / 2, 0.6);
}

TEST(frmData, ShowPreviewOpensModallyOnAnEmptyList)
{
    Connections_DB::OpenDatabase();
    TestData::list("Empty");
    QTextEdit editor;
    editor.setPlainText("Hi <<FirstName>>");
    bool seen = false;
    // showPreview() blocks until the window is closed, so the checks run from this timer inside
    // its event loop. Pressing Close there is what lets the call return.
    QTimer::singleShot(0, [&seen] {
        auto* window = qobject_cast<frmData*>(QApplication::activeModalWidget());
        if (!window)
            return;
        // With no members there is nothing to merge, and the message appears with its token.
        seen = window->findChild<QListView*>("lstName")->model()->rowCount() == 0 &&
               shown(*window) == "Hi <<FirstName>>";
        window->findChild<QPushButton*>("cmdCancel")->click();
    });
    frmData::showPreview(nullptr, frmData::Text, "Empty", editor);
    EXPECT_TRUE(seen);
    EXPECT_EQ(editor.toPlainText(), "Hi <<FirstName>>");
}

TEST(frmData, TypingPartOfAnAddressPicksItsMemberFarDownALongList)
{
    Connections_DB::OpenDatabase();
    // Enough members that the one sought lies many pages of the address list down.
    QStringList addresses;
    // Numbers are padded to four digits, from m0000 to m2999, so each address is unique and
    // alphabetical order equals numeric order.
    for (int i = 0; i < 3000; ++i)
        addresses << QStringLiteral("m%1@x.org").arg(i, 4, 10, QLatin1Char('0'));
    addresses << QStringLiteral("zoe.Quinn@y.org");
    TestData::listOf("Many", addresses);
    frmData window(nullptr, frmData::Text, "Many", "To <<EmailAdd>>");
    window.show();
    auto* find = window.findChild<QLineEdit*>("txtFind");
    ASSERT_NE(find, nullptr);
    QListView* list = window.findChild<QListView*>("lstName");
    const auto current = [list] { return list->currentIndex().data().toString(); };

    QTest::keyClicks(find, "m2718");
    EXPECT_EQ(current(), "m2718@x.org");
    EXPECT_EQ(shown(window), "To m2718@x.org");
    // keyClicks() adds to what the field holds, so it is emptied before each new search.
    find->clear();
    QTest::keyClicks(find, "QUINN"); // any part of the address, letter case ignored
    EXPECT_EQ(current(), "zoe.Quinn@y.org");
    find->clear();
    // No address begins with "2999@", so the search falls back to a match inside the address.
    QTest::keyClicks(find, "2999@"); // the beginning is preferred, else any part
    EXPECT_EQ(current(), "m2999@x.org");
    // The field is not cleared here, so the text searched for is "2999@nobody", which matches no
    // address.
    QTest::keyClicks(find, "nobody");
    EXPECT_EQ(current(), "m2999@x.org"); // nothing found: the pick stays
}
