#include "BroadcastUiSupport.h"
#include "broadcast/EntrySchedule.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadGrp.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadSchedule.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "broadcast/ui/frmEditBroadGrp.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "lists/ListCatalog.h"
#include "shell/ui/ContextMenuKeys.h"
#include "shell/ui/WindowRoutes.h"
#include "shell/ui/mdiList.h"
#include "support/DatabaseEngines.h"
#include "support/ui/AppHarness.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Group G holds five rows: Alpha and Zeta without a message, and Zeta with three message files
// whose sent counts differ. Group Other stays empty. Many expected numbers below follow from this
// data, so a change here moves row counts, the order and the menu states.
class ManagerWindow : public testing::Test
{
protected:
    // A failed ASSERT here ends SetUp and the test body is skipped, but TearDown still runs. The
    // manager pointer is then null, and deleting it does nothing.
    void SetUp() override
    {
        // The 12 members are the measure for "part sent" and "fully sent" below, and they come
        // back in texts such as "part.txt:5/12".
        TestData::numberedList("Zeta", 12);
        TestData::numberedList("Alpha", 2);
        ASSERT_EQ(AccountService::create(TestData::account("acc")),
                  AccountService::SaveOutcome::Saved);
        ASSERT_EQ(GroupService::create("G", ""), GroupService::CreateOutcome::Created);
        ASSERT_EQ(GroupService::create("Other", ""), GroupService::CreateOutcome::Created);
        ASSERT_EQ(EntryService::addList("G", "Zeta"), EntryService::AddOutcome::Added);
        ASSERT_EQ(EntryService::addList("G", "Alpha"), EntryService::AddOutcome::Added);
        // The file is created on disk as well as entered in the group, because sending checks that
        // the message file exists.
        for (const QString file : {"never.txt", "part.txt", "full.txt"}) {
            BroadcastFixtures::messageFile(file);
            ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "Zeta", file, "acc")),
                      EntryService::AddOutcome::Added);
        }
        // Counts go straight into the table before the manager is built, so its first load sees
        // them. Of Zeta's 12 members, 5 makes part.txt an interrupted send and 12 makes full.txt a
        // complete one; never.txt keeps the count it was added with.
        BroadcastFixtures::db().exec(
            "UPDATE mainBroadGroup SET TotalSent='5' WHERE Message='part.txt'");
        BroadcastFixtures::db().exec(
            "UPDATE mainBroadGroup SET TotalSent='12' WHERE Message='full.txt'");
        // The routes count what the manager hands to the delivery windows.
        WindowRoutes routes;
        // Records group, list and message instead of opening a window, so a test can tell both
        // that a send was let through and for which entry.
        routes.openSendWindow = [this](QWidget*, const WindowRoutes::Entry& entry) {
            sent << entry.group + "/" + entry.list + "/" + entry.message;
        };
        // Adds the progress to the message name: 5 sent of a list of 12 becomes "part.txt:5/12".
        routes.openResendWindow = [this](QWidget*, const WindowRoutes::Entry& entry) {
            resent << entry.message + ":" + entry.totalSent + "/" +
                          QString::number(entry.listCount);
        };
        // Comes after the data and the routes: the constructor takes the routes, and the tests
        // expect the grid to be filled without a further load.
        manager = new frmBroadMgr(routes);
        manager->show();
    }
    void TearDown() override
    {
        // Windows are closed before the manager is deleted. Should closing already destroy the
        // manager, the QPointer turns null and the delete below has no effect.
        closeAllWindows();
        delete manager.data();
    }

    // The grid row (1-based) of a list/message pair.
    int rowOf(const QString& list, const QString& message)
    {
        // Rows and columns of cellText count from 1, while QTableWidget's own calls count from 0.
        // Tests that pass this result to Qt therefore subtract 1.
        for (int row = 1; row <= manager->itGrid1->rowCount(); ++row) {
            if (manager->cellText(row, 2) == list && manager->cellText(row, 3) == message)
                return row;
        }
        // Tests also use -1 as the proof that a row is gone. It is no valid row, so check it
        // before doing arithmetic on it.
        return -1;
    }

    // Guarded pointer: it becomes null if the window is destroyed before TearDown reaches it.
    QPointer<frmBroadMgr> manager;
    QStringList sent;   // the entries handed to the send window
    QStringList resent; // those handed to the restart window
};

} // namespace

// Pins the column layout that the other tests rely on when they address cells by number.
TEST_F(ManagerWindow, GridShowsTheGroupInOrderWithItsHeadings)
{
    EXPECT_EQ(manager->windowTitle(), "Broadcast Manager");
    EXPECT_EQ(manager->itCombo1->currentText(), "G");
    QStringList items;
    for (int i = 0; i < manager->itCombo1->count(); ++i)
        items << manager->itCombo1->itemText(i);
    // The entry that adds a group comes last, after the real groups; another test finds it by that
    // position.
    EXPECT_EQ(items, (QStringList{"G", "Other", "---ADD BROADCAST GROUP---"}));
    EXPECT_EQ(manager->lblTotal->text(), "List Records");
    EXPECT_EQ(manager->currentGroup(), "G");

    QTableWidget* grid = manager->itGrid1;
    ASSERT_EQ(grid->rowCount(), 5);
    QStringList rows;
    for (int row = 1; row <= 5; ++row)
        rows << manager->cellText(row, 2) + "/" + manager->cellText(row, 3);
    // Rows are sorted by list and then by message, not by the order of insertion: Zeta was added
    // before Alpha, and full.txt after never.txt. An empty message sorts first, so a list's own
    // row stands above its messages.
    EXPECT_EQ(rows,
              (QStringList{"Alpha/", "Zeta/", "Zeta/full.txt", "Zeta/never.txt", "Zeta/part.txt"}));
    // Takes the 1-based column number that cellText uses and turns it into Qt's 0-based one.
    const auto heading = [grid](int column) {
        return grid->horizontalHeaderItem(column - 1)->text();
    };
    EXPECT_EQ(heading(2), "Email Lists");
    EXPECT_EQ(heading(3), "Messages");
    EXPECT_EQ(heading(5), "Date/Time/Sent");
    EXPECT_EQ(heading(6), "Total Sent");
    // Only columns 2, 3, 5 and 6 are visible. Hidden ones still carry data that the manager needs,
    // such as the delivery account in 4 and the full file path in 11, both read below.
    for (int column = 1; column <= 11; ++column) {
        const bool shown = column == 2 || column == 3 || column == 5 || column == 6;
        EXPECT_EQ(grid->isColumnHidden(column - 1), !shown) << column;
    }
    // Index 2 counts from 0, so this is the Messages column. The integer division gives 266.
    EXPECT_EQ(grid->columnWidth(2), 4000 / 15);
    EXPECT_EQ(manager->cellText(rowOf("Zeta", "part.txt"), 6), "5");
    EXPECT_EQ(manager->cellText(rowOf("Zeta", "part.txt"), 4), "acc");
    // Only the end of the path is compared, since the folder in front of it depends on where the
    // test runs.
    EXPECT_TRUE(manager->cellText(rowOf("Zeta", "part.txt"), 11).endsWith("/part.txt"));
    EXPECT_EQ(grid->toolTip(), "Right click for menu");
}

// Each case gives a message of list Zeta and the menu state expected for its sent count.
TEST_F(ManagerWindow, MessageMenuEnablingFollowsWhatWasSent)
{
    struct Case
    {
        QString message;
        bool send, restart, view;
    };
    // With nothing sent, or all 12 sent, the entry can be sent but not restarted. With 5 of 12
    // sent it can only be restarted. The empty message finds the list's own row, where adding a
    // message is the one command left.
    const Case cases[] = {{"never.txt", true, false, true},
                          {"part.txt", false, true, true},
                          {"full.txt", true, false, true},
                          {"", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        manager->rightClickCell(rowOf("Zeta", c.message), 3, QPoint(10, 10));
        EXPECT_TRUE(manager->mnuMsg->isVisible());
        EXPECT_EQ(manager->mnuSend->isEnabled(), c.send);
        EXPECT_EQ(manager->mnuRestart->isEnabled(), c.restart);
        // One flag serves three commands: viewing, removing and the delivery account all need just
        // a message in the row.
        EXPECT_EQ(manager->mnuViewMsg->isEnabled(), c.view);
        EXPECT_EQ(manager->mnuRemoveMsg->isEnabled(), c.view);
        EXPECT_EQ(manager->mnuViewBroadDelAcc->isEnabled(), c.view);
        EXPECT_TRUE(manager->mnuAddMsg->isEnabled());
        // Hidden again so that the visibility check of the next case proves a newly opened menu.
        manager->mnuMsg->hide();
    }
    EXPECT_EQ(manager->entryInHand().list, "Zeta");
    // The loop ended on the row without a message, so part.txt has to be taken in hand again
    // before the restart is triggered.
    manager->rightClickCell(rowOf("Zeta", "part.txt"), 3, QPoint(10, 10));
    manager->mnuMsg->hide();
    manager->mnuRestart->trigger();
    EXPECT_EQ(resent, QStringList{"part.txt:5/12"}); // the list's 12 members
}

TEST_F(ManagerWindow, RealRightClickOnTheGridSetsTheEntryInHand)
{
    QTableWidget* grid = manager->itGrid1;
    const int row = rowOf("Zeta", "part.txt");
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 2));
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_TRUE(manager->mnuMsg->isVisible());
    const BroadcastEntry& entry = manager->entryInHand();
    EXPECT_EQ(entry.group, "G");
    EXPECT_EQ(entry.list, "Zeta");
    EXPECT_EQ(entry.message, "part.txt");
    EXPECT_EQ(entry.totalSent, "5");
    EXPECT_EQ(entry.deliveryAccount, "acc");
    EXPECT_TRUE(entry.filename.endsWith("/part.txt"));
    EXPECT_TRUE(manager->mnuRestart->isEnabled());
    EXPECT_EQ(grid->verticalHeaderItem(row - 1)->background().color(),
              grid->palette().color(QPalette::Highlight));
    manager->mnuMsg->hide();

    const QRect listCell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, listCell.center());
    EXPECT_TRUE(manager->mnuList->isVisible());
    EXPECT_EQ(manager->selectedList(), "Alpha");
    EXPECT_TRUE(manager->mnuOpenList->isEnabled());
    EXPECT_TRUE(manager->mnuDelLst->isEnabled());
    // The marker of the earlier row is cleared when another row is pressed.
    EXPECT_EQ(grid->verticalHeaderItem(row - 1)->background().style(), Qt::NoBrush);
    manager->mnuList->hide();
}

// The press lands in the Total Sent column of a row that shows 5, yet the label says 12: the
// number comes from the list's members, not from the entry's sent count.
TEST_F(ManagerWindow, LeftPressShowsTheListsMemberCount)
{
    QTableWidget* grid = manager->itGrid1;
    const int row = rowOf("Zeta", "part.txt");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row - 1, 5)).center());
    EXPECT_EQ(manager->lblTotal->text(), "Zeta contains 12 emails.");
}

// A message needs a list to belong to. Without rows, the message column therefore answers with a
// hint, and the list column opens its menu with Add enabled and Open and Delete disabled.
TEST_F(ManagerWindow, EmptyGroupAsksForAListFirst)
{
    manager->showGroup("Other");
    manager->LoadEntries();
    EXPECT_EQ(manager->itGrid1->rowCount(), 0);
    // Rows count from 1 here, so 0 stands for a click that hit no row.
    manager->rightClickCell(0, 3, QPoint());
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please right click on the Email List column\r\nto insert a list first.");
    manager->rightClickCell(0, 2, QPoint());
    EXPECT_TRUE(manager->mnuList->isVisible());
    EXPECT_FALSE(manager->mnuOpenList->isEnabled());
    EXPECT_FALSE(manager->mnuDelLst->isEnabled());
    EXPECT_TRUE(manager->mnuAddList->isEnabled());
}

// Choosing the combo's last entry is a command and not a group. Repeating it must not open a
// second window.
TEST_F(ManagerWindow, AddGroupEntryOpensTheGroupWindowOnce)
{
    const int last = manager->itCombo1->count() - 1;
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is emitted by hand.
    manager->itCombo1->setCurrentIndex(last);
    emit manager->itCombo1->activated(last);
    emit manager->itCombo1->activated(last);
    int open = 0;
    // Each visible group window adds 1, as the bool converts to int; hidden ones are not counted.
    for (QWidget* widget : QApplication::topLevelWidgets())
        open += qobject_cast<frmBroadGrp*>(widget) && widget->isVisible();
    EXPECT_EQ(open, 1);
    frmBroadGrp* window = openWindow<frmBroadGrp>();
    ASSERT_TRUE(window);
    window->txtbroadName->setText("New one");
    // click() fails on a disabled button, so the button is enabled directly and the test does not
    // depend on how the window reacts to setText.
    window->cmdOK->setEnabled(true);
    click(window->cmdOK);
    // The manager moves on to the group just created, whose grid is still empty.
    EXPECT_EQ(manager->itCombo1->currentText(), "New one");
    EXPECT_EQ(manager->itGrid1->rowCount(), 0);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The broadcast group, New one has been created successfully.");
}

// Stepping through the groups with the arrow keys passes over the command entry; Enter on it
// opens the group window, and Cancel there brings back the group shown before.
TEST_F(ManagerWindow, ArrowKeysPassOverTheAddGroupEntryAndEnterOpensIt)
{
    const auto groupWindows = [] {
        int open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            open += qobject_cast<frmBroadGrp*>(widget) && widget->isVisible();
        return open;
    };
    QComboBox* combo = manager->itCombo1;
    manager->showGroup("Other");
    manager->LoadEntries();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), frmBroadMgr::addGroupEntry());
    EXPECT_EQ(groupWindows(), 0);
    // Nothing acts on the command entry as if it were a group.
    click(manager->cmdAddList);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please select a broadcast group before you continue.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentText(), "Other");
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(groupWindows(), 1);
    frmBroadGrp* window = openWindow<frmBroadGrp>();
    ASSERT_TRUE(window);
    click(window->cmdCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(groupWindows(), 0);
    EXPECT_EQ(combo->currentText(), "Other");
    EXPECT_EQ(manager->currentGroup(), "Other");

    // From G, the group with entries: back on G with its rows after Cancel.
    manager->showGroup("G");
    manager->LoadEntries();
    const int rows = manager->itGrid1->rowCount();
    ASSERT_GT(rows, 0);
    combo->setCurrentIndex(combo->count() - 1);
    emit combo->activated(combo->count() - 1); // picked from the open list
    ASSERT_EQ(groupWindows(), 1);
    openWindow<frmBroadGrp>()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->currentText(), "G");
    EXPECT_EQ(manager->itGrid1->rowCount(), rows);
}

// "Add a message" knows its list before the file picker: the group's only list, or the row
// chosen; with several lists and none chosen it says so at once.
TEST_F(ManagerWindow, AddingAMessageSettlesTheListBeforeThePicker)
{
    manager->itGrid1->setCurrentCell(-1, -1);
    click(manager->cmdAddMsg);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please choose the list for this message first: click its row in the grid.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ASSERT_EQ(EntryService::addList("Other", "Alpha"), EntryService::AddOutcome::Added);
    manager->showGroup("Other");
    manager->LoadEntries();
    manager->itGrid1->setCurrentCell(-1, -1);
    ScriptedDialogs::get().clear();
    click(manager->cmdAddMsg);
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty()) << shownTexts().join("|").toStdString();
    QWidget* picker = QApplication::activeModalWidget();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->objectName(), "frmBroadAddMsg");
    EXPECT_EQ(manager->entryInHand().list, "Alpha");
}

// Next hands the new group on to the account wizard; when the wizard closes, the group window
// goes too instead of staying behind it greyed, and the manager shows the new group.
TEST_F(ManagerWindow, TheGroupWindowGoesWithTheAccountWizard)
{
    manager->createGroup();
    frmBroadGrp* window = openWindow<frmBroadGrp>();
    ASSERT_TRUE(window);
    QTest::keyClicks(window->txtbroadName, "Spring");
    click(window->cmdNext);
    frmBroDelAcc* wizard = openWindow<frmBroDelAcc>();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(manager->itCombo1->currentText(), "Spring");
    wizard->close();
    QApplication::processEvents();
    EXPECT_FALSE(openWindow<frmBroDelAcc>());
    EXPECT_FALSE(openWindow<frmBroadGrp>());
}

// Removing an entry asks first, naming it and what goes with it; No is the default, so a key
// pressed by accident removes nothing.
TEST_F(ManagerWindow, RemoveListAndMessage)
{
    manager->rightClickCell(rowOf("Zeta", "part.txt"), 3, QPoint());
    manager->mnuRemoveMsg->trigger(); // the default answer
    EXPECT_NE(rowOf("Zeta", "part.txt"), -1);
    const ScriptedDialogs::Shown asked = ScriptedDialogs::get().shown().last();
    EXPECT_TRUE(asked.text.startsWith("Remove the message \"part.txt\" of the list \"Zeta\" "
                                      "from the broadcast group, with the record of its 5 "
                                      "copies sent?"))
        << asked.text.toStdString();
    EXPECT_EQ(asked.title, "Remove a message");
    EXPECT_EQ(asked.buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(asked.answer, Dialogs::Answer::No);

    ScriptedDialogs::get().answer(Dialogs::Answer::Yes);
    manager->mnuRemoveMsg->trigger();
    EXPECT_EQ(rowOf("Zeta", "part.txt"), -1);
    EXPECT_NE(rowOf("Zeta", ""), -1);

    manager->rightClickCell(rowOf("Zeta", ""), 2, QPoint());
    manager->mnuDelLst->trigger();
    EXPECT_NE(rowOf("Zeta", ""), -1);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Remove the list \"Zeta\" and its 2 messages from the broadcast group \"G\"? "
              "The record of what was sent for them goes too; the list itself and its members "
              "stay.");
    EXPECT_EQ(ScriptedDialogs::get().shown().last().answer, Dialogs::Answer::No);
    ScriptedDialogs::get().answer(Dialogs::Answer::Yes);
    manager->mnuDelLst->trigger();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "The list 'Zeta' has been deleted successfully.");
    EXPECT_EQ(manager->itGrid1->rowCount(), 1);
}

// The file and the account are checked before a route is called, so a failed check must leave the
// recorded entries unchanged.
TEST_F(ManagerWindow, SendChecksTheFileAndTheAccountBeforeTheHook)
{
    manager->rightClickCell(rowOf("Zeta", "never.txt"), 3, QPoint());
    manager->mnuSend->trigger();
    EXPECT_EQ(sent, QStringList{"G/Zeta/never.txt"});

    // The entry in hand stays the same and only its file disappears, so the second trigger has to
    // look at the disk again.
    QFile::remove(TestHome::scratchFolder() + "/never.txt");
    manager->mnuSend->trigger();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Broadcast manager could not find the message, please make sure that the message "
              "exists.");

    // A deleted account: the warning, then the selection window in its replace flow.
    manager->rightClickCell(rowOf("Zeta", "part.txt"), 3, QPoint());
    // Removed after the right click, so the entry in hand still names an account that no longer
    // exists when the restart is triggered.
    AccountService::remove("acc");
    ASSERT_EQ(AccountService::create(TestData::account("spare")),
              AccountService::SaveOutcome::Saved);
    manager->mnuRestart->trigger();
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Delivery Account");
    frmBroadSelDelAcc* selection = openWindow<frmBroadSelDelAcc>();
    ASSERT_TRUE(selection);
    EXPECT_TRUE(selection->replaceFlow());
    // With "acc" gone, "spare" is the only account left, so row 0 is that one.
    selection->lstName->setCurrentRow(0);
    // In this flow cmdBack is the button that takes the selected account and closes the window.
    click(selection->cmdBack);
    EXPECT_FALSE(openWindow<frmBroadSelDelAcc>());
    // The new account goes to the entry in hand alone. full.txt keeps the name "acc", although
    // that account is gone.
    EXPECT_EQ(manager->cellText(rowOf("Zeta", "part.txt"), 4), "spare");
    EXPECT_EQ(manager->cellText(rowOf("Zeta", "full.txt"), 4), "acc");

    // Choosing a replacement does not restart the send by itself; the command has to be given
    // again.
    EXPECT_TRUE(resent.isEmpty());
    manager->rightClickCell(rowOf("Zeta", "part.txt"), 3, QPoint());
    manager->mnuRestart->trigger();
    EXPECT_EQ(resent, QStringList{"part.txt:5/12"});
}

TEST_F(ManagerWindow, EditGroupWindowDescribesAndDeletes)
{
    manager->editGroups();
    frmEditBroadGrp* edit = openWindow<frmEditBroadGrp>();
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->cmdOK->isEnabled());
    EXPECT_FALSE(edit->cmdDel->isEnabled());
    edit->lstName->setCurrentRow(0);
    EXPECT_TRUE(edit->cmdDel->isEnabled());
    click(edit->cmdDel); // the default answer keeps the group
    EXPECT_EQ(GroupService::groupNames(), QStringList({"G", "Other"}));
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Delete the broadcast group \"G\" with its 2 lists and 3 messages, and the record "
              "of what was sent for them?");
    EXPECT_EQ(ScriptedDialogs::get().shown().last().answer, Dialogs::Answer::No);
    ScriptedDialogs::get().answer(Dialogs::Answer::Yes);
    click(edit->cmdDel);
    EXPECT_EQ(GroupService::groupNames(), QStringList{"Other"});
    EXPECT_EQ(manager->itCombo1->count(), 2);
    EXPECT_EQ(edit->lstName->count(), 1);
    click(edit->cmdOK); // nothing selected: closes without writing
    EXPECT_FALSE(openWindow<frmEditBroadGrp>());
}

// Nothing here calls LoadEntries: the grid and the combo have to follow the services' changes on
// their own.
TEST_F(ManagerWindow, ReloadsWhenTheServicesAnnounceChanges)
{
    // Another group's entries leave the grid alone; the shown group's reload it.
    TestData::numberedList("Beta", 1);
    ASSERT_EQ(EntryService::addList("Other", "Beta"), EntryService::AddOutcome::Added);
    EXPECT_EQ(rowOf("Beta", ""), -1);
    ASSERT_EQ(EntryService::addList("G", "Beta"), EntryService::AddOutcome::Added);
    EXPECT_EQ(rowOf("Beta", ""), 2); // after Alpha

    // Deleting a list in the catalogue takes its rows away.
    ListCatalog::remove("Zeta");
    EXPECT_EQ(rowOf("Zeta", "part.txt"), -1);
    // Before the removal there were six rows, four of them Zeta's, so Alpha and Beta remain.
    EXPECT_EQ(manager->itGrid1->rowCount(), 2);

    // A new group joins the combo; the group shown stays.
    ASSERT_EQ(GroupService::create("Added", ""), GroupService::CreateOutcome::Created);
    EXPECT_GE(manager->itCombo1->findText("Added"), 0);
    EXPECT_EQ(manager->currentGroup(), "G");
}

// Runs without the fixture, so the database has no group when the manager opens.
TEST(ManagerWindowWithoutGroups, CheckEntryReadySaysNoGroupIsAvailable)
{
    frmBroadMgr manager;
    manager.show();
    BroadcastEntry entry;
    // The message file exists, so a refusal cannot be put down to a missing file.
    entry.filename = BroadcastFixtures::messageFile("news.txt");
    // The combo holds only the entry that adds a group.
    ASSERT_EQ(manager.itCombo1->count(), 1);
    // Index 0 is the entry that adds a group and -1 is no selection. Neither counts as a group.
    for (const int shown : {0, -1}) {
        manager.itCombo1->setCurrentIndex(shown);
        // Cleared in each pass, so that the text read below cannot be left over from the pass
        // before.
        ScriptedDialogs::get().clear();
        EXPECT_FALSE(manager.CheckEntryReady(entry));
        EXPECT_EQ(ScriptedDialogs::get().lastText(), "No Broadcast group available!");
    }
    closeAllWindows();
}

// Two programs on one database (two desktops of a team), on either engine: an entry another
// program adds is in the grid once the group is chosen again.
class ManagerWindowBesideAnotherProgram : public EngineTest
{
protected:
    void TearDown() override { closeAllWindows(); }
};
CORVANE_ON_BOTH_ENGINES(ManagerWindowBesideAnotherProgram);

TEST_P(ManagerWindowBesideAnotherProgram, ChoosingTheGroupAgainShowsTheOtherProgramsEntries)
{
    TestData::numberedList("Zeta", 3);
    TestData::numberedList("Beta", 2);
    ASSERT_EQ(GroupService::create("G", ""), GroupService::CreateOutcome::Created);
    ASSERT_EQ(EntryService::addList("G", "Zeta"), EntryService::AddOutcome::Added);
    QPointer<frmBroadMgr> manager = new frmBroadMgr;
    manager->show();
    ASSERT_EQ(manager->itGrid1->rowCount(), 1);

    // A second connection to the same database file. Its insert does not pass through
    // EntryService, so this program's manager hears nothing of it.
    Database other(Connections_DB::gConnection().filePath());
    other.exec("INSERT INTO mainBroadGroup (BroadGroup, [List], Message) VALUES ('G', 'Beta', '')");
    EXPECT_EQ(manager->itGrid1->rowCount(), 1); // nothing changes by itself

    // G is already the current group, so choosing it again changes no index. The reload has to
    // hang on activated, which is emitted by hand.
    manager->itCombo1->setCurrentIndex(manager->itCombo1->findText("G"));
    emit manager->itCombo1->activated(manager->itCombo1->currentIndex());
    ASSERT_EQ(manager->itGrid1->rowCount(), 2);
    // Beta sorts before Zeta although it was added later.
    EXPECT_EQ(manager->cellText(1, 2), "Beta");
    EXPECT_EQ(manager->cellText(2, 2), "Zeta");
    delete manager.data();
}

// "Send this message" on an entry that every member received already asks first, naming when
// it went out and to how many; No sends nothing, Yes sends it from the first member again. An
// entry never sent goes without a question.
TEST_F(ManagerWindow, SendingAnEntrySentToEveryoneAsksFirst)
{
    // The grid was loaded in SetUp, before this update. The question can name this date only if
    // the entry is read again afterwards.
    BroadcastFixtures::db().exec(
        "UPDATE mainBroadGroup SET [Date]='05/01/2024 10:15:00' WHERE Message='full.txt'");
    ScriptedDialogs& dialogs = ScriptedDialogs::get();
    const QString question = "This message was already sent on 05/01/2024 10:15:00 and received "
                             "by 12 members of the list Zeta.\r\nSend it again to every member "
                             "of the list?";

    // The number is the total of recorded sends after the pass, not the sends of that pass. No has
    // to come first: after a Yes the total would already be 1.
    const std::pair<Dialogs::Answer, int> answers[] = {{Dialogs::Answer::No, 0},
                                                       {Dialogs::Answer::Yes, 1}};
    for (const auto& [answer, opened] : answers) {
        // Makes the count of exactly one dialog below apply to this pass only.
        dialogs.clear();
        manager->rightClickCell(rowOf("Zeta", "full.txt"), 3, QPoint());
        manager->mnuMsg->hide();
        ASSERT_TRUE(manager->mnuSend->isEnabled());
        dialogs.answer(answer);
        manager->mnuSend->trigger();
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].text, question);
        EXPECT_EQ(dialogs.shown()[0].title, "Send this message");
        EXPECT_EQ(dialogs.shown()[0].buttons, Dialogs::Buttons::YesNo);
        EXPECT_EQ(sent.size(), opened);
    }

    dialogs.clear();
    manager->rightClickCell(rowOf("Zeta", "never.txt"), 3, QPoint());
    manager->mnuMsg->hide();
    manager->mnuSend->trigger();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // full.txt comes from the Yes above and never.txt from the send without a question; the No
    // left no trace.
    EXPECT_EQ(sent, QStringList({"G/Zeta/full.txt", "G/Zeta/never.txt"}));
}

// The entry commands without a mouse: the buttons act on the grid's current row, and the Menu
// key and Shift+F10 open the current cell's context menu.
TEST_F(ManagerWindow, ButtonsAndMenuKeysActOnTheCurrentRow)
{
    ContextMenuKeys::install(); // as the main window does
    QTableWidget* grid = manager->itGrid1;
    const int never = rowOf("Zeta", "never.txt");
    const int part = rowOf("Zeta", "part.txt");
    ASSERT_GT(never, 0);
    ASSERT_GT(part, 0);
    for (const QPushButton* button :
         {manager->cmdAddList, manager->cmdAddMsg, manager->cmdSend, manager->cmdRestart})
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    grid->setFocus();
    grid->setCurrentCell(never - 1, 2);
    click(manager->cmdSend);
    EXPECT_EQ(sent, QStringList{"G/Zeta/never.txt"});
    EXPECT_EQ(manager->entryInHand().message, "never.txt");

    grid->setCurrentCell(part - 1, 0);
    click(manager->cmdRestart);
    EXPECT_EQ(resent, QStringList{"part.txt:5/12"});

    // A row that was never sent has nothing to restart: the button says so.
    grid->setCurrentCell(never - 1, 2);
    click(manager->cmdRestart);
    EXPECT_EQ(resent.size(), 1);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              QString::fromUtf8("This message has not been sent yet, so there is nothing to "
                                "restart. Use \"Send\u2026\" to send it."));
    ScriptedDialogs::get().clear();

    QTest::keyClick(grid, Qt::Key_Menu);
    EXPECT_TRUE(manager->mnuMsg->isVisible());
    EXPECT_EQ(manager->entryInHand().message, "never.txt");
    manager->mnuMsg->hide();

    grid->setCurrentCell(rowOf("Alpha", "") - 1, 1);
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(manager->mnuList->isVisible());
    EXPECT_EQ(manager->selectedList(), "Alpha");
    manager->mnuList->hide();
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty()) << shownTexts().join("|").toStdString();
}

// "Send…" and "Restart or resend…" always do what the row allows: a run sent to the end can be
// sent again from Restart, a run sent part way continues from Send, and a list that lost a
// member after the run (more sent than it holds) can be sent again, never a negative balance.
TEST_F(ManagerWindow, SendAndRestartButtonsAlwaysDoWhatTheRowAllows)
{
    QTableWidget* grid = manager->itGrid1;
    grid->setFocus();
    grid->setCurrentCell(rowOf("Zeta", "full.txt") - 1, 2);
    click(manager->cmdRestart);
    EXPECT_EQ(resent, QStringList{"full.txt:12/12"});

    grid->setCurrentCell(rowOf("Zeta", "part.txt") - 1, 2);
    click(manager->cmdSend);
    EXPECT_EQ(resent, (QStringList{"full.txt:12/12", "part.txt:5/12"}));
    EXPECT_TRUE(sent.isEmpty());

    BroadcastFixtures::db().exec(
        "UPDATE mainBroadGroup SET TotalSent='13' WHERE Message='full.txt'");
    manager->LoadEntries();
    grid->setCurrentCell(rowOf("Zeta", "full.txt") - 1, 2);
    ScriptedDialogs::get().answer(Dialogs::Answer::Yes); // send it again
    click(manager->cmdSend);
    EXPECT_EQ(sent, QStringList{"G/Zeta/full.txt"});
}

// An empty group's grid offers to add a list in its body; a right click or the Menu key there
// opens the lists' menu with only Add enabled.
TEST_F(ManagerWindow, EmptyGridOffersToAddAList)
{
    ContextMenuKeys::install(); // as the main window does
    EXPECT_FALSE(manager->cmdEmptyAddList->isVisible());
    manager->showGroup("Other");
    manager->LoadEntries();
    ASSERT_EQ(manager->itGrid1->rowCount(), 0);
    EXPECT_TRUE(manager->cmdEmptyAddList->isVisible());
    EXPECT_EQ(manager->cmdEmptyAddList->text(), QString::fromUtf8("Add a list\u2026"));
    // click() returns while the modal window is still open, so the window is found and closed from
    // here. A window that ran its own event loop would hold the test at this line.
    click(manager->cmdEmptyAddList);
    QWidget* adder = QApplication::activeModalWidget();
    ASSERT_NE(adder, nullptr);
    EXPECT_EQ(adder->objectName(), "frmBroadAddLst");
    // Closed before the grid is used again, since Qt keeps input from windows behind a modal one.
    adder->close();
    QCoreApplication::processEvents();

    manager->itGrid1->setFocus();
    QTest::keyClick(manager->itGrid1, Qt::Key_Menu);
    EXPECT_TRUE(manager->mnuList->isVisible());
    EXPECT_TRUE(manager->mnuAddList->isEnabled());
    EXPECT_FALSE(manager->mnuOpenList->isEnabled());
    manager->mnuList->hide();

    // With no rows, the middle of the viewport belongs to no cell, so this is a right click on
    // empty space.
    QTest::mouseClick(manager->itGrid1->viewport(), Qt::RightButton, {},
                      manager->itGrid1->viewport()->rect().center());
    EXPECT_TRUE(manager->mnuList->isVisible());
    manager->mnuList->hide();
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty());
}

// What another program added is read again when the manager comes back to the front.
TEST_F(ManagerWindow, LookingAgainShowsAnotherProgramsEntriesAndKeepsTheRow)
{
    const int rows = manager->itGrid1->rowCount();
    manager->itGrid1->setCurrentCell(1, 2);
    Database other(Connections_DB::gConnection().filePath());
    other.exec("INSERT INTO mainBroadGroup (BroadGroup, [List], Message) VALUES ('G', 'Beta', '')");
    // Called directly here; a later test checks that returning to the window in the program has
    // the same effect.
    manager->lookAgain();
    EXPECT_EQ(manager->itGrid1->rowCount(), rows + 1);
    // The position is what is compared: index 1 is current before the reload and after it, while
    // the new row raises the count by one.
    EXPECT_EQ(manager->itGrid1->currentRow(), 1);
    EXPECT_EQ(manager->currentGroup(), "G");
}

// Tab leaves the grid at once (the arrows move from cell to cell) and comes round to the group.
TEST_F(ManagerWindow, TabLeavesTheGrid)
{
    manager->itGrid1->setCurrentCell(0, 1);
    manager->itGrid1->setFocus();
    QTest::keyClick(manager->itGrid1, Qt::Key_Down);
    EXPECT_EQ(manager->itGrid1->currentRow(), 1);
    // By default a QTableWidget uses Tab to move between cells. Here the focus must leave and the
    // current row must stay where the arrow key put it.
    QTest::keyClick(manager->itGrid1, Qt::Key_Tab);
    EXPECT_FALSE(manager->itGrid1->hasFocus());
    EXPECT_EQ(manager->itGrid1->currentRow(), 1);
}

// In the program, coming back to the manager is what makes it look again.
TEST(ManagerWindowInTheProgram, ComingBackToTheManagerReadsTheEntriesAgain)
{
    TestData::numberedList("Zeta", 3);
    TestData::numberedList("Beta", 2);
    ASSERT_EQ(GroupService::create("G", ""), GroupService::CreateOutcome::Created);
    ASSERT_EQ(EntryService::addList("G", "Zeta"), EntryService::AddOutcome::Added);
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuBroadcast"));
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->itGrid1->rowCount(), 1);
    // Another command comes in between, so that the second mnuBroadcast is a return to the manager
    // and not its first opening.
    ASSERT_TRUE(app.trigger("mnuSuppress"));

    Database other(Connections_DB::gConnection().filePath());
    other.exec("INSERT INTO mainBroadGroup (BroadGroup, [List], Message) VALUES ('G', 'Beta', '')");
    // Still one row, so the second row seen below can only come from the return.
    EXPECT_EQ(manager->itGrid1->rowCount(), 1);
    // The pointer from the first opening is used again afterwards, so the command must show the
    // existing manager and not build a new one.
    ASSERT_TRUE(app.trigger("mnuBroadcast"));
    EXPECT_EQ(manager->itGrid1->rowCount(), 2);
}

// Working on another list's entry in the manager (choosing it, its send announcing new counts)
// leaves the list editor on the list the user opened.
TEST(ManagerWindowInTheProgram, TheListEditorKeepsItsListWhileAnotherListIsSent)
{
    TestData::numberedList("Customers", 3);
    TestData::numberedList("Newsletter", 2);
    ASSERT_EQ(AccountService::create(TestData::account("acc")), AccountService::SaveOutcome::Saved);
    ASSERT_EQ(GroupService::create("G", ""), GroupService::CreateOutcome::Created);
    ASSERT_EQ(EntryService::addList("G", "Newsletter"), EntryService::AddOutcome::Added);
    BroadcastFixtures::messageFile("news.txt");
    ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "Newsletter", "news.txt", "acc")),
              EntryService::AddOutcome::Added);
    AppHarness app;
    app.main().routes().openListEditor("Customers");
    ASSERT_TRUE(app.trigger("mnuBroadcast"));
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    ASSERT_NE(manager, nullptr);
    manager->showGroup("G");
    manager->LoadEntries();
    // A list's own row sorts above its messages, so the last row is the one with news.txt.
    manager->itGrid1->setCurrentCell(manager->itGrid1->rowCount() - 1, 2);
    manager->itGrid1->setFocus();
    ContextMenuKeys::install();
    // Takes the Newsletter entry in hand by key, which is the moment when the editor could be
    // drawn to the other list.
    QTest::keyClick(manager->itGrid1, Qt::Key_Menu);
    EXPECT_EQ(manager->entryInHand().list, "Newsletter");
    manager->mnuMsg->hide();
    // What a run announces as it records its copies.
    emit ChangeNotifier::instance().entriesChanged("G");
    // Both signals are emitted by hand, so the announcements of a run are tested without sending
    // anything.
    emit ChangeNotifier::instance().membersChanged();
    QWidget* editor = app.main().childWindow("frmITGList");
    ASSERT_NE(editor, nullptr);
    // The editor is brought to the front and its events are handled before the title is read, so a
    // late refresh that switched the list would show up.
    app.main().showChild(editor);
    AppHarness::settle();
    EXPECT_EQ(editor->windowTitle(), "Customers List");
}

// "Schedule…" sets the time the entry starts by itself, in the zone chosen; the grid shows it.
TEST_F(ManagerWindow, ScheduleSetsTheStartAndTheGridShowsIt)
{
    manager->rightClickCell(rowOf("Zeta", ""), 3, QPoint());
    EXPECT_FALSE(manager->mnuSchedule->isEnabled()); // a list row has no message
    manager->mnuMsg->hide();
    manager->rightClickCell(rowOf("Zeta", "never.txt"), 3, QPoint());
    manager->mnuMsg->hide();
    ASSERT_TRUE(manager->mnuSchedule->isEnabled());
    EXPECT_EQ(manager->mnuSchedule->text(), "Schedule\u2026");
    manager->mnuSchedule->trigger();
    QPointer<frmBroadSchedule> dialog =
        qobject_cast<frmBroadSchedule*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->cmdUnschedule->isEnabled());

    // A time that is none in the zone is refused and the dialog stays.
    dialog->txtStart->clear();
    QTest::keyClicks(dialog->txtStart, "2099-03-29 02:30");
    dialog->cboZone->setCurrentText("Europe/Paris");
    click(dialog->cmdOK);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(ScriptedDialogs::get().lastText().startsWith("'2099-03-29 02:30' is not a time "
                                                             "of Europe/Paris"));
    dialog->txtStart->clear();
    QTest::keyClicks(dialog->txtStart, "2099-02-01 09:00");
    click(dialog->cmdOK);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()); // closed, and deleted with it
    const std::optional<ScheduledStart> start = EntrySchedule::find({"G", "Zeta", "never.txt"});
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(EntrySchedule::timeText(*start), "2099-02-01 09:00 Europe/Paris");

    EXPECT_EQ(manager->itGrid1->horizontalHeaderItem(11)->text(), "Scheduled Start");
    EXPECT_FALSE(manager->itGrid1->isColumnHidden(11));
    EXPECT_EQ(manager->cellText(rowOf("Zeta", "never.txt"), 12), "2099-02-01 09:00 Europe/Paris");
    EXPECT_EQ(manager->cellText(rowOf("Zeta", "part.txt"), 12), "");

    // Opened again, it shows the time and can take the schedule away.
    manager->rightClickCell(rowOf("Zeta", "never.txt"), 3, QPoint());
    manager->mnuMsg->hide();
    manager->mnuSchedule->trigger();
    dialog = qobject_cast<frmBroadSchedule*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtStart->text(), "2099-02-01 09:00");
    EXPECT_EQ(dialog->cboZone->currentText(), "Europe/Paris");
    click(dialog->cmdUnschedule);
    EXPECT_FALSE(EntrySchedule::find({"G", "Zeta", "never.txt"}).has_value());
    EXPECT_EQ(manager->cellText(rowOf("Zeta", "never.txt"), 12), "");
}
