// The text message editor driven through its controls, offscreen.
#include "broadcast/ui/frmBroadMgr.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/frmOpDelMsg.h"
#include "messages/ui/frmTextMsg.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"
#include "support/ScratchFiles.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::readBytes;
using corvane::test::scratchPath;
using corvane::test::ScriptedDialogs;
using corvane::test::TestHome;
using corvane::test::writeBytes;
using Answer = corvane::Dialogs::Answer;

namespace {

// Drives one message editor window through its real buttons and key events, with each dialog
// answered from a script instead of a user. The fixture opens the database, creates two lists and
// shows a window; a test then queues answers or file paths, clicks, and compares the text, the
// caption, the files on disk and the record of message boxes. Order matters: a path or answer has
// to be queued before the click that raises its dialog, and a file dialog with no queued path
// counts as cancelled. The message-box record adds up within a test until it is cleared, so
// several checks count its entries. The tests on menus and pictures build a whole application
// instead of using the fixture.
ScriptedDialogs& dialogs()
{
    return ScriptedDialogs::get();
}

// Gives each test its own window with two lists to preview against. Tests may close or replace the
// window, so shared code has to cope with it being gone.
class TextEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The database and the lists come before the window because the preview combo is expected
        // to hold exactly these two lists, in the order they are created here.
        Connections_DB::OpenDatabase();
        ListCatalog::create(QStringLiteral("Friends"), QString());
        ListCatalog::create(QStringLiteral("Club"), QString());
        window = new frmTextMsg;
        WindowToolbox::showWindow(window);
        editor = window->txMSG;
        editor->setFocus();
    }
    // Skips the closing steps when the test has already closed the window. Clearing the text first
    // matters because a changed document would raise the save question on close.
    void TearDown() override
    {
        if (window) {
            window->txMSG->Clear(); // nothing left to ask about
            window->close();
        }
        AppHarness::settle();
    }

    // An unknown name makes findText return -1, which leaves the combo with no choice. A misspelt
    // field therefore shows up as the "No field selected!" warning rather than as an inserted
    // token.
    void chooseField(const QString& name)
    {
        window->itcField->setCurrentIndex(window->itcField->findText(name));
    }
    // Offsets count characters from 0. The start is set first because the length is measured from
    // it: select(6, 4) on "Hello NAME!" covers "NAME".
    void select(qint64 start, qint64 length)
    {
        editor->setSelectionStart(start);
        editor->setSelectionLength(length);
    }

    // Becomes null by itself when the window is destroyed, which is how the tests tell a closed
    // window from one that stayed open.
    QPointer<frmTextMsg> window;
    // Plain pointer into the first window, so it dangles once that window is destroyed. Tests that
    // go on after a close have to reach the editor through window->txMSG.
    RichTextControl* editor = nullptr;
};

} // namespace

TEST_F(TextEditorTest, ShowsItsControlsAndTheCombos)
{
    EXPECT_EQ(window->windowTitle(), "TEXT");
    EXPECT_EQ(window->lblField->text(), "Select a field to insert into this message");
    EXPECT_EQ(window->lblPreview->text(), "Select a list to preview this message");
    const struct
    {
        const char* name;
        const char* caption;
    } buttons[] = {{"cmdNew", "New"},
                   {"cmdInsert", "Insert Field"},
                   {"cmdInsertTxt", "Insert Text"},
                   {"cmdLoad", "Load Text File"},
                   {"cmdSave", "Save Message"},
                   {"cmdSpell", "Spell Check"},
                   {"cmdPreviewList", "Preview"},
                   {"cmdSaveTemp", "Save Template"}};
    for (const auto& b : buttons) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        // The ampersand that marks a mnemonic is removed, so moving it to another letter doesn't
        // fail this check.
        EXPECT_EQ(QString(button->text()).remove('&'), QString::fromLatin1(b.caption));
        // cmdSaveTemp has to exist but stay hidden. The template test can still use it, since
        // click() works on a hidden button.
        EXPECT_EQ(button->isVisible(), QLatin1String(b.name) != QLatin1String("cmdSaveTemp"));
    }
    for (const char* name : {"picMenu", "TXRuler1", "txMSG", "statbar", "itcField", "itcPreview"})
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    QStringList fields;
    for (int i = 0; i < window->itcField->count(); ++i)
        fields << window->itcField->itemText(i);
    EXPECT_EQ(fields, MemberColumns::names());
    // The field names are all listed but none is chosen at the start, the state that the warning
    // for a missing field depends on.
    EXPECT_EQ(window->itcField->currentText(), "");
    ASSERT_EQ(window->itcPreview->count(), 2);
    EXPECT_EQ(window->itcPreview->itemText(0), "Friends");
    EXPECT_EQ(window->itcPreview->itemText(1), "Club");

    window->itcPreview->setCurrentIndex(1);
    EXPECT_EQ(window->itcPreview->currentText(), "Club");
}

TEST_F(TextEditorTest, OpeningAgainShowsTheSameWindowWithItsDocument)
{
    // The application has a main window of its own, so the editor opened here is a different
    // object from the fixture's window.
    AppHarness app;
    ASSERT_TRUE(app.trigger(QStringLiteral("mnuText")));
    QPointer<frmTextMsg> opened = app.main().owned<frmTextMsg>();
    ASSERT_NE(opened, nullptr);
    QTest::keyClicks(opened->txMSG, "draft");
    ASSERT_TRUE(app.trigger(QStringLiteral("mnuText")));
    // Comparing pointers proves that the second command brought back the existing window; matching
    // text alone would not rule out a copy.
    EXPECT_EQ(app.main().owned<frmTextMsg>(), opened.data());
    EXPECT_EQ(opened->txMSG->Text(), "draft");
    opened->txMSG->Clear(); // nothing left to ask about
}

TEST_F(TextEditorTest, InsertFieldWithNothingChosenWarnsAndChangesNothing)
{
    editor->setText(QStringLiteral("unchanged"));
    window->cmdInsert->click();
    // Stops the test when no box was shown, because the checks below read the last entry of the
    // list.
    ASSERT_EQ(dialogs().shown().size(), 1);
    EXPECT_EQ(dialogs().lastText(), "No field selected!");
    EXPECT_EQ(dialogs().lastTitle(), "Message Manager");
    EXPECT_EQ(dialogs().shown().last().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(editor->Text(), "unchanged");
}

TEST_F(TextEditorTest, InsertFieldMarksTheTokenAndTypingAfterItIsPlain)
{
    QTest::keyClicks(editor, "Dear ");
    chooseField(QStringLiteral("FirstName"));
    window->cmdInsert->click();
    EXPECT_EQ(editor->Text(), "Dear <<FirstName>>");
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(editor->Text(), "Dear <<FirstName>>x");

    // "Dear " takes offsets 0 to 4 and the token is 2 + 9 + 2 = 13 characters, so it fills 5 to 17
    // and the typed "x" sits at 18.
    select(5, 13);
    EXPECT_EQ(editor->SelectionText(), "<<FirstName>>");
    EXPECT_EQ(editor->ForeColor(), 0x0000FF);
    EXPECT_EQ(editor->TextBackColor(), 0xBFBFBF);
    select(18, 1);
    EXPECT_EQ(editor->ForeColor(), 0x000000);
    EXPECT_EQ(editor->TextBackColor(), 0xFFFFFF);
    select(0, 4);
    EXPECT_EQ(editor->ForeColor(), 0x000000);

    // The saved text file holds the bare characters.
    dialogs().choosePath(scratchPath(QStringLiteral("m.txt")));
    window->cmdSave->click();
    EXPECT_EQ(readBytes(scratchPath(QStringLiteral("m.txt"))), QByteArray("Dear <<FirstName>>x"));
}

TEST_F(TextEditorTest, InsertFieldReplacesTheSelection)
{
    editor->setText(QStringLiteral("Hello NAME!"));
    select(6, 4);
    chooseField(QStringLiteral("EmailAdd"));
    window->cmdInsert->click();
    EXPECT_EQ(editor->Text(), "Hello <<EmailAdd>>!");
    // The token is 12 characters and replaces the selection at 6, so the caret ends at 6 + 12 =
    // 18, just before the "!".
    EXPECT_EQ(editor->SelectionStart(), 18);
    select(6, 12);
    EXPECT_EQ(editor->ForeColor(), 0x0000FF);
}

TEST_F(TextEditorTest, InsertTextPutsATextFileAtTheCaret)
{
    editor->setText(QStringLiteral("AB"));
    editor->setSelectionStart(1);
    const QString path = scratchPath(QStringLiteral("part.txt"));
    writeBytes(path, "xyz");
    dialogs().choosePath(path);
    window->cmdInsertTxt->click();
    EXPECT_EQ(editor->Text(), "AxyzB");
    // Inserting a file leaves the caption alone, unlike loading one, which adds the path to it.
    EXPECT_EQ(window->windowTitle(), "TEXT");
    EXPECT_TRUE(dialogs().shown().isEmpty());
}

TEST_F(TextEditorTest, InsertTextOfAnRtfFileKeepsItsFormatting)
{
    editor->setText(QStringLiteral("Start. "));
    // "Start. " is 7 characters long, so the caret stands at the end of the text.
    editor->setSelectionStart(7);
    dialogs().choosePath(QStringLiteral(CORVANE_TEST_DATA_DIR "/messages/bold.rtf"));
    window->cmdInsertTxt->click();
    const QString text = editor->Text();
    EXPECT_TRUE(text.startsWith("Start. Plain Bold words end.")) << text.toStdString();
    // Ten characters cover "Bold words". The position is looked up in the resulting text, so it
    // already allows for the 7 characters in front of the inserted part.
    select(text.indexOf("Bold"), 10);
    EXPECT_TRUE(editor->FontBold());
    select(text.indexOf("Plain"), 5);
    EXPECT_FALSE(editor->FontBold());
    EXPECT_EQ(window->windowTitle(), "TEXT");
}

TEST_F(TextEditorTest, InsertTextThatFailsShowsWhyInAPlainBox)
{
    editor->setText(QStringLiteral("kept"));
    dialogs().choosePath(scratchPath(QStringLiteral("gone.txt")));
    window->cmdInsertTxt->click();
    ASSERT_EQ(dialogs().shown().size(), 1);
    EXPECT_TRUE(dialogs().lastText().startsWith("File not found"))
        << dialogs().lastText().toStdString();
    EXPECT_EQ(dialogs().lastTitle(), "Corvane");
    EXPECT_EQ(dialogs().shown().last().icon, Dialogs::Icon::None);
    EXPECT_EQ(dialogs().shown().last().buttons, Dialogs::Buttons::Ok);
    // The failure path must not leave an override cursor behind, or the whole application would
    // keep showing it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(editor->Text(), "kept");

    window->cmdInsertTxt->click(); // cancelled: silent
    EXPECT_EQ(dialogs().shown().size(), 1);
}

TEST_F(TextEditorTest, LoadTextFileReplacesTheDocumentAndNamesItInTheCaption)
{
    editor->setText(QStringLiteral("old"));
    // Without the modified flag there are no changes to ask about, so the click below goes
    // straight to the file dialog.
    editor->document()->setModified(false);
    window->cmdLoad->click(); // cancelled
    EXPECT_EQ(window->windowTitle(), "TEXT");
    EXPECT_EQ(editor->Text(), "old");

    const QString path = scratchPath(QStringLiteral("letter.txt"));
    writeBytes(path, "Dear <<FirstName>>,\nhello");
    dialogs().choosePath(path);
    window->cmdLoad->click();
    EXPECT_EQ(editor->Text(), "Dear <<FirstName>>,\nhello");
    EXPECT_EQ(window->windowTitle(), "TEXT - " + path);
    EXPECT_FALSE(editor->isModified());

    // Nothing creates this file. Load stays silent about it and keeps the earlier caption, whereas
    // Insert Text reports a missing file in a box.
    dialogs().choosePath(scratchPath(QStringLiteral("missing.txt")));
    window->cmdLoad->click(); // not reported; nothing changes
    EXPECT_TRUE(dialogs().shown().isEmpty());
    EXPECT_EQ(window->windowTitle(), "TEXT - " + path);
}

TEST_F(TextEditorTest, SaveTemplateThenSaveMessageStartsTheMessageWithTheDocument)
{
    editor->setText(QStringLiteral("Dear <<FirstName>>"));
    const QString templatePath = scratchPath(QStringLiteral("t.ttx"));
    dialogs().choosePath(templatePath);
    window->cmdSaveTemp->click();
    const QByteArray bytes = readBytes(templatePath);
    const QByteArray dbPath = Connections_DB::gDbPath().toLatin1();
    // A template starts with 4 bytes, then the database path in Latin-1, then CR LF. With a path
    // of 20 characters the document would begin at offset 26.
    const qsizetype documentStart = 4 + dbPath.size() + 2;
    EXPECT_EQ(bytes.left(documentStart), QByteArray::fromHex("A05B0000") + dbPath + "\r\n");
    EXPECT_TRUE(bytes.mid(documentStart).startsWith("<!DOCTYPE"));
    // A second control reads the template back from the document's offset, so the text compared
    // comes from the file and not from the editor.
    RichTextControl back;
    ASSERT_TRUE(back.Load(templatePath, RichTextControl::OwnFormat, documentStart));
    EXPECT_EQ(back.Text(), "Dear <<FirstName>>");

    const QString messagePath = scratchPath(QStringLiteral("m.txt"));
    // The filler is longer than the 18-character message, so a save that didn't truncate the file
    // would leave "#" characters at its end.
    writeBytes(messagePath, QByteArray(200, '#')); // replaced whole
    dialogs().choosePath(messagePath);
    window->cmdSave->click();
    EXPECT_EQ(readBytes(messagePath), QByteArray("Dear <<FirstName>>"));

    window->cmdSaveTemp->click(); // cancelled: nothing written
    window->cmdSave->click();
    EXPECT_EQ(readBytes(messagePath), QByteArray("Dear <<FirstName>>"));
    EXPECT_TRUE(dialogs().shown().isEmpty());
}

TEST_F(TextEditorTest, PreviewWithoutAListSaysSo)
{
    window->cmdPreviewList->click();
    EXPECT_EQ(dialogs().lastText(), "Please select a list before previewing.");
    EXPECT_EQ(dialogs().lastTitle(), "HTML Manager");
    EXPECT_EQ(dialogs().shown().last().icon, Dialogs::Icon::Information);

    // Empties the record so that the last check covers only the second preview, which must raise
    // no box.
    dialogs().clear();
    window->itcPreview->setCurrentIndex(0);
    // The preview is modal: note it and close it once it is up.
    QString previewCaption;
    // Has to be scheduled before the click, which doesn't return while the modal preview is open.
    // The timer fires in the preview's own event loop, and if it finds no modal window the caption
    // stays empty and the comparison fails.
    QTimer::singleShot(0, [&previewCaption] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            previewCaption = modal->windowTitle();
            modal->close();
        }
    });
    window->cmdPreviewList->click();
    EXPECT_EQ(previewCaption, " Preview");
    EXPECT_TRUE(dialogs().shown().isEmpty());
}

TEST_F(TextEditorTest, AnUnchangedDocumentClosesWithoutAQuestion)
{
    QTest::keyClicks(editor, "typed");
    dialogs().choosePath(scratchPath(QStringLiteral("saved.txt")));
    window->cmdSave->click();
    EXPECT_TRUE(window->close());
    AppHarness::settle();
    EXPECT_TRUE(dialogs().shown().isEmpty());
    // Saving cleared the modified state, so the close goes through without a box, and the window
    // is expected to be gone once events have settled.
    EXPECT_TRUE(window.isNull());
}

TEST_F(TextEditorTest, ClosingWithChangesAsksToSave)
{
    // Each row pairs an answer with what must follow. Yes closes the window only if a save path is
    // given too; cancelling the file dialog keeps the window open and writes nothing.
    const struct
    {
        Answer answer;
        bool giveSavePath;
        bool closes;
        bool saved;
    } cases[] = {
        {Answer::Yes, true, true, true},
        {Answer::Yes, false, false, false}, // the save dialog cancelled
        {Answer::No, false, true, false},
        {Answer::Cancel, false, false, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(round);
        // Rounds 0 and 2 destroy the window, so rounds 1 and 3 start with a new one. Round 2
        // reuses the window that round 1 left open, with its text still in it.
        if (!window) {
            window = new frmTextMsg;
            WindowToolbox::showWindow(window);
        }
        window->txMSG->setFocus();
        QTest::keyClicks(window->txMSG, "work");
        // A separate file for each round keeps the file saved in round 0 from satisfying the
        // existence check of a later one.
        const QString path = scratchPath(QStringLiteral("close%1.txt").arg(round++));
        dialogs().clear();
        dialogs().answer(c.answer);
        if (c.giveSavePath)
            dialogs().choosePath(path);
        window->close();
        AppHarness::settle();
        ASSERT_EQ(dialogs().shown().size(), 1);
        EXPECT_EQ(dialogs().lastText(), "Save changes to this message?");
        EXPECT_EQ(dialogs().shown().last().buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(window.isNull(), c.closes);
        EXPECT_EQ(QFile::exists(path), c.saved);
        if (c.saved) {
            // Only the end is compared, which would still hold if the window had kept text from an
            // earlier round.
            EXPECT_TRUE(readBytes(path).endsWith("work"));
        }
    }
}

TEST_F(TextEditorTest, NewAndLoadAskBeforeDroppingChanges)
{
    QTest::keyClicks(editor, "draft");
    dialogs().answer(Answer::Cancel);
    window->cmdNew->click();
    EXPECT_EQ(editor->Text(), "draft");
    dialogs().answer(Answer::Cancel);
    // The path is on offer, but the Cancel answer must stop Load before it is used; otherwise the
    // text or the caption would change.
    dialogs().choosePath(scratchPath(QStringLiteral("never-read.txt")));
    window->cmdLoad->click();
    EXPECT_EQ(editor->Text(), "draft");
    EXPECT_EQ(window->windowTitle(), "TEXT");
    // One question from New and one from Load. The record isn't cleared in this test, so the No
    // answer below brings it to 3, and the last New, on an unmodified document, must leave it
    // there.
    EXPECT_EQ(dialogs().shown().size(), 2);

    dialogs().answer(Answer::No);
    window->cmdNew->click();
    EXPECT_EQ(editor->Text(), "");
    EXPECT_FALSE(editor->isModified());
    window->cmdNew->click(); // nothing to lose: no question
    EXPECT_EQ(dialogs().shown().size(), 3);
}

TEST(MessageMenus, OpenTheEditorAndTheDeleteWindowFromBothMenus)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger(QStringLiteral("mnuText")));
    frmTextMsg* editor = app.main().owned<frmTextMsg>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(app.main().childWindow(QStringLiteral("frmTextMsg")), editor);
    ASSERT_TRUE(app.trigger(QStringLiteral("mnuOpen2")));
    QWidget* deleter = app.main().childWindow(QStringLiteral("frmOpDelMsg"));
    ASSERT_NE(deleter, nullptr);
    deleter->close();
    editor->close();
    AppHarness::settle();
    // Both windows are closed first so that the checks at the end can only find ones opened from
    // the broadcast manager's menu.
    ASSERT_EQ(app.main().childWindow(QStringLiteral("frmTextMsg")), nullptr);

    ASSERT_TRUE(app.trigger(QStringLiteral("mnuBroadcast")));
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    ASSERT_NE(manager, nullptr);
    for (const char* item : {"mnuText", "mnuOpen2"}) {
        // The manager has actions with the same object names as the main window's. Searching from
        // the manager picks its own.
        auto* action = manager->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        AppHarness::settle();
    }
    EXPECT_NE(app.main().childWindow(QStringLiteral("frmTextMsg")), nullptr);
    EXPECT_NE(app.main().childWindow(QStringLiteral("frmOpDelMsg")), nullptr);
}

TEST(MessageWindowPictures, DrawTheirControlsInFull)
{
    // Set CORVANE_SCREENSHOT_DIR to keep the pictures for a look.
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    AppHarness app;
    app.trigger(QStringLiteral("mnuText"));
    app.trigger(QStringLiteral("mnuOpen2"));
    for (const char* name : {"frmTextMsg", "frmOpDelMsg"}) {
        // The results of the two triggers aren't checked above; a command that failed to open its
        // window is caught here as a null pointer.
        QWidget* window = app.main().childWindow(QString::fromLatin1(name));
        ASSERT_NE(window, nullptr) << name;
        const QPixmap picture = window->grab();
        EXPECT_GE(picture.width(), 400) << name;
        EXPECT_GE(picture.height(), 300) << name;
        if (!folder.isEmpty())
            picture.save(folder + QLatin1Char('/') + QString::fromLatin1(name) + ".png");
    }
}

// A name typed without an extension in the Save As dialog is saved with the filter's (.txt),
// so the broadcast's message picker lists the file; a name with an extension is kept as typed.
TEST_F(TextEditorTest, SaveAddsTheTextExtensionWhenNoneIsTyped)
{
    struct Case
    {
        const char* typed;
        const char* saved;
    };
    // A trailing dot counts as no extension and isn't doubled, so "letter." gives "letter.txt".
    // The dot in "dotted.name/plain" belongs to the folder, so the file still gets ".txt".
    const Case cases[] = {
        {"hello", "hello.txt"},
        {"letter.", "letter.txt"},
        {"news.txt", "news.txt"},
        {"notes.md", "notes.md"},
        {"dotted.name/plain", "dotted.name/plain.txt"},
    };
    // The folder has to exist before the last case can write a file into it.
    QDir().mkpath(scratchPath(QStringLiteral("dotted.name")));
    editor->setText(QStringLiteral("Dear <<FirstName>>"));
    for (const Case& c : cases) {
        dialogs().choosePath(scratchPath(QString::fromUtf8(c.typed)));
        window->cmdSave->click();
        EXPECT_EQ(readBytes(scratchPath(QString::fromUtf8(c.saved))),
                  QByteArray("Dear <<FirstName>>"))
            << c.typed;
    }
    // The bare names must be absent, which shows that the extension went onto the only file
    // written and not onto a second copy.
    EXPECT_FALSE(QFile::exists(scratchPath(QStringLiteral("hello"))));
    EXPECT_FALSE(QFile::exists(scratchPath(QStringLiteral("dotted.name/plain"))));
    EXPECT_TRUE(dialogs().shown().isEmpty());
}

TEST_F(TextEditorTest, TextTypedRightAfterAFieldIsPlainWhereverTheCaretCameFrom)
{
    chooseField(QStringLiteral("FirstName"));
    window->cmdInsert->click();
    ASSERT_EQ(editor->Text(), "<<FirstName>>");
    // The caret leaves and comes back to the end of the field, by key and by End.
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Right);
    QTest::keyClicks(editor, "a");
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "b");
    // Right after the closing brackets of the field, too.
    editor->setSelectionStart(13);
    // A zero length leaves a bare caret at 13, between the field and the "a", so "c" goes in ahead
    // of the earlier letters and the text ends in "cab".
    editor->setSelectionLength(0);
    QTest::keyClicks(editor, "c");
    ASSERT_EQ(editor->Text(), "<<FirstName>>cab");
    // Offsets 13, 14 and 15 hold "c", "a" and "b", one letter for each way the caret came back.
    for (const int at : {13, 14, 15}) {
        select(at, 1);
        EXPECT_EQ(editor->ForeColor(), 0x000000) << at;
        EXPECT_EQ(editor->TextBackColor(), 0xFFFFFF) << at;
    }
    // Skips the two opening brackets and covers the 9 letters of "FirstName".
    select(2, 9);
    EXPECT_EQ(editor->ForeColor(), 0x0000FF); // the field keeps its marking
    EXPECT_EQ(editor->TextBackColor(), 0xBFBFBF);
}
