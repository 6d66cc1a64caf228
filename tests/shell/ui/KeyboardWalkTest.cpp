// Every window by keyboard alone: its Tab order reaches each control, no two controls share an
// Alt letter, its grids' rows answer the menu keys, Enter and Delete, Enter presses its default
// button and Escape closes it.
#include "support/ui/KeyboardWalk.h"
#include "support/TestData.h"
#include "support/ui/AppHarness.h"

#include "broadcast/EntryService.h"
#include "broadcast/GroupService.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadAddLst.h"
#include "broadcast/ui/frmBroadAddMsg.h"
#include "broadcast/ui/frmBroadDelEdit.h"
#include "broadcast/ui/frmBroadGrp.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "broadcast/ui/frmBroadReturns.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "broadcast/ui/frmEditBroadGrp.h"
#include "lists/ui/frmITGList.h"
#include "messages/ui/FindReplaceDialog.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/frmData.h"
#include "messages/ui/frmInsertHyper.h"
#include "messages/ui/frmInsertTable.h"
#include "preflight/ui/frmPreflight.h"
#include "reports/ui/frmBroadReport.h"
#include "run/ui/SmtpDialogueView.h"
#include "run/ui/frmBroadResend.h"
#include "run/ui/frmBroadStatus.h"
#include "run/ui/frmSendTest.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/mdiList.h"
#include "support/ScratchFiles.h"

#include <QPushButton>
#include <functional>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The window a menu command opened: a modal dialog, or the active child window.
QWidget* openedBy(AppHarness& app, const QString& command)
{
    // A command that could not be triggered gives null, just as one that opened nothing does; the
    // Tab test reports both alike.
    if (!app.trigger(command))
        return nullptr;
    AppHarness::settle();
    // The dialog is asked for first because a child window can still be the active one of the area
    // beneath it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A child left over from an earlier command would be returned here as if this one had opened
    // it, so callers run closeEverything between commands.
    QMdiSubWindow* sub = app.main().mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void closeEverything(AppHarness& app)
{
    // Closing one window can bring up another, such as a question raised by a closing child, so
    // the sweep is repeated to catch what the round before left behind.
    for (int round = 0; round < 3; ++round) {
        // The loop ends only when no modal dialog is left, so it relies on close() taking each one
        // away.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            AppHarness::settle();
        }
        // subWindowList returns a list of its own, so closing children does not disturb the loop
        // over it.
        for (QMdiSubWindow* sub : app.main().mdiArea()->subWindowList())
            sub->close();
        AppHarness::settle();
    }
    // Objects released with deleteLater wait for a deferred delete event, which ordinary event
    // processing may hold back. Sending these events here destroys the closed windows before the
    // next one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The list, account and group the windows are opened on. Both menu tests call this before they
// start the harness, and clubEntry builds on the same three names.
void someData()
{
    TestData::numberedList("Customers", 3);
    TestData::storedAccount("Office");
    TestData::group("Club");
}

} // namespace

// Each window of the main menu: Tab, mnemonics and grid keys.
TEST(KeyboardWalk, EveryMenuWindowIsWalkedByTab)
{
    someData();
    AppHarness app;
    // Problems are gathered over all windows and checked once at the end, so a single run names
    // every window that fails instead of stopping at the first.
    QStringList problems;
    for (const QString& command : AppHarness::windowCommands(app.main())) {
        QWidget* window = openedBy(app, command);
        if (!window) {
            problems << command + ": opened no window";
            continue;
        }
        problems << KeyboardWalk::tabOrderProblems(window);
        problems << KeyboardWalk::mnemonicClashes(window);
        // Only the two menu keys are asked for here; the windows behind the menus are walked with
        // the helper's default keys.
        problems << KeyboardWalk::gridKeyProblems(window, {"Shift+F10", "Menu"});
        closeEverything(app);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

// Enter presses each menu window's default button; Escape closes each of them.
TEST(KeyboardWalk, EnterPressesTheDefaultAndEscapeClosesEveryMenuWindow)
{
    someData();
    AppHarness app;
    QStringList problems;
    for (const QString& command : AppHarness::windowCommands(app.main())) {
        if (QWidget* window = openedBy(app, command))
            problems << KeyboardWalk::enterProblems(window);
        closeEverything(app);
        // The window is opened a second time because pressing Enter may have closed or changed the
        // first one. Escape is thus tried on a window in its opening state.
        QWidget* window = openedBy(app, command);
        // A command that opens no window is passed over silently here, as the Tab test already
        // reports it. The name can still be read because the window is known not to have closed.
        if (window && !KeyboardWalk::escapeCloses(window))
            problems << command + ": Escape leaves " + window->objectName() + " open";
        closeEverything(app);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

namespace {

// A club with a list of three, an account and one message sent to one member.
BroadcastEntry clubEntry()
{
    someData();
    writeBytes(scratchPath("news.txt"), "Hello <<FirstName>>");
    const BroadcastEntry entry = TestData::entry("Club", "Customers", "news.txt", "Office");
    // The list joins the group before the message is added to that pair. EXPECT is used since
    // ASSERT returns without a value and cannot stand in a function that returns one.
    EXPECT_EQ(EntryService::addList("Club", "Customers"), EntryService::AddOutcome::Added);
    EXPECT_EQ(EntryService::addMessage(entry), EntryService::AddOutcome::Added);
    // One copy of three is recorded as sent, so the windows that show progress have a broadcast
    // partly done.
    TestData::sent("Club", "Customers", "news.txt", {"m0@x.org"});
    return entry;
}

// One window to walk: the name labels its problems and also picks out the status window in the
// Enter test, so renaming that one changes what is tested.
struct Opener
{
    const char* name;
    // Both arguments are passed to every opener, needed or not, so the tests can call them all in
    // the same way. The result is the widget to walk, or null if none opened.
    std::function<QWidget*(AppHarness&, const BroadcastEntry&)> open;
};

// Relies on openModal returning while the dialog is still up; the caller goes on to send it keys
// and closes it through closeEverything.
QWidget* modal(QDialog* dialog)
{
    WindowToolbox::openModal(dialog);
    AppHarness::settle();
    return dialog;
}

// The counterpart of modal() for a window that is shown as a child; the content widget is
// returned, not the frame around it.
QWidget* child(QWidget* window)
{
    WindowToolbox::showWindow(window);
    AppHarness::settle();
    return window;
}

// The account's wizard on a page, reached by its Next buttons as a user reaches it.
QWidget* accountWizardAt(int page, const BroadcastEntry& entry)
{
    auto* wizard = new frmBroDelAcc(frmBroDelAcc::Flow::View, entry);
    modal(wizard);
    // The page is read again before each click, so the buttons beyond the target are left alone.
    // If the wizard starts on page 1 and each click moves one page, page 3 takes two clicks and
    // page 4 all three.
    for (QPushButton* next : {wizard->cmdNext, wizard->cmdNext2, wizard->cmdNext3}) {
        if (wizard->page() < page)
            next->click();
    }
    AppHarness::settle();
    return wizard;
}

// The windows opened from other windows, each as its opener opens it.
const QList<Opener>& deepWindows()
{
    using Flow = frmBroDelAcc::Flow;
    // Built once and shared by both tests below. The lambdas capture nothing, so no harness or
    // entry of one test is carried into the other.
    static const QList<Opener> openers = {
        {"list editor",
         [](AppHarness& app, const BroadcastEntry&) {
             app.main().routes().openListEditor("Customers");
             AppHarness::settle();
             // The walk needs the editor itself, so the widget inside the active frame is
             // returned.
             return app.main().mdiArea()->activeSubWindow()->widget();
         }},
        {"manager",
         [](AppHarness& app, const BroadcastEntry&) {
             app.trigger("mnuBroadcast");
             AppHarness::settle();
             // trigger only says whether the command ran, so the manager is fetched from the main
             // window that owns it.
             auto* manager = app.main().owned<frmBroadMgr>();
             // The group is chosen before the entries are loaded, so that the grid can show the
             // entry stored by clubEntry and its row keys have a row to act on.
             manager->showGroup("Club");
             manager->LoadEntries();
             return static_cast<QWidget*>(manager);
         }},
        {"create group", [](AppHarness&, const BroadcastEntry&) { return modal(new frmBroadGrp); }},
        {"edit group",
         [](AppHarness&, const BroadcastEntry&) { return modal(new frmEditBroadGrp); }},
        {"account wizard",
         [](AppHarness&, const BroadcastEntry&) {
             return modal(new frmBroDelAcc(Flow::CreateFromMenu));
         }},
        {"account wizard, server page",
         [](AppHarness&, const BroadcastEntry& entry) { return accountWizardAt(3, entry); }},
        {"account wizard, options page",
         [](AppHarness&, const BroadcastEntry& entry) { return accountWizardAt(4, entry); }},
        {"edit account",
         [](AppHarness&, const BroadcastEntry&) { return modal(new frmBroadDelEdit); }},
        {"add a list",
         [](AppHarness&, const BroadcastEntry&) { return modal(new frmBroadAddLst("Club")); }},
        {"add a message",
         [](AppHarness&, const BroadcastEntry&) {
             return modal(new frmBroadAddMsg("Club", "Customers"));
         }},
        {"choose an account",
         [](AppHarness&, const BroadcastEntry& entry) {
             return modal(new frmBroadSelDelAcc(frmBroadSelDelAcc::Flow::AddMessage, entry));
         }},
        {"message header",
         [](AppHarness&, const BroadcastEntry& entry) {
             return modal(new frmBroadMsg(frmBroadMsg::Mode::View, entry));
         }},
        {"status",
         [](AppHarness&, const BroadcastEntry& entry) {
             return modal(new frmBroadStatus(entry.key()));
         }},
        {"restart",
         [](AppHarness&, const BroadcastEntry& entry) {
             return modal(new frmBroadResend(entry.key(), "1", 3));
         }},
        {"preflight",
         [](AppHarness&, const BroadcastEntry& entry) {
             return modal(new frmPreflight(entry.key()));
         }},
        {"test copy",
         [](AppHarness&, const BroadcastEntry& entry) {
             return modal(new frmSendTest(entry.key()));
         }},
        {"report",
         [](AppHarness&, const BroadcastEntry& entry) {
             // The report is opened as a child window, so closeEverything finds it among the
             // area's children and not among the modal dialogs.
             return child(new frmBroadReport(entry.key()));
         }},
        {"insert table",
         [](AppHarness& app, const BroadcastEntry&) {
             // The dialog needs an editor to insert into. The main window is its parent and
             // destroys it at the end of the test, since closing the dialog does not reach it.
             return modal(new frmInsertTable(new RichTextControl(&app.main())));
         }},
        {"insert link",
         [](AppHarness& app, const BroadcastEntry&) {
             return modal(new frmInsertHyper(new RichTextControl(&app.main())));
         }},
        {"about", [](AppHarness&, const BroadcastEntry&) { return modal(new frmAbout); }},
        {"returns", [](AppHarness&, const BroadcastEntry&) { return modal(new frmBroadReturns); }},
        {"SMTP dialogue",
         [](AppHarness& app, const BroadcastEntry&) {
             return modal(new SmtpDialogueView(&app.main()));
         }},
        {"preview",
         [](AppHarness& app, const BroadcastEntry&) {
             // The brackets of the merge field are escaped because the text is HTML; unescaped,
             // they would be read as a tag.
             return modal(new frmData(&app.main(), frmData::Html, "Customers",
                                      "<p>Hello &lt;&lt;FirstName&gt;&gt;</p>"));
         }},
        {"find and replace",
         [](AppHarness& app, const BroadcastEntry&) {
             auto* editor = new RichTextControl(&app.main());
             // show both creates the dialog and opens it, so this opener settles by itself and
             // does not go through modal().
             QWidget* dialog = FindReplaceDialog::show(*editor, FindReplaceDialog::Replace);
             AppHarness::settle();
             return dialog;
         }},
    };
    return openers;
}

} // namespace

// The windows opened from other windows: Tab, mnemonics and their grids' row keys.
TEST(KeyboardWalk, EveryWindowBehindTheMenusIsWalkedByTab)
{
    // The stored data comes first, so the program starts with the group, list and message already
    // there.
    const BroadcastEntry entry = clubEntry();
    AppHarness app;
    QStringList problems;
    for (const Opener& opener : deepWindows()) {
        QWidget* window = opener.open(app, entry);
        if (!window) {
            problems << QString::fromLatin1(opener.name) + ": opened no window";
            continue;
        }
        problems << KeyboardWalk::tabOrderProblems(window);
        problems << KeyboardWalk::mnemonicClashes(window);
        // No keys are named, so the helper's own default set is tried on the rows.
        problems << KeyboardWalk::gridKeyProblems(window);
        closeEverything(app);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

// Enter presses their default buttons; Escape closes each of them.
TEST(KeyboardWalk, EnterAndEscapeInEveryWindowBehindTheMenus)
{
    const BroadcastEntry entry = clubEntry();
    AppHarness app;
    QStringList problems;
    for (const Opener& opener : deepWindows()) {
        // A broadcast starts only by its own button, never by Enter in the To box.
        if (QWidget* window = opener.open(app, entry); window && QString(opener.name) != "status")
            problems << KeyboardWalk::enterProblems(window);
        closeEverything(app);
        // The status window is left out of the Enter check only; it is opened again here and must
        // close on Escape like the rest.
        QWidget* window = opener.open(app, entry);
        if (window && !KeyboardWalk::escapeCloses(window))
            problems << QString::fromLatin1(opener.name) + ": Escape leaves it open";
        closeEverything(app);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}
