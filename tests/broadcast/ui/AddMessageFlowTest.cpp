/*
 * Follows a message from the manager's grid into a list: the file picker, the account selection,
 * the wizard if a new account is wanted, and the message header, whose OK stores the entry. Each
 * window opens the next, and the tests find it by type with openWindow(). The fixture stores
 * lists, an account, a group and message files before it makes the manager, so the grid has a list
 * row to right-click. Results are read back through EntryService. The remaining tests cover the
 * file picker alone, viewing a stored message, and adding a list to a group.
 */
#include "BroadcastUiSupport.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadAddLst.h"
#include "broadcast/ui/frmBroadAddMsg.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "messages/ui/RichTextControl.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class AddMessageFlow : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: the list and the group must exist before the list can be put into the
        // group. "Empty" stays out of it, for the list picker's test.
        TestData::numberedList("Zeta", 3);
        TestData::numberedList("Empty", 0);
        ASSERT_EQ(AccountService::create(TestData::account("acc")),
                  AccountService::SaveOutcome::Saved);
        ASSERT_EQ(GroupService::create("G", ""), GroupService::CreateOutcome::Created);
        ASSERT_EQ(EntryService::addList("G", "Zeta"), EntryService::AddOutcome::Added);
        BroadcastFixtures::messageFile("news.html",
                                       "<p><b>Hello</b> &lt;&lt;FirstName&gt;&gt;</p>");
        BroadcastFixtures::messageFile("plain.txt", "Grüße <b>not bold</b>");
        BroadcastFixtures::messageFile("UPPER.HTM", "<p>x</p>");
        BroadcastFixtures::messageFile("other.pdf", "%PDF");
        // Made last, so that it finds the stored group and list when it fills its grid.
        manager = new frmBroadMgr;
        manager->show();
    }
    void TearDown() override
    {
        // The windows opened from the manager are closed while it still exists. The QPointer turns
        // null should closing destroy the manager, and deleting null does nothing.
        closeAllWindows();
        delete manager.data();
    }

    // Right-click on the list row, "Add a message", pick the file: the selection window opens.
    frmBroadSelDelAcc* pickMessage(const QString& file)
    {
        // Returns null when a step fails. ASSERT cannot be used in a function that returns a
        // value, so the checks here are EXPECTs with early returns, and the caller asserts on the
        // result.
        manager->rightClickCell(1, 3, QPoint());
        // The right-click brings the menu up; the action is then triggered directly, so the menu
        // is not needed on screen.
        manager->mnuMsg->hide();
        manager->mnuAddMsg->trigger();
        frmBroadAddMsg* picker = openWindow<frmBroadAddMsg>();
        EXPECT_TRUE(picker);
        if (!picker)
            return nullptr;
        EXPECT_TRUE(picker->setFolder(TestHome::scratchFolder()));
        const QList<QListWidgetItem*> items = picker->File1->findItems(file, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty())
            return nullptr;
        picker->File1->setCurrentItem(items.first());
        click(picker->cmdNext);
        // Null when the picker did not go on, for example because it refused the file.
        return openWindow<frmBroadSelDelAcc>();
    }

    QPointer<frmBroadMgr> manager;
};

} // namespace

// The account window's buttons say what they do, and Enter takes the one that fits: the
// account chosen, or a new one while none is.
TEST_F(AddMessageFlow, TheAccountButtonsSayWhatTheyDo)
{
    frmBroadSelDelAcc* selection = pickMessage("news.html");
    ASSERT_TRUE(selection);
    // The '&' marks the shortcut letter in the label. It is taken out so that the test does not
    // depend on which letter that is.
    EXPECT_EQ(selection->cmdBack->text().remove('&'), "Use the selected account");
    EXPECT_EQ(selection->cmdNext->text().remove('&'),
              QString::fromUtf8("Create a new account\u2026"));
    // With no account selected, the button for a new account becomes the default, the one Enter
    // presses.
    selection->lstName->clearSelection();
    EXPECT_TRUE(selection->cmdNext->isDefault());
    EXPECT_FALSE(selection->cmdBack->isDefault());

    selection->lstName->setFocus();
    // clearSelection() leaves the current row where it was, so Home may have nothing to move.
    // Space then selects the row in either case.
    QTest::keyClick(selection->lstName, Qt::Key_Home);
    QTest::keyClick(selection->lstName, Qt::Key_Space);
    ASSERT_EQ(selection->lstName->selectedItems().size(), 1);
    EXPECT_TRUE(selection->cmdBack->isDefault());
    // Return is pressed in the list, not on a button. The header opens and the wizard does not,
    // which shows that the default button was taken.
    QTest::keyClick(selection->lstName, Qt::Key_Return);
    frmBroadMsg* header = openWindow<frmBroadMsg>();
    ASSERT_TRUE(header);
    EXPECT_FALSE(openWindow<frmBroDelAcc>());
}

TEST_F(AddMessageFlow, PickerListsMessageFilesOnly)
{
    manager->rightClickCell(1, 3, QPoint());
    manager->mnuAddMsg->trigger();
    frmBroadAddMsg* picker = openWindow<frmBroadAddMsg>();
    ASSERT_TRUE(picker);
    // The picker starts in the process's current folder, so each test moves it to the scratch
    // folder itself.
    EXPECT_EQ(picker->folder(), QDir::currentPath());
    ASSERT_TRUE(picker->setFolder(TestHome::scratchFolder()));
    QStringList files;
    for (int i = 0; i < picker->File1->count(); ++i)
        files << picker->File1->item(i)->text();
    // "other.pdf" is left out, and "UPPER.HTM" is in: the ending counts in capitals too. It comes
    // last, so capitals do not sort ahead of small letters.
    EXPECT_EQ(files, (QStringList{"news.html", "plain.txt", "UPPER.HTM"}));
    click(picker->cmdNext);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Please select a message before proceeding.");
}

// The folders are a tree that shows where the picker is, the filter box narrows the files by
// name, and the chosen message shows beside them as it reads.
TEST_F(AddMessageFlow, PickerHasAFolderTreeAFilterAndAPreview)
{
    manager->rightClickCell(1, 3, QPoint());
    manager->mnuAddMsg->trigger();
    frmBroadAddMsg* picker = openWindow<frmBroadAddMsg>();
    ASSERT_TRUE(picker);
    // The cleaned path is compared as a string with the model's filePath(), so both need the same
    // form.
    const QString scratch = QDir::cleanPath(TestHome::scratchFolder());
    ASSERT_TRUE(picker->setFolder(scratch));
    auto* folders = qobject_cast<QFileSystemModel*>(picker->treFolders->model());
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->filePath(picker->treFolders->currentIndex()), scratch);

    // Going to a folder in the tree lists its messages.
    QDir(scratch).mkdir("letters");
    BroadcastFixtures::messageFile("letters/june.html", "<p>June</p>");
    // Making the folder current in the tree is enough: the file list changes without a click on a
    // button.
    picker->treFolders->setCurrentIndex(folders->index(scratch + "/letters"));
    EXPECT_EQ(picker->folder(), scratch + "/letters");
    ASSERT_EQ(picker->File1->count(), 1);
    EXPECT_EQ(picker->File1->item(0)->text(), "june.html");
    ASSERT_TRUE(picker->setFolder(scratch));

    picker->txtFilter->setFocus();
    // "n" is found inside "news.html" and "plain.txt" but not in "UPPER.HTM", so a match anywhere
    // in the name counts. Filtered files stay in the list as hidden items, which is why isHidden()
    // is asked.
    QTest::keyClicks(picker->txtFilter, "n");
    QStringList shown;
    for (int i = 0; i < picker->File1->count(); ++i) {
        if (!picker->File1->item(i)->isHidden())
            shown << picker->File1->item(i)->text();
    }
    EXPECT_EQ(shown, (QStringList{"news.html", "plain.txt"}));
    picker->txtFilter->clear();

    // The HTML file is shown as it reads, with its tags applied and &lt;&lt; turned into <<. The
    // text file keeps its tags as plain characters.
    const struct
    {
        const char* file;
        const char* reads;
    } previews[] = {{"news.html", "Hello <<FirstName>>"}, {"plain.txt", "Grüße <b>not bold</b>"}};
    for (const auto& p : previews) {
        picker->File1->setCurrentItem(
            picker->File1->findItems(QString::fromUtf8(p.file), Qt::MatchExactly).first());
        EXPECT_EQ(picker->txtPreview->toPlainText(), QString::fromUtf8(p.reads)) << p.file;
    }
    // "plain.txt" is still the chosen file from the last round of the loop. Its row is now hidden,
    // so the preview must empty.
    QTest::keyClicks(picker->txtFilter, "zzz"); // the chosen file filtered away: no preview
    EXPECT_EQ(picker->txtPreview->toPlainText(), "");
}

TEST_F(AddMessageFlow, ChosenAccountThenHeaderAddsTheMessageAndEndsTheFlow)
{
    frmBroadSelDelAcc* selection = pickMessage("news.html");
    ASSERT_TRUE(selection);
    EXPECT_FALSE(selection->replaceFlow());
    // The header shows and stores the path with the platform's own separators, so the expected
    // path is converted the same way.
    const QString path = QDir::toNativeSeparators(TestHome::scratchFolder() + "/news.html");
    // No account is selected yet, so this click must ask for one and leave the window open for the
    // second try.
    click(selection->cmdBack);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please select a broadcast delivery account\r\nbefore you continue.");
    selection->lstName->setCurrentRow(0);
    click(selection->cmdBack);
    frmBroadMsg* header = openWindow<frmBroadMsg>();
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->viewMode());
    EXPECT_EQ(header->txtFileName->text(), path);
    EXPECT_FALSE(header->txtFileName->isEnabled());
    EXPECT_TRUE(header->txMSG->isReadOnly());
    EXPECT_EQ(header->txMSG->Text(), "Hello <<FirstName>>");

    // To starts with the member's name, as every copy is addressed; a field goes where the
    // caret is.
    EXPECT_EQ(header->txtTO->text(), "<<FirstName>> <<LastName>>");
    header->txtTO->clear();
    // Fields as tokens.
    EXPECT_EQ(header->itcField->itemText(1), "EmailAdd");
    EXPECT_FALSE(header->cmdInsert->isEnabled());
    // The insert button was off until a field was chosen; index 1 is "EmailAdd".
    header->itcField->setCurrentIndex(1);
    QTest::mousePress(header->cmdInsert, Qt::LeftButton);
    QTest::mouseRelease(header->cmdInsert, Qt::LeftButton);
    // The token goes in with a blank after it, so that text can follow at once.
    EXPECT_EQ(header->txtTO->text(), "<<EmailAdd>> ");
    // A subject ending in a field is stored without the field's trailing blank.
    header->txtSubject->setText("News for ");
    // Puts the caret at the end without selecting anything: the token goes in at the caret and
    // must land after "News for ".
    header->txtSubject->end(false);
    click(header->cmdInsert2);
    EXPECT_EQ(header->txtSubject->text(), "News for <<EmailAdd>> ");

    // Three attachments, the fourth refused.
    for (int i = 1; i <= 4; ++i)
        ScriptedDialogs::get().choosePath(QString("/tmp/file%1.pdf").arg(i));
    // Four paths were lined up and four clicks follow; three of the files reach the entry, as the
    // stored text shows further down.
    for (int i = 0; i < 4; ++i)
        click(header->cmdAttach);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "You are allowed to attach a maximum of 3 files only.");

    click(header->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Message has been successfully added into the Zeta list.");
    BroadcastEntry entry;
    ASSERT_TRUE(EntryService::find({"G", "Zeta", "news.html"}, entry));
    // To keeps the blank after the token, while the subject just below has lost it.
    EXPECT_EQ(entry.to, "<<EmailAdd>> ");
    EXPECT_EQ(entry.subject, "News for <<EmailAdd>>");
    // The sender's name was left empty and the message was still accepted, as To and the subject
    // were filled.
    EXPECT_EQ(entry.originator, "");
    EXPECT_EQ(entry.deliveryAccount, "acc");
    // Each path ends with a line break, the last one too.
    EXPECT_EQ(entry.attachment, "/tmp/file1.pdf\r\n/tmp/file2.pdf\r\n/tmp/file3.pdf\r\n");
    EXPECT_EQ(entry.filename, path);
    // OK ends the whole flow: the header, the account selection and the file picker are all
    // closed.
    EXPECT_FALSE(openWindow<frmBroadMsg>());
    EXPECT_FALSE(openWindow<frmBroadSelDelAcc>());
    EXPECT_FALSE(openWindow<frmBroadAddMsg>());
    // The list's row and the new message's row.
    EXPECT_EQ(manager->itGrid1->rowCount(), 2);

    // The same file name again is refused by the picker.
    manager->rightClickCell(1, 3, QPoint());
    manager->mnuAddMsg->trigger();
    frmBroadAddMsg* picker = openWindow<frmBroadAddMsg>();
    picker->setFolder(TestHome::scratchFolder());
    picker->File1->setCurrentItem(picker->File1->findItems("news.html", Qt::MatchExactly).first());
    click(picker->cmdNext);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Message already exists, please choose another message.");
}

TEST_F(AddMessageFlow, NewAccountThroughTheWizardGoesOnToTheHeader)
{
    frmBroadSelDelAcc* selection = pickMessage("plain.txt");
    ASSERT_TRUE(selection);
    click(selection->cmdNext);
    frmBroDelAcc* wizard = openWindow<frmBroDelAcc>();
    ASSERT_TRUE(wizard);
    // Reached from a message, the wizard ends with the button that goes on to the header, and OK
    // is off.
    EXPECT_TRUE(wizard->cmdNext4->isEnabled());
    EXPECT_FALSE(wizard->cmdOK->isEnabled());
    wizard->txtName->setText("Fresh");
    wizard->txtDesc->setText("d");
    click(wizard->cmdNext);
    wizard->txtFrom->setText("f@x.example");
    wizard->txtReply->setText("r@x.example");
    click(wizard->cmdNext2);
    wizard->txtSMTP->setText("smtp");
    click(wizard->cmdNext3);
    // One click does two things: it stores the account and opens the header. The account selection
    // is gone by then, so the user does not choose the new account again.
    click(wizard->cmdNext4);
    EXPECT_TRUE(AccountService::exists("Fresh"));
    EXPECT_FALSE(openWindow<frmBroadSelDelAcc>());
    frmBroadMsg* header = openWindow<frmBroadMsg>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->txMSG->Text(), "Grüße <b>not bold</b>"); // plain text as it is

    header->txtTO->clear(); // it starts with the member's name
    // To, From and the subject are now all empty, and that is refused. Filling one of them is
    // enough, as the next try with a sender's name shows.
    click(header->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Please complete the fields before continuing.");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Incomplete Fields");
    header->txtFrom->setText("Only From");
    click(header->cmdOK);
    BroadcastEntry entry;
    ASSERT_TRUE(EntryService::find({"G", "Zeta", "plain.txt"}, entry));
    EXPECT_EQ(entry.deliveryAccount, "Fresh");
    EXPECT_EQ(entry.originator, "Only From");
    EXPECT_FALSE(openWindow<frmBroadAddMsg>());
}

// The header's sender box takes the name recipients see; an address typed into it is split
// off (the account gives the address) or, when it is all there is or another address, refused.
TEST_F(AddMessageFlow, AnAddressTypedAsTheSendersNameIsSplitOffOrRefused)
{
    frmBroadSelDelAcc* selection = pickMessage("news.html");
    ASSERT_TRUE(selection);
    selection->lstName->setCurrentRow(0);
    click(selection->cmdBack);
    frmBroadMsg* header = openWindow<frmBroadMsg>();
    ASSERT_TRUE(header);
    // Ctrl+A and Delete empty the box by keys first, so each try replaces the text left from the
    // one before.
    const auto typeFrom = [header](const QString& text) {
        header->txtFrom->setFocus();
        QTest::keyClick(header->txtFrom, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(header->txtFrom, Qt::Key_Delete);
        QTest::keyClicks(header->txtFrom, text);
    };

    // This is the account's own address, but no name is left once it is taken off, so it is
    // refused and the focus returns to the box.
    typeFrom("sender@example.com");
    click(header->cmdOK);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().startsWith(
        "\"From (name):\" is the name recipients see beside the sender's address"))
        << ScriptedDialogs::get().lastText().toStdString();
    EXPECT_EQ(header->focusWidget(), header->txtFrom);
    // There is a name this time, but the address is not the account's, so nothing is split off and
    // nothing is stored.
    typeFrom("Lyon Tennis Club <secretary@club.example>");
    click(header->cmdOK);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().startsWith(
        "The sender's address comes from the delivery account: sender@example.com, not "
        "secretary@club.example."));
    BroadcastEntry entry;
    EXPECT_FALSE(EntryService::find({"G", "Zeta", "news.html"}, entry));

    // Name and matching address: the address is dropped and "Lyon Tennis Club" is stored as the
    // sender's name.
    typeFrom("Lyon Tennis Club <sender@example.com>");
    click(header->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Message has been successfully added into the Zeta list.");
    ASSERT_TRUE(EntryService::find({"G", "Zeta", "news.html"}, entry));
    EXPECT_EQ(entry.originator, "Lyon Tennis Club");
    EXPECT_EQ(entry.to, "<<FirstName>> <<LastName>>");
}

TEST_F(AddMessageFlow, ViewModeUpdatesTheHeaderAndUnsupportedEndingsAreRefused)
{
    BroadcastEntry e = TestData::entry("G", "Zeta", "UPPER.HTM", "acc");
    e.attachment = "/a\r\n/b\r\n/c\r\n";
    ASSERT_EQ(EntryService::addMessage(e), EntryService::AddOutcome::Added);
    // The message was added through the service, so the grid is loaded again before the
    // right-click. Row 1 is the list and row 2 the message.
    manager->LoadEntries();
    manager->rightClickCell(2, 3, QPoint());
    manager->mnuViewMsg->trigger();
    frmBroadMsg* header = openWindow<frmBroadMsg>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->viewMode());
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Unsupported file format.");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Error.");
    EXPECT_EQ(ScriptedDialogs::get().shown().last().icon, Dialogs::Icon::Critical);
    // The header opens in spite of the error, with an empty message box, and its fields can still
    // be changed and saved.
    EXPECT_TRUE(header->txMSG->Text().isEmpty());
    EXPECT_EQ(header->lblNote->text(), "Click 'OK' to save");
    // The stored value, not the first and last name that a new message starts with.
    EXPECT_EQ(header->txtTO->text(), "<<FirstName>>");
    // Stored attachments do not count against the three of this opening.
    ScriptedDialogs::get().choosePath("/d");
    // Three attachments are stored and one is added now, which makes the 4 counted at the end.
    click(header->cmdAttach);
    header->txtSubject->setText("Changed");
    click(header->cmdOK);
    // The same OK button updates the entry here instead of adding one.
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Message updated.");
    BroadcastEntry read;
    ASSERT_TRUE(EntryService::find({"G", "Zeta", "UPPER.HTM"}, read));
    EXPECT_EQ(read.subject, "Changed");
    EXPECT_EQ(read.attachments().size(), 4);
}

TEST_F(AddMessageFlow, ListPickerAddsOnceAndRemindsOfEmptyLists)
{
    // Column 2 brings up the group's menu; the message tests use column 3 for the list's.
    manager->rightClickCell(1, 2, QPoint());
    manager->mnuAddList->trigger();
    frmBroadAddLst* picker = openWindow<frmBroadAddLst>();
    ASSERT_TRUE(picker);
    // OK stays off until a list is chosen.
    EXPECT_FALSE(picker->cmdOK->isEnabled());
    picker->lstName->setCurrentRow(0); // Zeta, already in the group
    click(picker->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "This list already exists in the group, please select another one.");
    // The picker is still open after the refusal. Row 1 is "Empty", the second list made in
    // SetUp().
    picker->lstName->setCurrentRow(1);
    click(picker->cmdOK);
    // A reminder, not a refusal: the picker closes and the empty list gets its row in the grid,
    // two in all.
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The email list that you choose does not contain any emails.");
    EXPECT_FALSE(openWindow<frmBroadAddLst>());
    EXPECT_EQ(manager->itGrid1->rowCount(), 2);
}
