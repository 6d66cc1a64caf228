// The HTML editor's tables, hyperlinks, pictures and colours, and a message holding all of
// them saved and read back.
#include "datastore/Connections_DB.h"
#include "messages/ui/HtmlToolbar.h"
#include "messages/ui/LinkFields.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/RichTextTables.h"
#include "messages/ui/frmHtmlMsg.h"
#include "messages/ui/frmInsertHyper.h"
#include "messages/ui/frmInsertTable.h"
#include "messages/ui/frmTableProperties.h"
#include "shell/ui/WindowToolbox.h"
#include "support/ScratchFiles.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cstring>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::readBytes;
using corvane::test::scratchPath;
using corvane::test::ScriptedDialogs;
using corvane::test::writeBytes;
namespace T = corvane::RichTextTables;

namespace {

// Puts tables, links, pictures and colours into a live HTML editor and checks the resulting text,
// formatting and HTML. A command usually starts from a toolbar entry; table and link dialogs stay
// open while the test fills them in, whereas colours and picture files are answered from the
// shared script that this function returns and must be queued beforehand. Table helpers count
// cells and positions from 1 and use 0 for "none", while the editor's selection counts from 0, so
// a 1 is subtracted wherever the two meet. The last case joins everything and compares two saved
// files byte for byte.
ScriptedDialogs& dialogs()
{
    return ScriptedDialogs::get();
}

// Lets pending events run before looking for the window by its type. The dialogs looked up this
// way do not block their caller, so the test goes on with the returned pointer. It can be null,
// which is why callers assert on it first.
template <class Dialog> Dialog* openDialog()
{
    AppHarness::settle();
    return WindowToolbox::openWindow<Dialog>();
}

// Writes a small one-coloured image and returns its path. The size of 24 × 12 comes back as the
// width and height in the HTML, so changing it breaks the picture test. EXPECT is used because
// ASSERT cannot stand in a function that returns a value.
QString picture(const QString& name, const QColor& colour)
{
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = scratchPath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

class HtmlInsertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Connections_DB::OpenDatabase();
        window = new frmHtmlMsg;
        WindowToolbox::showWindow(window);
        editor = window->txMSG;
        editor->setFocus();
    }
    // Clears the text first so that closing does not ask about changes. A window already destroyed
    // leaves the pointer null and is passed over.
    void TearDown() override
    {
        if (window) {
            window->txMSG->Clear();
            window->close();
        }
        AppHarness::settle();
    }
    QAction* entry(const char* key) { return window->Toolbar1->entry(QString::fromLatin1(key)); }
    void caretIn(int row, int column)
    {
        // Prefers the table the caret is in and falls back on the one made by threeByThree(), so
        // the helper also works after the caret has left the table.
        const int table = T::TableAtCaret(*editor) ? T::TableAtCaret(*editor) : tableId;
        // The caret lands before the cell's first character, so anything typed goes in front of
        // text already there.
        editor->setSelectionStart(T::CellStart(*editor, table, row, column) - 1);
    }
    // A 3 × 3 table after the paragraph "ab", "A" in the first cell and "BB" in the middle.
    void threeByThree()
    {
        editor->setText("ab");
        editor->setSelectionStart(2);
        // A failed ASSERT leaves only this helper. The calling test goes on, with tableId still 0.
        ASSERT_TRUE(T::InsertTable(*editor, 3, 3));
        tableId = T::TableAtCaret(*editor);
        ASSERT_NE(tableId, 0);
        // Inserting a table leaves the caret in its first cell, so the "A" needs no positioning.
        QTest::keyClicks(editor, "A");
        caretIn(2, 2);
        QTest::keyClicks(editor, "BB");
    }

    QPointer<frmHtmlMsg> window;
    RichTextControl* editor = nullptr;
    // Stays 0, meaning no table, until threeByThree() has run. It remains valid while rows and
    // columns are added or removed.
    int tableId = 0;
};

} // namespace

TEST_F(HtmlInsertTest, InsertTableDialogConfirmedAtOnceInsertsTwoByTwo)
{
    entry("table")->trigger();
    frmInsertTable* dialog = openDialog<frmInsertTable>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), " Insert Table");
    EXPECT_EQ(dialog->itcRows->count(), 100);
    EXPECT_EQ(dialog->itcColumn->count(), 12);
    EXPECT_EQ(dialog->itcRows->currentText(), "2");
    EXPECT_EQ(dialog->itcColumn->currentText(), "2");
    // The table does not exist until OK is pressed, so the caret is still outside any table and
    // the Property button has to stay off.
    EXPECT_FALSE(window->Toolbar1->button("property")->isEnabled());
    dialog->cmdOK->click();
    AppHarness::settle();
    const int table = T::TableAtCaret(*editor);
    ASSERT_NE(table, 0);
    EXPECT_EQ(T::TableRowCount(*editor, table), 2);
    EXPECT_EQ(T::TableColumnCount(*editor, table), 2);
    EXPECT_TRUE(window->Toolbar1->button("property")->isEnabled());
}

// Enter in a size box presses OK: the dialog closes and the table is there.
TEST_F(HtmlInsertTest, EnterInTheInsertTableDialogInsertsTheTable)
{
    entry("table")->trigger();
    QPointer<frmInsertTable> dialog = openDialog<frmInsertTable>();
    ASSERT_NE(dialog, nullptr);
    dialog->itcRows->setFocus();
    dialog->itcRows->lineEdit()->selectAll();
    QTest::keyClicks(dialog->itcRows->lineEdit(), "3");
    QTest::keyClick(dialog->itcRows->lineEdit(), Qt::Key_Return);
    AppHarness::settle();
    ASSERT_TRUE(!dialog || !dialog->isVisible());
    const int table = T::TableAtCaret(*editor);
    ASSERT_NE(table, 0);
    EXPECT_EQ(T::TableRowCount(*editor, table), 3);
    EXPECT_EQ(T::TableColumnCount(*editor, table), 2);
}

TEST(InsertTableDialog, SizesAreTheNumbersTheTextsStartWith)
{
    const struct
    {
        const char* text;
        int number;
    } cases[] = {{"3", 3}, {"3 rows", 3}, {" 12", 12}, {"2.5", 2}, {"3.5", 4}, {"x", 0}, {"", 0}};
    // Reads the number at the start and ignores what follows. A half goes to the even neighbour:
    // "2.5" gives 2 but "3.5" gives 4. Text without a leading number gives 0, which the dialog
    // does not accept as a size.
    for (const auto& c : cases)
        EXPECT_EQ(frmInsertTable::leadingNumber(c.text), c.number) << c.text;

    // The dialog needs only an editor to work on, not the message window, so both are built here
    // on their own.
    RichTextControl editor;
    frmInsertTable dialog(&editor);
    dialog.itcRows->setEditText("none");
    dialog.cmdOK->click(); // refused: nothing inserted, nothing said
    EXPECT_EQ(T::TableAtCaret(editor), 0);
    EXPECT_EQ(editor.Text(), "");
}

TEST_F(HtmlInsertTest, CellPositionsAndSelectionsOfAThreeByThreeTable)
{
    threeByThree();
    EXPECT_EQ(T::TableRowCount(*editor, tableId), 3);
    EXPECT_EQ(T::TableColumnCount(*editor, tableId), 3);
    EXPECT_EQ(T::CellLength(*editor, tableId, 1, 1), 1);
    EXPECT_EQ(T::CellLength(*editor, tableId, 2, 2), 2);
    EXPECT_EQ(T::CellLength(*editor, tableId, 3, 3), 0);
    // Each cell follows the previous one's text and one separating position.
    EXPECT_GT(T::CellStart(*editor, tableId, 1, 1), 3);
    // The first cell holds "A": 1 character and 1 separator put the next cell 2 further on. For
    // the cell with "BB" the step is 2 + 1 = 3.
    EXPECT_EQ(T::CellStart(*editor, tableId, 1, 2), T::CellStart(*editor, tableId, 1, 1) + 2);
    EXPECT_EQ(T::CellStart(*editor, tableId, 2, 3), T::CellStart(*editor, tableId, 2, 2) + 3);
    // A cell outside the table has position 0, which no real cell can have because positions start
    // at 1.
    EXPECT_EQ(T::CellStart(*editor, tableId, 4, 1), 0);

    caretIn(2, 2);
    EXPECT_EQ(T::CaretRow(*editor), 2);
    EXPECT_EQ(T::CaretColumn(*editor), 2);
    window->entryCommand("selCell");
    EXPECT_EQ(editor->SelectionStart(), T::CellStart(*editor, tableId, 2, 2) - 1);
    EXPECT_EQ(editor->SelectionText(), "BB");

    caretIn(2, 2);
    window->entryCommand("selRow");
    const qint64 rowStart = T::CellStart(*editor, tableId, 2, 1) - 1;
    EXPECT_EQ(editor->SelectionStart(), rowStart);
    // Measured from the start of the first cell to the end of the last. Row 2 holds 0, 2 and 0
    // characters with 2 separators between them, which makes 4.
    EXPECT_EQ(editor->SelectionLength(), T::CellStart(*editor, tableId, 2, 3) - 1 +
                                             T::CellLength(*editor, tableId, 2, 3) - rowStart);

    caretIn(3, 1);
    window->entryCommand("selTable");
    const qint64 tableStart = T::CellStart(*editor, tableId, 1, 1) - 1;
    EXPECT_EQ(editor->SelectionStart(), tableStart);
    // The last cell is empty, so its start is also its end. Three characters and the 8 separators
    // between 9 cells give a length of 11.
    EXPECT_EQ(editor->SelectionLength(), T::CellStart(*editor, tableId, 3, 3) - 1 - tableStart);
    // Qt treats this as a selection of whole cells and not as a run of text, which is what lets a
    // command act on the cells.
    EXPECT_TRUE(editor->textCursor().hasComplexSelection());

    // Outside the table the selections do nothing.
    editor->setSelectionStart(1);
    for (const char* key : {"selCell", "selRow", "selTable"}) {
        window->entryCommand(key);
        EXPECT_EQ(editor->SelectionLength(), 0) << key;
    }
}

TEST_F(HtmlInsertTest, RowsAndColumnsGoBesideTheCaretAndAreDeleted)
{
    threeByThree();
    caretIn(2, 2);
    window->entryCommand("colleft");
    // One column to the left and one row above push the caret's cell from row 2, column 2 to row
    // 3, column 3. "BB" moves along with it.
    window->entryCommand("rowabove");
    EXPECT_EQ(T::TableColumnCount(*editor, tableId), 4);
    EXPECT_EQ(T::TableRowCount(*editor, tableId), 4);
    EXPECT_EQ(T::CaretRow(*editor), 3); // the caret stays in its cell
    EXPECT_EQ(T::CaretColumn(*editor), 3);
    window->entryCommand("colright");
    window->entryCommand("rowbelow");
    EXPECT_EQ(T::TableColumnCount(*editor, tableId), 5);
    EXPECT_EQ(T::TableRowCount(*editor, tableId), 5);
    EXPECT_EQ(T::CellLength(*editor, tableId, 3, 3), 2);
    // The column to the right and the row below meet in this new cell, and new cells start out
    // empty.
    EXPECT_EQ(T::CellLength(*editor, tableId, 4, 4), 0);

    window->entryCommand("delCol");
    EXPECT_EQ(T::TableColumnCount(*editor, tableId), 4);
    caretIn(3, 3);
    window->entryCommand("delRow");
    EXPECT_EQ(T::TableRowCount(*editor, tableId), 4);
    EXPECT_FALSE(editor->Text().contains("BB"));
    // A selection over two rows deletes both.
    caretIn(1, 1);
    // The distance between two cell starts is used as the length, so the selection begins in row 1
    // and ends in row 2. Deleting takes the 4 rows down to 2.
    editor->setSelectionLength(T::CellStart(*editor, tableId, 2, 1) -
                               T::CellStart(*editor, tableId, 1, 1));
    window->entryCommand("delRow");
    EXPECT_EQ(T::TableRowCount(*editor, tableId), 2);

    // The drop-down entries get their enabled states only from a refresh, whereas the Property
    // button follows the caret by itself, as the checks after the deletion show.
    window->RefreshTableMenus();
    for (const char* key :
         {"colleft", "rowbelow", "delTable", "delRow", "delCol", "selTable", "selRow", "selCell"})
        EXPECT_TRUE(entry(key)->isEnabled()) << key;
    EXPECT_FALSE(entry("table")->isEnabled()); // no table inside a table
    EXPECT_TRUE(window->Toolbar1->button("property")->isEnabled());

    window->entryCommand("delTable");
    EXPECT_EQ(T::TableAtCaret(*editor), 0);
    EXPECT_EQ(editor->Text().trimmed(), "ab");
    EXPECT_FALSE(window->Toolbar1->button("property")->isEnabled());
    window->RefreshTableMenus();
    EXPECT_TRUE(entry("table")->isEnabled());
    for (const char* key : {"colleft", "colright", "rowabove", "rowbelow", "delTable", "delRow",
                            "delCol", "selTable", "selRow", "selCell"})
        EXPECT_FALSE(entry(key)->isEnabled()) << key;
    // Opening a drop-down refreshes it.
    emit window->Toolbar1->dropDownOpened("select");
}

TEST_F(HtmlInsertTest, TablePropertiesDialogSetsTheTableAttributes)
{
    threeByThree();
    window->Toolbar1->button("property")->trigger();
    frmTableProperties* dialog = openDialog<frmTableProperties>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtWidth->value(), 100);
    EXPECT_EQ(dialog->txtBorder->value(), 1);
    dialog->txtWidth->setValue(60);
    dialog->txtBorder->setValue(2);
    dialog->txtPadding->setValue(6);
    dialog->txtSpacing->setValue(3);
    dialog->itcAlign->setCurrentText("Center");
    // The colour is queued before the button is clicked, because the chooser is answered during
    // that click.
    dialogs().chooseColor("#ffeecc");
    dialog->cmdBackground->click();
    dialog->cmdOK->click();
    AppHarness::settle();
    const QTextTableFormat format = T::table(*editor, tableId)->format();
    EXPECT_EQ(format.width(), QTextLength(QTextLength::PercentageLength, 60));
    EXPECT_EQ(format.border(), 2);
    EXPECT_EQ(format.cellPadding(), 6);
    EXPECT_EQ(format.cellSpacing(), 3);
    // Tests the one flag, because an alignment may also carry a vertical part.
    EXPECT_TRUE(format.alignment() & Qt::AlignHCenter);
    EXPECT_EQ(format.background().color(), QColor("#ffeecc"));
    // The settings must also reach the HTML as attributes: the colour as bgcolor and the width of
    // 60 as a percentage, not as pixels.
    const QByteArray html = window->messageHtml();
    EXPECT_TRUE(html.contains("bgcolor=\"#ffeecc\"")) << html.constData();
    EXPECT_TRUE(html.contains("width=\"60%\"")) << html.constData();
}

TEST_F(HtmlInsertTest, HyperlinkDialogWarnsAboutEmptyFields)
{
    window->Toolbar1->button("link")->trigger();
    frmInsertHyper* dialog = openDialog<frmInsertHyper>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), " Insert Hyperlink");
    // Both fields are empty, but only the missing text is reported. The target is checked once the
    // text is there, so the user sees one warning at a time.
    dialog->cmdOK->click();
    EXPECT_EQ(dialogs().lastText(), "Hyperlink contains no text. Please enter the text to be "
                                    "shown as a\r\nhyperlink in the Linked Text field.");
    EXPECT_EQ(dialogs().lastTitle(), "Incomplete Fields");
    EXPECT_EQ(dialogs().shown().last().icon, Dialogs::Icon::Warning);
    // A refused OK leaves the dialog open with what was typed, so the user can complete it.
    EXPECT_TRUE(dialog->isVisible());
    dialog->txtlink->setText("our site");
    QTest::keyClick(dialog->txtlink, Qt::Key_Return); // Enter acts as OK
    EXPECT_EQ(dialogs().lastText(),
              "No target specified. Please enter a target URL in the URL field.");
    EXPECT_EQ(dialogs().lastTitle(), "Incomplete Fields");
    EXPECT_TRUE(dialog->isVisible());
    dialog->cmdCancel->click();
    AppHarness::settle();
    EXPECT_EQ(editor->Text(), "");
}

// The selected words are the link's text and the URL is asked for; a selected address is both.
TEST_F(HtmlInsertTest, TheSelectionIsTheLinkTextAndAnAddressItsTargetToo)
{
    const struct
    {
        const char* selected;
        const char* linkText;
        const char* url;
    } cases[] = {
        {"our shop", "our shop", ""},
        {"https://one.example", "https://one.example", "https://one.example"},
        {"www.club.example", "www.club.example", "www.club.example"},
        {"ann@club.example", "ann@club.example", "ann@club.example"},
    };
    for (const auto& c : cases) {
        editor->setText(QString("see %1 today").arg(c.selected));
        editor->setSelectionStart(4);
        editor->setSelectionLength(int(strlen(c.selected)));
        window->Toolbar1->button("link")->trigger();
        frmInsertHyper* dialog = openDialog<frmInsertHyper>();
        ASSERT_NE(dialog, nullptr) << c.selected;
        EXPECT_EQ(dialog->txtlink->text(), c.linkText);
        EXPECT_EQ(dialog->txtURL->text(), c.url);
        if (*c.url == '\0') {
            // The focus waits in the URL box: typing the address and Enter make the link.
            EXPECT_EQ(QApplication::focusWidget(), dialog->txtURL);
            QTest::keyClicks(QApplication::focusWidget(), "https://shop.example");
        }
        QTest::keyClick(dialog->txtURL, Qt::Key_Return);
        AppHarness::settle();
        const QList<LinkFields::Field> links = LinkFields::fields(*editor->document());
        ASSERT_EQ(links.size(), 1) << c.selected;
        EXPECT_EQ(links[0].text, c.selected);
        EXPECT_EQ(editor->Text(), QString("see %1 today").arg(c.selected));
    }
}

// However the caret comes to stand right after a link, what is typed there is plain text; typed
// inside the link, it is part of it.
TEST_F(HtmlInsertTest, TypingAfterALinkIsPlainText)
{
    QTest::keyClicks(editor, "Visit ");
    window->Toolbar1->button("link")->trigger();
    frmInsertHyper* dialog = openDialog<frmInsertHyper>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->txtlink, "our site");
    QTest::keyClicks(dialog->txtURL, "https://site.example");
    QTest::keyClick(dialog->txtURL, Qt::Key_Return);
    AppHarness::settle();
    QTest::keyClicks(editor, " now"); // right after the dialog
    QTest::keyClick(editor, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClicks(editor, "!"); // back at the link's end by the arrows
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClicks(editor, "e"); // inside it
    EXPECT_EQ(editor->Text(), "Visit our sitee! now");
    const QList<LinkFields::Field> links = LinkFields::fields(*editor->document());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].text, "our sitee");
    EXPECT_EQ(links[0].target, "https://site.example");

    // Typing at the end of the document after a link, reached with End.
    editor->setSelectionStart(0);
    editor->setText("Go ");
    editor->setSelectionStart(3);
    LinkFields::InsertField(*editor, "there", "https://there.example");
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, ".");
    ASSERT_EQ(LinkFields::fields(*editor->document()).size(), 1);
    EXPECT_EQ(LinkFields::fields(*editor->document())[0].text, "there");
}

// "Unlink" makes the link at the caret (or those in the selection) plain text again; it is
// offered only where there is a link.
TEST_F(HtmlInsertTest, UnlinkRemovesTheLinkAndKeepsItsText)
{
    editor->setText("A ");
    editor->setSelectionStart(2);
    LinkFields::InsertField(*editor, "one", "https://one.example");
    LinkFields::ColourLinkFields(*editor, true);
    QTest::keyClicks(editor, " and ");
    LinkFields::InsertField(*editor, "two", "https://two.example");
    QAction* unlink = window->Toolbar1->button("unlink");
    ASSERT_NE(unlink, nullptr);
    editor->setSelectionStart(0);
    EXPECT_FALSE(unlink->isEnabled());
    editor->setSelectionStart(3); // in "one"
    EXPECT_TRUE(unlink->isEnabled());
    unlink->trigger();
    QList<LinkFields::Field> links = LinkFields::fields(*editor->document());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].text, "two");
    EXPECT_EQ(editor->Text(), "A one and two");
    editor->setSelectionStart(2);
    editor->setSelectionLength(3);
    EXPECT_FALSE(editor->FontUnderline()); // no longer looks like a link
    EXPECT_FALSE(window->messageHtml().contains("one.example"));

    editor->setSelectionStart(0);
    editor->setSelectionLength(int(editor->Text().size()));
    unlink->trigger();
    EXPECT_TRUE(LinkFields::fields(*editor->document()).isEmpty());
    EXPECT_EQ(editor->Text(), "A one and two");
}

TEST_F(HtmlInsertTest, ASelectedUrlIsOfferedAndEveryLinkIsColouredAfterANewOne)
{
    editor->setText("see https://one.example today");
    editor->setSelectionStart(4);
    editor->setSelectionLength(19);
    window->Toolbar1->button("link")->trigger();
    frmInsertHyper* dialog = openDialog<frmInsertHyper>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtURL->text(), "https://one.example");
    dialog->txtlink->clear();
    dialog->cmdOK->click();
    EXPECT_EQ(dialogs().lastTitle(), "Incomplete Fields");
    dialog->txtlink->setText("One");
    QTest::keyClick(dialog->txtURL, Qt::Key_Return);
    AppHarness::settle();
    EXPECT_EQ(editor->Text(), "see One today");
    QList<LinkFields::Field> links = LinkFields::fields(*editor->document());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].target, "https://one.example");
    QTest::keyClicks(editor, "x"); // typing after a link is plain text
    EXPECT_EQ(LinkFields::fields(*editor->document())[0].text, "One");

    // The user recolours the first link; a second link makes every link blue again.
    editor->setSelectionStart(4);
    editor->setSelectionLength(3);
    editor->setForeColor(Qt::red);
    editor->setFontUnderline(false);
    editor->setSelectionStart(editor->Text().size());
    window->Toolbar1->button("link")->trigger();
    dialog = openDialog<frmInsertHyper>();
    ASSERT_NE(dialog, nullptr);
    dialog->txtlink->setText("Two");
    dialog->txtURL->setText("https://two.example/?a=1&b=<<EmailAdd>>");
    dialog->cmdOK->click();
    AppHarness::settle();
    links = LinkFields::fields(*editor->document());
    ASSERT_EQ(links.size(), 2);
    const int caret = int(editor->SelectionStart());
    for (const LinkFields::Field& link : links) {
        editor->setSelectionStart(link.start);
        editor->setSelectionLength(link.length);
        EXPECT_EQ(editor->ForeColor(), 0x0000FF) << link.text.toStdString();
        EXPECT_TRUE(editor->FontUnderline()) << link.text.toStdString();
    }
    EXPECT_EQ(caret, links[1].start + links[1].length);
    const QByteArray html = window->messageHtml();
    EXPECT_TRUE(html.contains("href=\"https://two.example/?a=1&amp;b=&lt;&lt;EmailAdd&gt;&gt;\""))
        << html.constData();
}

TEST_F(HtmlInsertTest, TheLinkAtTheCaretIsEdited)
{
    editor->setText("Visit ");
    editor->setSelectionStart(6);
    LinkFields::InsertField(*editor, "old text", "https://old.example");
    // The link covers positions 6 to 13, after the 6 characters of "Visit ". A caret at 8 is
    // inside it with nothing selected, and that is enough for the dialog to load it.
    editor->setSelectionStart(8); // inside the link
    window->Toolbar1->button("link")->trigger();
    frmInsertHyper* dialog = openDialog<frmInsertHyper>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtlink->text(), "old text");
    EXPECT_EQ(dialog->txtURL->text(), "https://old.example");
    dialog->txtlink->setText("new text");
    dialog->txtURL->setText("https://new.example");
    dialog->cmdOK->click();
    AppHarness::settle();
    // The edited link takes the place of the old one. A second link beside it would show up here
    // as extra text.
    EXPECT_EQ(editor->Text(), "Visit new text");
    const QList<LinkFields::Field> links = LinkFields::fields(*editor->document());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].text, "new text");
    EXPECT_EQ(links[0].target, "https://new.example");
}

TEST_F(HtmlInsertTest, PicturesGoAtTheCaretOrAtTheParagraphsLeftEdge)
{
    editor->setText("first line\nsecond");
    editor->setSelectionStart(5);
    const QString red = picture("red.png", Qt::red);
    dialogs().choosePath(red);
    window->entryCommand("atCurPos");
    // A picture counts as one character of the text, the object replacement character, so
    // everything behind it moves by 1.
    EXPECT_EQ(editor->Text().at(5), QChar::ObjectReplacementCharacter);
    QByteArray html = window->messageHtml();
    EXPECT_TRUE(html.contains("<img src=\"" + red.toUtf8() + "\" width=\"24\" height=\"12\" />"))
        << html.constData();

    // With the first picture in place, line one is 11 characters and "second" starts at 12, so 15
    // lies inside the word. The fixed picture still goes to the start of the paragraph, at 12, and
    // pushes the word to 13.
    editor->setSelectionStart(15); // in "second"
    const QString blue = picture("blue.png", Qt::blue);
    dialogs().choosePath(blue);
    window->entryCommand("atfixedObj");
    EXPECT_EQ(editor->Text().indexOf("second"), 13);
    EXPECT_EQ(editor->Text().at(12), QChar::ObjectReplacementCharacter);
    html = window->messageHtml();
    EXPECT_TRUE(html.contains("<img src=\"" + blue.toUtf8() +
                              "\" width=\"24\" height=\"12\" "
                              "style=\"float: left;\" />second"))
        << html.constData();

    window->entryCommand("atCurPos"); // cancelled: silent
    EXPECT_TRUE(dialogs().shown().isEmpty());
    const QString notAPicture = scratchPath("notes.png");
    // The name ends in .png but the content is text, so the failure comes from reading the file
    // and not from its extension.
    writeBytes(notAPicture, "just text");
    dialogs().choosePath(notAPicture);
    window->entryCommand("atCurPos");
    ASSERT_EQ(dialogs().shown().size(), 1);
    EXPECT_TRUE(dialogs().lastText().startsWith("Cannot Insert image: " + notAPicture + ". Error "))
        << dialogs().lastText().toStdString();
    EXPECT_TRUE(dialogs().lastText().endsWith("."));
    EXPECT_EQ(dialogs().shown().last().buttons, Dialogs::Buttons::Ok);
}

TEST_F(HtmlInsertTest, ColoursFollowTheRulesForMixedAndUnchangedColours)
{
    editor->setText("red green");
    editor->setSelectionStart(0);
    editor->setSelectionLength(3);
    editor->setForeColor(Qt::red);
    editor->setSelectionStart(4);
    editor->setSelectionLength(5);
    editor->setForeColor(Qt::green);

    // The present colour chosen again changes nothing (no undo step).
    editor->setSelectionStart(0);
    editor->setSelectionLength(3);
    // The text is unchanged whether or not the colour is applied again, so the number of undo
    // steps is what shows that nothing was done.
    const int steps = editor->document()->availableUndoSteps();
    dialogs().chooseColor("#ff0000");
    window->entryCommand("txtcolour");
    EXPECT_EQ(editor->document()->availableUndoSteps(), steps);

    // A mixed selection closed without a choice becomes black.
    editor->SelectAllText();
    // The selection holds red, green and the space between them in the default colour, so there is
    // no single value to report.
    EXPECT_EQ(editor->ForeColor(), RichTextControl::MixedColor);
    window->entryCommand("txtcolour");
    EXPECT_EQ(editor->ForeColor(), 0x000000);

    dialogs().chooseColor("#ffff00");
    window->entryCommand("bgcolour");
    EXPECT_EQ(editor->TextBackColor(), 0xFFFF00);
    EXPECT_TRUE(window->messageHtml().contains("background-color:#ffff00"));
}

TEST_F(HtmlInsertTest, AMessageWithEverythingIsSavedCleanAndReadBackUnchanged)
{
    QTest::keyClicks(editor, "Dear ");
    window->itcField->setCurrentText("FirstName");
    window->cmdInsert->click();
    QTest::keyClick(editor, Qt::Key_Return);
    editor->setFontBold(true);
    editor->insertPlainText(QString::fromUtf8("Gr\u00FC\u00DFe"));
    editor->setFontBold(false);
    editor->setForeColor(QColor(0x80, 0x20, 0x10));
    QTest::keyClicks(editor, " coloured");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Return);
    LinkFields::InsertField(*editor, "site", "https://club.example/?a=1&b=2");
    LinkFields::ColourLinkFields(*editor, true);
    QTest::keyClick(editor, Qt::Key_Return);
    dialogs().choosePath(picture("logo.png", Qt::darkGreen));
    window->entryCommand("atCurPos");
    ASSERT_TRUE(T::InsertTable(*editor, 2, 3));
    QTest::keyClicks(editor, "cell");

    const QString first = scratchPath("everything.html");
    dialogs().choosePath(first);
    window->Toolbar1->button("save")->trigger();
    const QByteArray saved = readBytes(first);
    EXPECT_TRUE(saved.startsWith("<!DOCTYPE html>")) << saved.left(200).constData();
    EXPECT_TRUE(saved.contains("<meta charset=\"utf-8\" />"));
    EXPECT_TRUE(saved.contains("Gr\xC3\xBC\xC3\x9F"
                               "e")); // UTF-8, not character references
    EXPECT_TRUE(saved.contains("Dear &lt;&lt;FirstName&gt;&gt;"));
    EXPECT_FALSE(saved.contains("-qt-")) << saved.constData();
    EXPECT_FALSE(saved.contains("qrichtext"));
    for (const char* part : {"<table", "<a href=\"https://club.example/?a=1&amp;b=2\"",
                             "color:#802010", "<img src=", "font-weight:700"})
        EXPECT_TRUE(saved.contains(part)) << part << "\n" << saved.constData();
    const QString text = editor->Text();

    editor->Clear();
    dialogs().choosePath(first);
    window->cmdLoad->click();
    EXPECT_EQ(editor->Text(), text);
    const QString second = scratchPath("again.html");
    dialogs().choosePath(second);
    window->cmdSave->click();
    EXPECT_EQ(readBytes(second), saved);
}
