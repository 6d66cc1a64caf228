// The HTML message editor driven through its controls, offscreen: controls and toolbar, the
// view of the HTML source, files, the Edit commands and the main window's Edit menu.
#include "broadcast/ui/frmBroadMgr.h"
#include "compose/EmailHtmlWriter.h"
#include "datastore/Connections_DB.h"
#include "lists/ColumnLabels.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"
#include "messages/StarterTemplates.h"
#include "messages/modTextFormats.h"
#include "messages/ui/FindReplaceDialog.h"
#include "messages/ui/FormatBar.h"
#include "messages/ui/HtmlToolbar.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/SpellHighlighter.h"
#include "messages/ui/TextStatusBar.h"
#include "messages/ui/frmHtmlMsg.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"
#include "support/HeadlessBrowser.h"
#include "support/ScratchFiles.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::readBytes;
using corvane::test::scratchPath;
using corvane::test::ScriptedDialogs;
using corvane::test::writeBytes;

namespace {

// Drives the HTML message window through clicks, keystrokes and menu entries, and checks the text,
// captions, saved files and dialogs that result. Most tests use the fixture below, which opens the
// database, adds a list called Friends and shows a new window whose text control is kept as
// editor. Tests that need the main window build an AppHarness and open the editor from its menus
// instead. Dialogs are scripted through dialogs(): an answer or a path is set before the click
// that will ask for it, and the text shown is read afterwards.
ScriptedDialogs& dialogs()
{
    return ScriptedDialogs::get();
}

class HtmlEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The database comes first because the list is stored in it. The list is made before the
        // window, whose preview combo is expected to hold exactly this one entry.
        Connections_DB::OpenDatabase();
        ListCatalog::create(QStringLiteral("Friends"), QString());
        window = new frmHtmlMsg;
        WindowToolbox::showWindow(window);
        editor = window->txMSG;
        editor->setFocus();
        // The clipboard is shared by the whole process. Text left by an earlier test would enable
        // Paste where a test expects it to be disabled.
        QApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // Null when the test has already closed the window, as the closing test does.
        if (window) {
            window->txMSG->Clear(); // nothing left to ask about
            window->close();
        }
        // Closing takes full effect only once pending events have run, so this keeps the old
        // window from reaching into the next test.
        AppHarness::settle();
    }

    // Finds an entry inside a drop-down, while Toolbar1->button() finds an item of the bar itself.
    // The keys "table", "delete" and "select" exist at both levels: entry("delete") is Delete in
    // the Edit menu, not the table button.
    QAction* entry(const char* key) { return window->Toolbar1->entry(QString::fromLatin1(key)); }
    // Takes the text as shown, label included, such as "Data3 (Zip)". A name that is not in the
    // list gives index -1, which clears the choice, so the mistake shows up later as the "No field
    // selected!" warning.
    void chooseField(const QString& name)
    {
        window->itcField->setCurrentIndex(window->itcField->findText(name));
    }
    // Refreshes first, as happens when the menu opens, so that the caption names the latest edit
    // and not the one before it.
    QString undoCaption()
    {
        window->RefreshEditMenu();
        return entry("undo")->text();
    }
    QString redoCaption()
    {
        window->RefreshEditMenu();
        return entry("redo")->text();
    }

    // A QPointer turns null when the window is deleted, which is how TearDown and the closing test
    // can tell that it is gone.
    QPointer<frmHtmlMsg> window;
    // A plain pointer to a child of the window: it does not turn null, so it must not be used
    // after the window is deleted.
    RichTextControl* editor = nullptr;
};

} // namespace

TEST_F(HtmlEditorTest, NewTextIsWrittenInTheFaceAndSizeTheCopiesAreSentIn)
{
    // The second round begins after Clear, so it shows that Clear brings back the face and size as
    // well as an empty text.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(editor->document()->defaultFont().family(), "Arial") << round;
        EXPECT_EQ(editor->document()->defaultFont().pointSizeF(), 12.0) << round;
        QTest::keyClicks(editor, "Hello");
        const QString saved = QString::fromUtf8(editor->SaveToData(RichTextControl::Html));
        EXPECT_TRUE(saved.contains("font-family:'Arial'; font-size:12pt;")) << round;
        // What the copy says: the same face and size, for mail programs.
        const QString sent = EmailHtmlWriter::write(saved);
        // At 96 pixels and 72 points to the inch, 12pt is 12 * 96 / 72 = 16px.
        EXPECT_TRUE(sent.contains("font-family:Arial, Helvetica, sans-serif;font-size:16px;"))
            << round;
        // A new message starts the same way.
        editor->Clear();
    }
}

// A starter template opened in the editor and saved is still a mail that fits a phone.
TEST_F(HtmlEditorTest, NewFromTemplateOpensEachStarterAndItsCopyFitsAPhone)
{
    QMenu* menu = window->cmdTemplates->menu();
    ASSERT_TRUE(menu);
    // The loop below runs over the menu, so a starter missing from it would go unnoticed without
    // this count.
    ASSERT_EQ(menu->actions().size(), StarterTemplates::all().size());
    for (QAction* choice : menu->actions()) {
        const QString key = choice->property("key").toString();
        choice->trigger();
        EXPECT_FALSE(editor->isModified()) << key.toStdString();
        const QString text = editor->document()->toPlainText();
        EXPECT_TRUE(text.contains("Dear <<FirstName>>,")) << key.toStdString();
        EXPECT_TRUE(text.contains("<<PostalAddress>>")) << key.toStdString();
        const QString saved = QString::fromUtf8(editor->SaveToData(RichTextControl::Html));
        // The unsubscribe token serves as the address of a link, and its angle brackets must be
        // escaped inside the attribute just as they are in the text.
        EXPECT_TRUE(saved.contains("href=\"&lt;&lt;Unsubscribe&gt;&gt;\"")) << key.toStdString();
        if (key == "template-newsletter") {
            EXPECT_TRUE(
                saved.contains(StarterTemplates::pictureFolder() + "/newsletter-header.png"));
        }
        // Lays out the copy that is sent, not the saved source, in a page 375 pixels wide. A
        // scroll width above 375 would mean that the reader has to scroll sideways.
        const test::HeadlessBrowser::Layout phone =
            test::HeadlessBrowser::layOut(EmailHtmlWriter::write(saved), 375);
        // Stops here if the browser failed, since the width of a page that was not laid out proves
        // nothing.
        ASSERT_TRUE(phone.error.isEmpty()) << phone.error.toStdString();
        EXPECT_LE(phone.scrollWidth, 375) << key.toStdString();
    }
}

TEST_F(HtmlEditorTest, FieldListShowsTheColumnNamesOfThePreviewList)
{
    // Labels go by position: "Town" belongs to Data1 and "Zip" to Data3, and the empty one leaves
    // Data2 without a label.
    ColumnLabels::set("Friends", {"Town", "", "Zip"});
    // Labels belong to a list, so the plain column name shows until a preview list is chosen.
    // findData looks up the column name kept with the item, which stays the same when the caption
    // changes.
    EXPECT_EQ(window->itcField->itemText(window->itcField->findData("Data1")), "Data1");
    window->itcPreview->setCurrentIndex(0);
    EXPECT_EQ(window->itcField->itemText(window->itcField->findData("Data1")), "Data1 (Town)");
    EXPECT_EQ(window->itcField->itemText(window->itcField->findData("Data2")), "Data2");
    EXPECT_EQ(window->itcField->itemText(window->itcField->findData("Data3")), "Data3 (Zip)");

    // A named column goes by its name (the merge reads <<Zip>> as <<Data3>>); an unnamed one
    // by its own, and so does one whose name is another field's.
    chooseField("Data3 (Zip)");
    window->cmdInsert->click();
    EXPECT_EQ(editor->Text(), "<<Zip>>");
    chooseField("Data2");
    window->cmdInsert->click();
    EXPECT_EQ(editor->Text(), "<<Zip>><<Data2>>");
    // FirstName is a column of its own, so <<FirstName>> would fetch the wrong value. The label is
    // shown in the combo, but the token inserted is <<Data1>>.
    ColumnLabels::set("Friends", {"FirstName"});
    chooseField("Data1 (FirstName)");
    window->cmdInsert->click();
    EXPECT_EQ(editor->Text(), "<<Zip>><<Data2>><<Data1>>");

    // A name changed meanwhile shows at once.
    ColumnLabels::set("Friends", {"City"});
    EXPECT_EQ(window->itcField->itemText(window->itcField->findData("Data1")), "Data1 (City)");
    // Setting labels replaces the whole row of them: only one was given this time, so Data3 has
    // lost "Zip".
    EXPECT_EQ(window->itcField->itemText(window->itcField->findData("Data3")), "Data3");
}

TEST_F(HtmlEditorTest, ShowsItsControlsAndTheCombos)
{
    EXPECT_EQ(window->windowTitle(), "HTML");
    EXPECT_EQ(window->lblField->text(), "Select a field to insert into this message");
    EXPECT_EQ(window->lblPreview->text(), "Select a list to preview this message");
    const struct
    {
        const char* name;
        const char* caption;
    } buttons[] = {{"cmdNew", "New"},
                   {"cmdInsert", "Insert Field"},
                   {"cmdPreview", "View HTML Source"},
                   {"cmdLoad", "Load HTML"},
                   {"cmdSave", "Save Message"},
                   {"cmdPreviewList", "Preview"},
                   {"cmdSpell", "Spell Check"},
                   {"cmdSaveTemp", "Save Template"}};
    for (const auto& b : buttons) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        // The & in a button's text marks its shortcut letter and is not part of the caption.
        EXPECT_EQ(QString(button->text()).remove('&'), QString::fromLatin1(b.caption));
        // cmdSaveTemp exists but is hidden in this window. Its command can still be run from code,
        // as the Save Template test does.
        EXPECT_EQ(button->isVisible(), QLatin1String(b.name) != QLatin1String("cmdSaveTemp"));
    }
    for (const char* name : {"Toolbar1", "butbar", "picMenu", "TXRuler1", "txMSG", "statbar",
                             "itcField", "itcPreview", "cboFont", "cboSize"})
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    QStringList fields;
    for (int i = 0; i < window->itcField->count(); ++i)
        fields << window->itcField->itemText(i);
    // With no preview list chosen the combo holds the bare column names, in column order.
    EXPECT_EQ(fields, MemberColumns::names());
    ASSERT_EQ(window->itcPreview->count(), 1);
    window->itcPreview->setCurrentIndex(0);
    EXPECT_EQ(window->itcPreview->currentText(), "Friends");
    EXPECT_TRUE(editor->optionFlag(52) && editor->optionFlag(38) && editor->optionFlag(37));
    EXPECT_EQ(window->statbar->text(), "Line 1   Column 1   100%");
}

TEST_F(HtmlEditorTest, ToolbarHoldsTheSeventeenItemsWithPictures)
{
    struct Expected
    {
        const char* caption;
        const char* key;
        const char* tooltip;
        QStringList entries; // "caption=key"
    };
    const QList<Expected> expected{
        {"New", "new", "Create new HTML template", {}},
        {"Open", "open", "Open HTML template", {}},
        {"Save", "save", "Save document", {}},
        {"Edit",
         "edit",
         "",
         {"Undo=undo", "Redo=redo", "Cut=cut", "Copy=copy", "Paste=paste", "Delete=delete",
          "Find=find", "Replace=replace", "Select All=select"}},
        {"Insert",
         "table",
         "Insert Table",
         {"Table=table", "Column to the Left=colleft", "Column to the Right=colright",
          "Row Above=rowabove", "Row Below=rowbelow"}},
        {"Delete",
         "delete",
         "Delete Table",
         {"Delete Table=delTable", "Delete Column=delCol", "Delete Row=delRow"}},
        {"Select",
         "select",
         "Select Table",
         {"Select Table=selTable", "Select Row=selRow", "Select Cell=selCell"}},
        {"Grid Lines", "grid", "Turn grid on or off.", {}},
        {"Property", "property", "Table Property", {}},
        {"Image",
         "picture",
         "Insert Picture",
         {"At current position=atCurPos", "At fixed object=atfixedObj"}},
        {"Link", "link", "Insert Hyperlink", {}},
        {"Unlink", "unlink", "Remove Hyperlink", {}},
        {"Format",
         "format",
         "Text Formats",
         {"Text Colour=txtcolour", "Background Colour=bgcolour"}},
    };
    const QList<QAction*> actions = window->Toolbar1->actions();
    ASSERT_EQ(actions.size(), 17);
    // Positions of the separators among the 17 actions, which leaves 13 items, one for each row of
    // the table above.
    const QList<int> separators{3, 5, 11, 15};
    int next = 0;
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), separators.contains(i)) << i;
        if (actions[i]->isSeparator())
            continue;
        // next moves on only for real items, so that separators use up no row: the action at 4 is
        // compared with row 3, "Edit".
        const Expected& e = expected[next++];
        QAction* action = actions[i];
        EXPECT_EQ(action->text(), e.caption);
        EXPECT_EQ(action->property("key").toString(), e.key);
        // An empty tooltip in the table means that none is compared. A QAction without a tooltip
        // of its own answers with its text, not with an empty string.
        if (*e.tooltip != '\0') {
            EXPECT_EQ(action->toolTip(), e.tooltip);
        }
        EXPECT_FALSE(action->icon().isNull()) << e.key;
        EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << e.key;
        QStringList entries;
        // Plain buttons have no drop-down, so their entries stay empty and must match the empty
        // list in their row.
        if (QMenu* menu = window->Toolbar1->dropDown(e.key)) {
            for (QAction* choice : menu->actions()) {
                entries << choice->text() + "=" + choice->property("key").toString();
                EXPECT_FALSE(choice->icon().pixmap(QSize(16, 16), 2.0).isNull())
                    << choice->property("key").toString().toStdString();
            }
            // The whole button opens the menu: the face has no command of its own.
            EXPECT_EQ(window->Toolbar1->toolButton(e.key)->popupMode(), QToolButton::InstantPopup);
        }
        EXPECT_EQ(entries, e.entries) << e.key;
    }
    QAction* grid = window->Toolbar1->button("grid");
    EXPECT_TRUE(grid->isCheckable());
    EXPECT_EQ(grid->isChecked(), editor->ShowGridLines());
    // The table commands follow the caret, and a new message has no table for it to stand in.
    EXPECT_FALSE(window->Toolbar1->button("property")->isEnabled()); // no table at the caret
}

TEST_F(HtmlEditorTest, FacesOfDropDownButtonsOpenTheirMenusButtonsRunTheirCommands)
{
    // The text is selected so that a face which wrongly ran a command such as Delete or Cut would
    // change "keep" and be noticed.
    editor->setText("keep");
    editor->SelectAllText();
    for (const char* key : {"edit", "table", "delete", "select", "picture", "format"}) {
        // A click on the big face ("Insert", "Edit"...) opens the button's menu.
        QMenu* opened = nullptr;
        // An open menu runs its own event loop and holds up the click until it closes. The timer
        // must therefore be set before the click: it fires inside that loop, notes which menu is
        // open and closes it.
        QTimer::singleShot(0, window, [&opened] {
            opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (opened)
                opened->close();
        });
        QToolButton* face = window->Toolbar1->toolButton(key);
        // A point a third of the way in lies on the face of the button, away from an arrow at its
        // edge.
        QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(face->width() / 3, face->height() / 3));
        AppHarness::settle();
        // If no menu opened, opened is still null and the comparison fails.
        EXPECT_EQ(opened, window->Toolbar1->dropDown(key)) << key;
        EXPECT_EQ(editor->Text(), "keep") << key;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << key;
        EXPECT_TRUE(dialogs().shown().isEmpty()) << key;
    }
    const bool grid = editor->ShowGridLines();
    window->Toolbar1->button("grid")->trigger();
    EXPECT_EQ(editor->ShowGridLines(), !grid);
    EXPECT_EQ(window->Toolbar1->button("grid")->isChecked(), !grid);
    // The answer must be ready before "new" is triggered, because the question about saving comes
    // up during that call.
    dialogs().answer(Dialogs::Answer::No); // drop the typed text
    window->Toolbar1->button("new")->trigger();
    EXPECT_EQ(editor->Text(), "");
}

TEST_F(HtmlEditorTest, UndoAndRedoCaptionsFollowTypingDeletingAndFormatting)
{
    EXPECT_EQ(undoCaption(), "Undo");
    EXPECT_FALSE(entry("undo")->isEnabled());
    EXPECT_FALSE(entry("redo")->isEnabled());
    QTest::keyClicks(editor, "hello world");
    EXPECT_EQ(undoCaption(), "Undo Input");
    EXPECT_TRUE(entry("undo")->isEnabled());
    // The typed characters form one undo step: a single undo takes away all of "hello world", not
    // just the last letter.
    window->entryCommand("undo");
    EXPECT_EQ(editor->Text(), "");
    EXPECT_EQ(redoCaption(), "Redo Input");
    EXPECT_TRUE(entry("redo")->isEnabled());
    window->entryCommand("redo");
    EXPECT_EQ(editor->Text(), "hello world");

    // Start 5 and length 6 cover " world", with the space before it, so "hello" is left.
    editor->setSelectionStart(5);
    editor->setSelectionLength(6);
    window->entryCommand("delete");
    EXPECT_EQ(editor->Text(), "hello");
    EXPECT_EQ(undoCaption(), "Undo Deletion");
    window->entryCommand("undo");
    EXPECT_EQ(redoCaption(), "Redo Deletion");

    window->entryCommand("select");
    // The undo before this brought the deleted part back, so the whole text has 11 characters
    // again.
    EXPECT_EQ(editor->SelectionLength(), 11);
    editor->setFontBold(true);
    EXPECT_EQ(undoCaption(), "Undo Formatting");
    window->entryCommand("undo");
    EXPECT_EQ(redoCaption(), "Redo Formatting");
}

TEST_F(HtmlEditorTest, CutCopyAndPasteAreEnabledAsTheSelectionAndClipboardAllow)
{
    editor->setText("one two");
    // Puts the caret at the end of "one two" with nothing selected, so Cut and Copy have nothing
    // to act on. Paste is off because SetUp emptied the clipboard.
    editor->setSelectionStart(7);
    window->RefreshEditMenu();
    EXPECT_FALSE(entry("cut")->isEnabled());
    EXPECT_FALSE(entry("copy")->isEnabled());
    EXPECT_FALSE(entry("paste")->isEnabled());
    EXPECT_TRUE(entry("delete")->isEnabled()); // the others stay enabled
    EXPECT_TRUE(entry("find")->isEnabled());

    editor->setSelectionStart(0);
    editor->setSelectionLength(3);
    window->RefreshEditMenu();
    EXPECT_TRUE(entry("cut")->isEnabled());
    EXPECT_TRUE(entry("copy")->isEnabled());
    window->entryCommand("cut");
    EXPECT_EQ(editor->Text(), " two");
    EXPECT_EQ(QApplication::clipboard()->text(), "one");
    // The cut has just filled the clipboard, but the Paste entry learns of it through a refresh.
    window->RefreshEditMenu();
    EXPECT_TRUE(entry("paste")->isEnabled());
    // " two" is 4 characters long, so the paste lands at its end.
    editor->setSelectionStart(4);
    window->entryCommand("paste");
    EXPECT_EQ(editor->Text(), " twoone");
}

TEST_F(HtmlEditorTest, FindAndReplaceHonourCaseAndWholeWords)
{
    // The matches start at 0 "Cat", 4 "cat", 11 inside "concat" and 15 "CAT". The positions
    // expected below follow from these.
    editor->setText("Cat cat concat CAT");
    editor->setSelectionStart(0);
    window->entryCommand("find");
    auto* find = editor->findChild<FindReplaceDialog*>();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), "Find");
    EXPECT_FALSE(find->txtReplace->isVisible());
    find->txtFind->setText("cat");
    find->chkMatchCase->setChecked(true);
    find->chkWholeWord->setChecked(true);
    // With case and whole words both on, only the match at 4 is left, so the next search wraps
    // round and finds it again.
    ASSERT_TRUE(find->findNext());
    EXPECT_EQ(editor->SelectionStart(), 4);
    ASSERT_TRUE(find->findNext()); // once round: the same one again
    EXPECT_EQ(editor->SelectionStart(), 4);
    find->chkWholeWord->setChecked(false);
    ASSERT_TRUE(find->findNext());
    // Without whole words the search goes on from 4 to the "cat" inside "concat".
    EXPECT_EQ(editor->SelectionStart(), 11);
    find->txtFind->setText("dog");
    EXPECT_FALSE(find->findNext());
    EXPECT_EQ(dialogs().lastText(), "Cannot find \"dog\".");

    // Replace uses the dialog that Find opened and only changes its kind, so the pointer find is
    // still good.
    window->entryCommand("replace");
    EXPECT_EQ(find->windowTitle(), "Replace");
    EXPECT_TRUE(find->txtReplace->isVisible());
    find->txtFind->setText("cat");
    find->txtReplace->setText("dog");
    find->chkMatchCase->setChecked(false);
    find->chkWholeWord->setChecked(true);
    // Ignoring case but keeping to whole words gives the matches at 0, 4 and 15; "concat" is left
    // alone.
    EXPECT_EQ(find->replaceAll(), 3);
    EXPECT_EQ(editor->Text(), "dog dog concat dog");
    EXPECT_EQ(undoCaption(), "Undo Input");
    // All three replacements are one undo step, so a single undo restores the whole text.
    window->entryCommand("undo");
    EXPECT_EQ(editor->Text(), "Cat cat concat CAT");

    editor->setSelectionStart(0);
    find->replace(); // nothing selected: finds the first
    EXPECT_EQ(editor->SelectionText(), "Cat");
    // Now the selection is a match: it is replaced, and the next match is selected, ready for
    // another call.
    find->replace();
    EXPECT_EQ(editor->Text(), "dog cat concat CAT");
    EXPECT_EQ(editor->SelectionText(), "cat");
}

TEST_F(HtmlEditorTest, ViewHtmlSourceTwiceBringsBackWhatWasEditedInTheSource)
{
    editor->setHtml("<p>Hello <b>bold</b> world</p>");
    // Switches to the source view: the same control now holds the HTML as plain text, and the
    // button's caption names the way back.
    window->cmdPreview->click();
    EXPECT_EQ(window->cmdPreview->text(), "View HTML");
    EXPECT_TRUE(window->showsSource());
    QString source = editor->Text();
    EXPECT_TRUE(source.startsWith("<!DOCTYPE html>")) << source.toStdString();
    EXPECT_TRUE(source.contains("Hello ")) << source.toStdString();
    editor->setSelectionStart(0);
    editor->setSelectionLength(-1);
    // The source is shown in one plain format, although the message itself has a bold word.
    EXPECT_FALSE(editor->FontBold());
    EXPECT_EQ(editor->FontSize(), 10);
    EXPECT_EQ(editor->ForeColor(), 0);

    source.replace("Hello", "Goodbye");
    // Stands for the user's edit of the source. The next click reads the control's text as HTML
    // and shows the page again.
    editor->setText(source);
    window->cmdPreview->click();
    EXPECT_EQ(window->cmdPreview->text(), "View HTML Source");
    EXPECT_EQ(editor->Text(), "Goodbye bold world");
    // In "Goodbye bold world" the word "bold" starts at 8 and has 4 letters. That it is still bold
    // shows that formatting survives the trip through the source.
    editor->setSelectionStart(8);
    editor->setSelectionLength(4);
    EXPECT_TRUE(editor->FontBold());
}

TEST_F(HtmlEditorTest, InsertFieldWithNothingChosenWarnsAndATokenIsSavedEscaped)
{
    window->cmdInsert->click();
    EXPECT_EQ(dialogs().lastText(), "No field selected!");
    EXPECT_EQ(dialogs().lastTitle(), "Message Manager");
    EXPECT_EQ(dialogs().shown().last().icon, Dialogs::Icon::Warning);

    QTest::keyClicks(editor, "Dear ");
    chooseField("FirstName");
    window->cmdInsert->click();
    // The token alone: the text after it is the sender's.
    QTest::keyClicks(editor, ",");
    EXPECT_EQ(editor->Text(), "Dear <<FirstName>>,");
    // "Dear " takes 5 characters and the token 9 + 4 = 13, so exactly <<FirstName>> is selected.
    editor->setSelectionStart(5);
    editor->setSelectionLength(13);
    EXPECT_EQ(editor->ForeColor(), 0x000000); // no colouring in the HTML editor

    const QString path = scratchPath("m.html");
    dialogs().choosePath(path);
    window->cmdSave->click();
    const QByteArray saved = readBytes(path);
    // Unescaped, the angle brackets would be read as markup when the file is opened again.
    EXPECT_TRUE(saved.contains("Dear &lt;&lt;FirstName&gt;&gt;,")) << saved.constData();
    EXPECT_FALSE(editor->isModified());
}

TEST_F(HtmlEditorTest, PreviewWithoutAListSaysSo)
{
    window->cmdPreviewList->click();
    EXPECT_EQ(dialogs().lastText(), "Please select a list before previewing.");
    EXPECT_EQ(dialogs().lastTitle(), "Corvane");
    EXPECT_EQ(dialogs().shown().last().icon, Dialogs::Icon::Information);
}

TEST_F(HtmlEditorTest, LoadHtmlNamesTheFileAndACancelChangesNothing)
{
    // No path has been set for the file dialog, which counts as a cancel.
    window->cmdLoad->click(); // cancelled
    EXPECT_EQ(window->windowTitle(), "HTML");
    const QString path = scratchPath("in.html");
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" of the word would be read as one.
    writeBytes(path, "<html><body><p>Gr\xC3\xBC\xC3\x9F"
                     "e &lt;&lt;FirstName&gt;&gt;</p>"
                     "<p><br /></p><p>end</p></body></html>");
    dialogs().choosePath(path);
    window->Toolbar1->button("open")->trigger();
    EXPECT_EQ(window->windowTitle(), "TEXT - " + path);
    // The paragraph that holds only a line break becomes an empty line, hence the two line ends in
    // a row.
    EXPECT_EQ(editor->Text(), QString::fromUtf8("Grüße <<FirstName>>\n\nend"));
    EXPECT_FALSE(editor->isModified());
}

TEST(HtmlEditorMenus, MainWindowEditMenuActsOnTheHtmlEditorAndIsItsPopUp)
{
    AppHarness app;
    // An item runs as a click on the menu does: the menu refreshes when it opens.
    const auto choose = [&app](const char* item) {
        app.main().prepareEditMenu();
        return app.trigger(item);
    };
    // No HTML editor: the menu has no target.
    app.main().prepareEditMenu();
    EXPECT_FALSE(app.main().action("mnuUndo")->isEnabled());
    // Select All can still be run when there is no editor for it to act on.
    EXPECT_TRUE(app.trigger("mnuSelect"));

    ASSERT_TRUE(app.trigger("mnuHTML"));
    frmHtmlMsg* window = app.main().owned<frmHtmlMsg>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app.main().childWindow("frmHtmlMsg"), window);
    RichTextControl* editor = window->txMSG;
    editor->setFocus();
    QTest::keyClicks(editor, "typed text");
    app.main().prepareEditMenu();
    EXPECT_EQ(app.main().action("mnuUndo")->text(), "Undo Input");
    EXPECT_TRUE(app.main().action("mnuUndo")->isEnabled());
    EXPECT_EQ(app.main().action("mnuRedo")->text(), "Redo");
    EXPECT_FALSE(app.main().action("mnuRedo")->isEnabled());
    EXPECT_FALSE(app.main().action("mnuCut")->isEnabled());

    ASSERT_TRUE(app.trigger("mnuSelect"));
    EXPECT_EQ(editor->SelectionLength(), 10);
    ASSERT_TRUE(choose("mnuCopy"));
    EXPECT_EQ(QApplication::clipboard()->text(), "typed text");
    ASSERT_TRUE(choose("mnuDel"));
    EXPECT_EQ(editor->Text(), "");

    // The right-click pop-up is that menu, refreshed first.
    std::unique_ptr<QMenu> popup(window->editPopup());
    EXPECT_EQ(popup->actions(), app.main().menu("mnuEdit")->actions());
    EXPECT_EQ(app.main().action("mnuUndo")->text(), "Undo Deletion");
    EXPECT_TRUE(app.main().action("mnuPaste")->isEnabled());
    ASSERT_TRUE(choose("mnuUndo"));
    EXPECT_EQ(editor->Text(), "typed text");
    ASSERT_TRUE(choose("mnuRedo"));
    EXPECT_EQ(editor->Text(), "");
    // The clipboard still holds "typed text" from the Copy above, as the Delete and the undo and
    // redo since then did not touch it.
    ASSERT_TRUE(choose("mnuPaste"));
    EXPECT_EQ(editor->Text(), "typed text");
    editor->setSelectionStart(0);
    editor->setSelectionLength(5);
    ASSERT_TRUE(choose("mnuCut"));
    EXPECT_EQ(editor->Text(), " text");
    ASSERT_TRUE(choose("mnuFind"));
    auto* find = editor->findChild<FindReplaceDialog*>();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->kind(), FindReplaceDialog::Find);
    ASSERT_TRUE(choose("mnuReplace"));
    EXPECT_EQ(find->kind(), FindReplaceDialog::Replace);
    find->close();

    // Emptied so that closing the window does not ask about saving.
    editor->Clear();
    window->close();
    AppHarness::settle();
    EXPECT_EQ(app.main().owned<frmHtmlMsg>(), nullptr);
}

TEST(HtmlEditorMenus, BothMenusOpenTheOneEditor)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuHTML"));
    frmHtmlMsg* first = app.main().owned<frmHtmlMsg>();
    ASSERT_NE(first, nullptr);
    // The draft marks this window: a second editor, or one loaded afresh, would not hold it.
    first->txMSG->setText("draft");
    ASSERT_TRUE(app.trigger("mnuBroadcast"));
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    ASSERT_NE(manager, nullptr);
    auto* item = manager->findChild<QAction*>("mnuHTML");
    ASSERT_NE(item, nullptr);
    // The broadcast window has its own action of the same name, and it must bring up the editor
    // that is already open.
    item->trigger();
    AppHarness::settle();
    EXPECT_EQ(app.main().owned<frmHtmlMsg>(), first);
    EXPECT_EQ(first->txMSG->Text(), "draft");
    EXPECT_EQ(app.main().childWindow("frmHtmlMsg"), first);
    first->txMSG->Clear();
}

TEST_F(HtmlEditorTest, PreviewShowsTheRenderedMessageForTheChosenList)
{
    window->itcPreview->setCurrentIndex(0);
    editor->setHtml("<p>Hello <b>&lt;&lt;FirstName&gt;&gt;</b></p>");
    // Puts the editor into the source view first, to show that the preview still renders the HTML
    // and does not show its tags.
    window->cmdPreview->click(); // the preview shows the message, not its source
    QString previewCaption;
    QString shown;
    // The preview is modal, so the click below does not return until it is closed. The timer is
    // set beforehand and fires while the preview is open, reads it and closes it; without that the
    // test would hang.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            previewCaption = modal->windowTitle();
            if (auto* text = modal->findChild<RichTextControl*>("txMSG"))
                shown = text->Text();
            modal->close();
        }
    });
    window->cmdPreviewList->click();
    EXPECT_EQ(previewCaption, " Preview");
    EXPECT_EQ(shown, "Hello <<FirstName>>");
    // Showing the preview leaves the editor in the view it was in.
    EXPECT_TRUE(window->showsSource());
}

TEST(HtmlEditorPicture, DrawsItsControlsInFull)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuHTML"));
    QWidget* window = app.main().childWindow("frmHtmlMsg");
    ASSERT_NE(window, nullptr);
    const QPixmap picture = window->grab();
    EXPECT_GE(picture.width(), 600);
    EXPECT_GE(picture.height(), 400);
    // Every toolbar item is fully shown, none folded away behind the extension button.
    auto* toolbar = window->findChild<HtmlToolbar*>("Toolbar1");
    // When a toolbar is too narrow, Qt hides the widgets of the items that do not fit, so
    // visibility tells whether each one has its place.
    for (QAction* action : toolbar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_TRUE(toolbar->widgetForAction(action)->isVisible())
                << action->text().toStdString();
        }
    }
    // A picture is written only when the environment variable names a folder; a normal run leaves
    // no file.
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        AppHarness::screenshot(window, folder + "/frmHtmlMsg.png");
}

TEST_F(HtmlEditorTest, ClosingWithChangesAsksAndYesSavesTheHtml)
{
    QTest::keyClicks(editor, "work");
    // Cancel keeps the window and its text, so the second close below asks the same question
    // again.
    dialogs().answer(Dialogs::Answer::Cancel);
    window->close();
    AppHarness::settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(dialogs().lastText(), "Save changes to this message?");

    const QString path = scratchPath("closing.html");
    dialogs().answer(Dialogs::Answer::Yes);
    // Yes leads on to the file dialog, as this message has no file yet, so both the answer and the
    // path must be set before closing.
    dialogs().choosePath(path);
    window->close();
    AppHarness::settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(readBytes(path).contains(">work</p>"));
}

TEST_F(HtmlEditorTest, SaveTemplateWritesTheHeaderThenTheDocument)
{
    editor->setText("Dear <<FirstName>>");
    const QString path = scratchPath("t.ttx");
    dialogs().choosePath(path);
    // The button is hidden in this window, so it is clicked from code and not with the mouse.
    window->cmdSaveTemp->click();
    const QByteArray bytes = readBytes(path);
    const QByteArray header = modTextFormats::templateHeader(Connections_DB::gDbPath());
    // The length is given because the mark contains zero bytes, and a plain C string would end at
    // the first of them.
    EXPECT_TRUE(header.startsWith(QByteArray("\xA0\x5B\x00\x00", 4)));
    EXPECT_TRUE(header.endsWith("\r\n"));
    EXPECT_TRUE(bytes.startsWith(header));
    // The document starts straight after the header, with nothing between the CrLf and its first
    // tag.
    EXPECT_TRUE(bytes.mid(header.size()).startsWith("<!DOCTYPE"));
    EXPECT_TRUE(bytes.contains("&lt;&lt;FirstName&gt;&gt;"));
}

TEST_F(HtmlEditorTest, SpellCheckOfACorrectMessageSaysSo)
{
    editor->setHtml("<p>The <b>quick</b> brown fox.</p>");
    window->cmdSpell->click();
    ASSERT_EQ(dialogs().shown().size(), 1);
    // Without a dictionary the check says what to install instead.
    EXPECT_TRUE(dialogs().lastText() == "No spelling errors found." ||
                dialogs().lastText().contains("install"))
        << dialogs().lastText().toStdString();
    EXPECT_EQ(editor->Text(), "The quick brown fox.");
}

TEST_F(HtmlEditorTest, FormattingBarAppliesToTheSelectionAndShowsTheCaretsSettings)
{
    editor->setText("plain words");
    // Start 6 and length 5 select "words" and leave "plain " unformatted, for comparison further
    // down.
    editor->setSelectionStart(6);
    editor->setSelectionLength(5);
    window->butbar->actBold->trigger();
    window->butbar->actUnderline->trigger();
    EXPECT_TRUE(editor->FontBold());
    EXPECT_TRUE(editor->FontUnderline());
    window->butbar->actAlignCenter->trigger();
    EXPECT_EQ(editor->alignment(), Qt::AlignHCenter);
    window->butbar->actNumbers->trigger();
    ASSERT_NE(editor->textCursor().currentList(), nullptr);
    EXPECT_EQ(editor->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_TRUE(window->messageHtml().contains("<ol"));

    // The caret at 1 stands in "plain" and at 8 in "words". Bold and underline belong to the
    // characters and differ between the two places; alignment and numbering belong to the whole
    // paragraph.
    editor->setSelectionStart(1);
    EXPECT_FALSE(window->butbar->actBold->isChecked());
    editor->setSelectionStart(8);
    EXPECT_TRUE(window->butbar->actBold->isChecked());
    EXPECT_TRUE(window->butbar->actUnderline->isChecked());
    EXPECT_TRUE(window->butbar->actAlignCenter->isChecked());
    EXPECT_TRUE(window->butbar->actNumbers->isChecked());
    // A second trigger takes the paragraph out of the list again.
    window->butbar->actNumbers->trigger();
    EXPECT_EQ(editor->textCursor().currentList(), nullptr);
}

TEST_F(HtmlEditorTest, GridLinesOutlineTheCellsOfABorderlessTableOnScreenOnly)
{
    // The table has no border of its own, so a difference between the two pictures comes from the
    // grid lines.
    editor->setHtml("<table border=\"0\"><tr><td>a</td><td>b</td></tr></table>");
    editor->setShowGridLines(true);
    const QImage with = editor->viewport()->grab().toImage();
    // Taken while the lines are on and compared after they are off: they must not get into the
    // message.
    const QByteArray htmlWith = window->messageHtml();
    editor->setShowGridLines(false);
    const QImage without = editor->viewport()->grab().toImage();
    EXPECT_NE(with, without);
    EXPECT_EQ(window->messageHtml(), htmlWith);
}

TEST_F(HtmlEditorTest, RightClickShowsTheEditMenuRefreshed)
{
    QTest::keyClicks(editor, "typed");
    QList<QAction*> shown;
    QString undo;
    // Starts as true so that the check at the end fails if no pop-up ever appeared.
    bool cutEnabled = true;
    // The pop-up holds up the sendEvent call below until it closes, so the timer has to be set
    // first and do its reading from inside.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = popup->actions();
            undo = shown.value(0) ? shown.value(0)->text() : QString();
            cutEnabled = window->Toolbar1->entry("cut")->isEnabled();
            popup->close();
        }
    });
    // The event goes to the viewport, the child widget that receives the mouse in a text edit.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            editor->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(editor->viewport(), &click);
    // Headed by spelling suggestions only for an unknown word under the mouse: none here.
    EXPECT_EQ(shown, window->Toolbar1->dropDown("edit")->actions());
    EXPECT_EQ(undo, "Undo Input");
    EXPECT_FALSE(cutEnabled);
}

// A name typed without an extension is saved as an .html file; .htm and others stay as typed.
TEST_F(HtmlEditorTest, SaveAddsTheHtmlExtensionWhenNoneIsTyped)
{
    // Each pair is the name typed and the name of the file expected on disk.
    const std::pair<const char*, const char*> cases[] = {
        {"hello", "hello.html"},
        {"page.htm", "page.htm"},
        {"page.html", "page.html"},
    };
    QTest::keyClicks(editor, "Hi");
    for (const auto& [typed, saved] : cases) {
        dialogs().choosePath(scratchPath(typed));
        window->cmdSave->click();
        EXPECT_TRUE(readBytes(scratchPath(saved)).contains("Hi")) << typed;
    }
    // The added extension replaces the typed name; no second file is left under the bare one.
    EXPECT_FALSE(QFile::exists(scratchPath("hello")));
}

TEST_F(HtmlEditorTest, EveryActionOfTheEditorHasAnIconSharpAtTwiceTheScale)
{
    QList<QAction*> actions;
    for (QAction* action : window->Toolbar1->actions()) {
        if (action->isSeparator())
            continue;
        actions << action;
        if (QMenu* menu = action->menu())
            actions << menu->actions();
    }
    for (QAction* action : window->butbar->actions()) {
        // Actions that wrap a widget are left out, since they show that widget and not an icon.
        if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
            actions << action;
    }
    // Guards against an empty or shortened collection, which would pass the loop below unseen. 24
    // is the number of drop-down entries: 9 + 5 + 3 + 3 + 2 + 2.
    ASSERT_GE(actions.size(), 16 - 4 + 24 + 11);
    for (QAction* action : actions) {
        const std::string name =
            (action->objectName().isEmpty() ? action->property("key").toString()
                                            : action->objectName())
                .toStdString();
        EXPECT_FALSE(action->icon().isNull()) << name;
        // 16 by 16 at a ratio of 2 asks for 32 real pixels. QIcon does not enlarge a bitmap, so an
        // icon that exists only at 16 would give a smaller picture and fail.
        const QPixmap twice = action->icon().pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(twice.size(), QSize(32, 32)) << name;
    }
    // The panel's buttons too.
    for (QPushButton* button : window->picMenu->findChildren<QPushButton*>())
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
}

TEST_F(HtmlEditorTest, TheSourceViewUnderlinesMisspelledTextButNeverTheMarkup)
{
    // Without a dictionary there is no highlighter, so there would be no underlines to check.
    if (!SpellHighlighter::of(*editor))
        GTEST_SKIP() << "no dictionary installed";
    QTest::keyClicks(editor, "Hello wrld");
    window->cmdPreview->click();
    ASSERT_EQ(window->cmdPreview->text(), "View HTML");
    // Makes sure that the source really holds style rules, whose words a dictionary would not
    // know; otherwise the test would prove nothing about markup.
    ASSERT_TRUE(editor->Text().contains("<style"));
    AppHarness::settle();
    QStringList marked;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        // The underlines are extra formats on each block's layout and not part of the document's
        // own text formats, so they have to be collected block by block.
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                marked << block.text().mid(range.start, range.length);
        }
    }
    EXPECT_EQ(marked, QStringList({"wrld"}));

    window->cmdPreview->click(); // back to the page: its words are checked as before
    ASSERT_EQ(window->cmdPreview->text(), "View HTML Source");
    AppHarness::settle();
    const QList<QTextLayout::FormatRange> marks = editor->document()->begin().layout()->formats();
    ASSERT_EQ(marks.size(), 1);
    // "Hello " takes 6 characters, so the one mark starts at "wrld".
    EXPECT_EQ(marks[0].start, 6);
}
