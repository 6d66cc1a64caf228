// The list windows driven through their controls, offscreen.
#include "datastore/Connections_DB.h"
#include "lists/ColumnLabels.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"
#include "lists/MemberService.h"
#include "lists/MemberTableModel.h"
#include "lists/ui/frmColumns.h"
#include "lists/ui/frmCreate.h"
#include "lists/ui/frmGloSrc.h"
#include "lists/ui/frmITGList.h"
#include "lists/ui/frmMerge.h"
#include "lists/ui/frmOpen.h"
#include "lists/ui/frmValidate.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/listMgr_UI.h"
#include "shell/ui/mdiList.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include "support/TestData.h"
#include "support/TestHome.h"
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::ScriptedDialogs;
namespace TestData = corvane::test::TestData;
using Answer = corvane::Dialogs::Answer;

namespace {

// A list whose members have these addresses and first names "F " + address.
void listWith(const QString& name, const QStringList& addresses)
{
    QList<TestData::Member> members;
    for (const QString& address : addresses)
        members << TestData::Member{address, QStringLiteral("F ") + address};
    // No description is passed here, yet the open window test expects "about One" for the list
    // "One". That text comes from TestData::list, so changing it there breaks that test.
    TestData::list(name, members);
}

// Returns null when no row has exactly this text. The merge window test uses that to check that a
// newly created list has appeared; callers that use the item directly must have created the list
// first.
QListWidgetItem* itemNamed(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A window shown on its own, as a window is without the main window.
template <class Window> Window* shown(Window* window)
{
    WindowToolbox::showWindow(window);
    return window;
}

// The list editor on its own, shown on list: the open one, else a new one.
frmITGList* showList(const QString& list)
{
    // One editor serves a whole test: a second call switches the open editor to another list
    // instead of making a new window. The undo test depends on this, because only a reused editor
    // could carry deleted members from one list into the next.
    frmITGList* editor = WindowToolbox::openWindow<frmITGList>();
    if (!editor)
        editor = shown(new frmITGList);
    editor->setList(list);
    editor->Refresh();
    return editor;
}

// The menu item's window, as the main window keeps it.
template <class Window> Window* openFromMenu(AppHarness& app, const char* item)
{
    // A failed command is recorded but does not stop the test, since the ASSERT macros of
    // GoogleTest cannot be used in a function that returns a value. Callers therefore assert on
    // the returned pointer before they use it.
    EXPECT_TRUE(app.trigger(QString::fromLatin1(item))) << item;
    return app.main().owned<Window>();
}

// Ends a test that used showList, so that the next showList builds its own editor instead of
// finding this one. Does nothing when no editor is open. The events are run after close so that
// what closing leaves in the queue is done before the test returns.
void closeEditor()
{
    if (frmITGList* editor = WindowToolbox::openWindow<frmITGList>())
        editor->close();
    QCoreApplication::processEvents();
}

} // namespace

TEST(frmCreateWindow, CreatesAListAndOpensTheEditor)
{
    listWith("Friends", {});
    AppHarness app;
    frmCreate* window = openFromMenu<frmCreate>(app, "mnuCreate");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Create a list");
    QTest::mouseClick(window->cmdOK, Qt::LeftButton); // empty name: nothing
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty());

    // The stored list is "Friends", so refusing "FRIENDS" shows that list names are compared
    // without regard to case.
    QTest::keyClicks(window->txtListName, "FRIENDS");
    QTest::mouseClick(window->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "This list already exists, please enter a new list name.");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "List Manager");
    // The emptied box matters to the next step too: keyClicks types into whatever text is there,
    // so a name left behind would become part of the new one.
    EXPECT_TRUE(window->txtListName->text().isEmpty());

    // The apostrophe checks that a name with a quote character survives being stored, looked up
    // and shown in the editor's title.
    QTest::keyClicks(window->txtListName, "O'Neil's");
    QTest::keyClicks(window->txtDesc, "my list");
    QTest::mouseClick(window->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ListCatalog::description("O'Neil's"), "my list");
    ASSERT_NE(app.main().owned<frmITGList>(), nullptr);
    EXPECT_EQ(app.main().owned<frmITGList>()->windowTitle(), "O'Neil's List");
    // The menu keeps one create window: a second command brings it to the front.
    AppHarness::settle();
    frmCreate* again = openFromMenu<frmCreate>(app, "mnuCreate");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(openFromMenu<frmCreate>(app, "mnuCreate"), again);
}

// Opened by another window than the main window's menu (the import window), the create window
// only reports the new list to its opener: no list editor opens.
TEST(frmCreateWindow, ImportModeDoesNotOpenTheEditorAndClearsTheMode)
{
    AppHarness app;
    frmCreate* window = shown(new frmCreate);
    QString reported;
    // The lambda writes to a local of this test, so the signal may only arrive while the test
    // runs. With the window as context object, the connection ends when the window is destroyed.
    QObject::connect(window, &frmCreate::listCreated, window,
                     [&](const QString& name) { reported = name; });
    QTest::keyClicks(window->txtListName, "New");
    QTest::mouseClick(window->cmdOK, Qt::LeftButton);
    AppHarness::settle();
    EXPECT_EQ(reported, "New");
    // The editor is looked for in two ways, as an owned window and as a child window by name, so
    // that one opened by either route would be noticed.
    EXPECT_EQ(app.main().owned<frmITGList>(), nullptr);
    EXPECT_EQ(app.main().childWindow("frmITGList"), nullptr);
    EXPECT_EQ(app.main().owned<frmCreate>(), nullptr);
    EXPECT_TRUE(ListCatalog::exists("New"));
}

TEST(frmOpenWindow, OpensTheChosenListAndDeletesInDeleteMode)
{
    AppHarness app;
    frmOpen* empty = openFromMenu<frmOpen>(app, "mnuOpen");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->windowTitle(), "Email Lists - 0 available");
    QTest::mouseClick(empty->cmdOpen, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Please select a list before you continue.");
    empty->close();

    listWith("One", {"a@x.com", "b@x.com"});
    listWith("Two's", {"c@x.com"});
    frmOpen* window = openFromMenu<frmOpen>(app, "mnuOpen");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Email Lists - 2 available");
    EXPECT_FALSE(window->cmdDel->isVisible());
    // With the focus in the names the first list is current: its description shows with its
    // own count beside it, never a count of 0 that belongs to no list.
    window->lstName->setFocus();
    // Effects of the focus change can go through the event queue, so it is run before the current
    // item is read.
    QApplication::processEvents();
    ASSERT_NE(window->lstName->currentItem(), nullptr);
    EXPECT_EQ(window->txtDesc->toPlainText(), "about One");
    EXPECT_EQ(window->lblTotal->text(), "Total Emails: 2");
    QListWidgetItem* two = itemNamed(window->lstName, "Two's");
    window->lstName->setCurrentItem(two);
    // QListWidget emits itemClicked for real mouse clicks only, not when the current item is set
    // by code. The test emits it by hand to reach the window's click handling, here and in the
    // other list tests.
    emit window->lstName->itemClicked(two);
    EXPECT_EQ(window->lblTotal->text(), "Total Emails: 1");
    EXPECT_TRUE(window->lblTotal->isVisible());
    EXPECT_EQ(window->txtDesc->toPlainText(), "about Two's");
    QTest::mouseClick(window->cmdOpen, Qt::LeftButton);
    ASSERT_NE(app.main().owned<frmITGList>(), nullptr);
    // The label pads the name with a space on each side, unlike the window title, which is the
    // bare name followed by "List".
    EXPECT_EQ(app.main().owned<frmITGList>()->lblListName->text(), " Two's ");
    app.main().owned<frmITGList>()->close();
    AppHarness::settle();

    // The same window class serves both menu items. Opened by mnuOpen it hides cmdDel, opened by
    // mnuDelete it hides cmdOpen and changes its title and prompt.
    frmOpen* remover = openFromMenu<frmOpen>(app, "mnuDelete");
    ASSERT_NE(remover, nullptr);
    EXPECT_EQ(remover->windowTitle(), "Delete a list");
    EXPECT_EQ(remover->lblTitle->text(), "Select a list to delete");
    EXPECT_TRUE(remover->cmdDel->isVisible());
    EXPECT_FALSE(remover->cmdOpen->isVisible());
    QListWidgetItem* one = itemNamed(remover->lstName, "One");
    emit remover->lstName->itemClicked(one);
    // The question names the list and its members; Enter (the default, No) keeps it.
    remover->cmdDel->setFocus();
    // Space presses a focused button in Qt. No answer was scripted for the question, so the
    // default is recorded as the answer and both lists remain.
    QTest::keyClick(remover->cmdDel, Qt::Key_Space);
    EXPECT_EQ(ListCatalog::names().size(), 2);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              QString("Delete the list \"One\" and its %1 members?\n\nAll data in the list will "
                      "be permanently deleted.")
                  .arg(ListCatalog::memberCount("One")));
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Delete a list");
    EXPECT_EQ(ScriptedDialogs::get().shown().last().answer, Answer::No);
    // The answer has to be set before the click, because the question is asked and answered while
    // mouseClick is still running.
    ScriptedDialogs::get().answer(Answer::Yes);
    QTest::mouseClick(remover->cmdDel, Qt::LeftButton);
    EXPECT_EQ(ListCatalog::names(), QStringList{"Two's"});
    EXPECT_EQ(remover->lstName->count(), 1);
    // "Two's" is still there with one member, so the 0 is not its count: after a deletion the
    // label no longer belongs to a chosen list.
    EXPECT_EQ(remover->lblTotal->text(), "Total Emails: 0");
}

// Follows one list through its row count: 2 at the start, 3 after Add New, 4 after Enter on valid
// rows, 3 after the refresh, then 2 and 1 by the two ways of deleting. Each step starts from the
// rows the step before it left, so the order cannot be changed without new numbers.
TEST(frmITGListWindow, CounterAddNewEnterRuleDeleteAndPurge)
{
    listWith("L", {"a@x.com", "b@x.com"});
    frmITGList* editor = showList("L");
    // txtMax is the number of rows and txtCurrent is the current row counted from 1, so model row
    // 0 shows as "1".
    EXPECT_EQ(editor->txtMax->text(), "2");
    EXPECT_EQ(editor->txtCurrent->text(), "1");
    EXPECT_TRUE(editor->cmdDel->isEnabled());
    EXPECT_EQ(editor->rowMarker(0), frmITGList::currentMarkerColor());
    EXPECT_EQ(editor->rowMarker(1), frmITGList::markerColor());

    // Add New: a new last row with the list's name, the counter grows, Add New waits.
    QTest::mouseClick(editor->cmdAddField, Qt::LeftButton);
    EXPECT_EQ(editor->txtMax->text(), "3");
    EXPECT_EQ(editor->itGrid1->currentIndex().row(), 2);
    EXPECT_EQ(editor->rowMarker(2), frmITGList::currentMarkerColor());
    // Add New stays disabled while the new row has no address, which keeps blank rows from piling
    // up. It is enabled again after the refresh below.
    EXPECT_FALSE(editor->cmdAddField->isEnabled());
    EXPECT_EQ(editor->model()->text(2, MemberColumns::ListId), "L");

    // Enter on a valid row while the last row is blank: the message with an empty address.
    editor->itGrid1->setCurrentIndex(editor->model()->index(0, MemberColumns::EmailAdd));
    QTest::keyClick(editor->itGrid1, Qt::Key_Return);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "You have entered an invalid email address.\r\n");
    EXPECT_EQ(editor->model()->rowCount(), 3);

    // Enter on an invalid row names its text.
    editor->model()->setData(editor->model()->index(2, MemberColumns::EmailAdd), "nobody");
    editor->itGrid1->setCurrentIndex(editor->model()->index(2, MemberColumns::EmailAdd));
    QTest::keyClick(editor->itGrid1, Qt::Key_Return);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "You have entered an invalid email address.\r\nnobody");

    // Both valid: a new member starts.
    editor->model()->setData(editor->model()->index(2, MemberColumns::EmailAdd), "c@x.com");
    // Row 2 is still current from the step before, and its address is now valid. With no blank row
    // left, Enter appends a fourth one.
    QTest::keyClick(editor->itGrid1, Qt::Key_Return);
    EXPECT_EQ(editor->model()->rowCount(), 4);
    EXPECT_EQ(editor->txtMax->text(), "4");
    // The count from the catalog includes the row just started, so a new member is stored at once,
    // before it has an address. That is why the refresh below has something to purge.
    EXPECT_EQ(ListCatalog::memberCount("L"), 4);

    // Refresh purges the address-less row.
    QTest::mouseClick(editor->cmdRefesh, Qt::LeftButton);
    EXPECT_EQ(editor->txtMax->text(), "3");
    EXPECT_TRUE(editor->cmdAddField->isEnabled());

    // The Delete key removes the current member without a question.
    const int asked = ScriptedDialogs::get().shown().size();
    editor->itGrid1->setCurrentIndex(editor->model()->index(0, MemberColumns::EmailAdd));
    QTest::keyClick(editor->itGrid1, Qt::Key_Delete);
    EXPECT_EQ(ScriptedDialogs::get().shown().size(), asked);
    EXPECT_EQ(ListCatalog::memberCount("L"), 2);
    EXPECT_EQ(editor->txtMax->text(), "2");
    // No row is chosen again before this click: the deletion above must itself leave a current
    // row, or the button would have nothing to remove.
    QTest::mouseClick(editor->cmdDel, Qt::LeftButton);
    EXPECT_EQ(ListCatalog::memberCount("L"), 1);

    editor->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowToolbox::openWindow<frmITGList>(), nullptr);
}

TEST(frmITGListWindow, EmptyListSearchSortAndValidate)
{
    listWith("Empty", {});
    frmITGList* editor = showList("Empty");
    EXPECT_EQ(editor->txtCurrent->text(), "0");
    EXPECT_EQ(editor->txtMax->text(), "0");
    EXPECT_FALSE(editor->cmdDel->isEnabled());

    listWith("L", {"zed@a.com", "o'neil@c.com", "amy@b.com", "bad", "amy@b.com"});
    editor = showList("L");
    EXPECT_EQ(editor->windowTitle(), "L List");

    QTest::mouseClick(editor->cmdSearch, Qt::LeftButton);
    EXPECT_FALSE(editor->picSearch->isHidden());
    QTest::keyClicks(editor->txtSearch, "o'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(editor->model()->text(0, MemberColumns::EmailAdd), "o'neil@c.com");
    EXPECT_EQ(editor->txtMax->text(), "1"); // the counter counts what the search found
    EXPECT_EQ(editor->txtCurrent->text(), "1");
    // Any part of the address is found, not only its beginning.
    editor->txtSearch->clear();
    QTest::keyClicks(editor->txtSearch, "@B.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->model()->rowCount() == 2; }, 5000));
    EXPECT_EQ(editor->model()->text(0, MemberColumns::EmailAdd), "amy@b.com");
    EXPECT_EQ(editor->txtMax->text(), "2");
    QTest::mouseClick(editor->cmdClose, Qt::LeftButton);
    EXPECT_TRUE(editor->picSearch->isHidden());
    // Closing the search panel also drops its filter, so all five members are back without a
    // refresh.
    EXPECT_EQ(editor->model()->rowCount(), 5);
    EXPECT_EQ(editor->txtMax->text(), "5");

    editor->sortByDomain();
    EXPECT_EQ(editor->model()->text(0, MemberColumns::EmailAdd), "zed@a.com");
    EXPECT_EQ(editor->model()->text(3, MemberColumns::EmailAdd), "o'neil@c.com");
    editor->sortByName();
    EXPECT_EQ(editor->model()->text(0, MemberColumns::EmailAdd), "amy@b.com");

    // Validate first shows the members it would delete.
    QTest::mouseClick(editor->cmdValidate, Qt::LeftButton);
    frmValidate* review = WindowToolbox::openWindow<frmValidate>();
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(review->lstDelete->rowCount(), 2);
    EXPECT_EQ(review->lstDelete->item(0, 0)->text(), "amy@b.com");
    EXPECT_EQ(review->lstDelete->item(0, 1)->text(), "duplicate");
    EXPECT_EQ(review->lstDelete->item(1, 0)->text(), "bad");
    EXPECT_EQ(review->lstDelete->item(1, 1)->text(), "not an address");

    const QString path = corvane::test::TestHome::scratchFolder() + "/review";
    // The chosen path has no extension, and the file is then opened with ".csv" added, so the
    // export is expected to append it.
    ScriptedDialogs::get().choosePath(path);
    QTest::mouseClick(review->cmdExport, Qt::LeftButton);
    QFile exported(path + ".csv");
    // Opened without the text flag, so line ends are not translated and the comparison sees the
    // actual bytes: CRLF between the lines and none after the last.
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(),
              "Email Address,Reason\r\namy@b.com,duplicate\r\nbad,not an address");

    // Answering No deletes nothing and leaves the review open, so that Cancel can still be pressed
    // in it. Cancel must leave all five members as well.
    ScriptedDialogs::get().answer(Answer::No);
    QTest::mouseClick(review->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "There are 1 invalid and 1 duplicate emails, delete it?");
    EXPECT_EQ(ListCatalog::memberCount("L"), 5);
    QTest::mouseClick(review->cmdCancel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(WindowToolbox::openWindow<frmValidate>(), nullptr);
    EXPECT_EQ(ListCatalog::memberCount("L"), 5);

    QTest::mouseClick(editor->cmdValidate, Qt::LeftButton);
    // The first review is closed by now, so its pointer must not be used again; the new window is
    // looked up instead.
    review = WindowToolbox::openWindow<frmValidate>();
    ASSERT_NE(review, nullptr);
    ScriptedDialogs::get().answer(Answer::Yes);
    QTest::mouseClick(review->cmdDelete, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Validate completed.");
    EXPECT_EQ(ListCatalog::memberCount("L"), 3);
    // The editor's counter drops to 3 without a call to Refresh here, so the deletion made in the
    // review window has to reach the open editor.
    EXPECT_EQ(editor->txtMax->text(), "3");
    EXPECT_EQ(WindowToolbox::openWindow<frmValidate>(), nullptr);

    // Nothing left to delete: no review, only the word that it is done.
    QTest::mouseClick(editor->cmdValidate, Qt::LeftButton);
    EXPECT_EQ(WindowToolbox::openWindow<frmValidate>(), nullptr);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Validate completed.");
    closeEditor();
}

TEST(frmGloSrcWindow, SearchShowsStatesAndDeletes)
{
    listWith("Friends", {"ann@x.com"});
    listWith("Work", {"ann@x.com", "bob@x.com"});
    listWith("Hidden", {"carl@x.com"});
    frmGloSrc* window = shown(new frmGloSrc);
    EXPECT_EQ(window->windowTitle(), "Global Search List");
    // The button's caption names what the next click will do, so after checking every list it
    // reads "Uncheck All".
    QTest::mouseClick(window->cmdAll, Qt::LeftButton);
    EXPECT_EQ(window->cmdAll->text(), "Uncheck All");
    itemNamed(window->lstList, "Hidden")->setCheckState(Qt::Unchecked);
    // txtEmail, txtResult and cmdDel belong together by index: the outcome for address box 0 is in
    // result box 0, and delete button 0 acts on it.
    window->txtEmail[0]->setText("ann@x.com");
    window->txtEmail[1]->setText("carl@x.com");
    QTest::mouseClick(window->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(window->txtResult[0]->text(), "FOUND");
    EXPECT_EQ(listMgr_UI::background(window->txtResult[0]), frmGloSrc::foundColor());
    EXPECT_TRUE(window->cmdDel[0]->isEnabled());
    EXPECT_EQ(window->txtResult[1]->text(), "NON");
    EXPECT_FALSE(window->cmdDel[1]->isEnabled());
    EXPECT_EQ(window->txtResult[2]->text(), "");
    ASSERT_EQ(window->lstInfo->count(), 2);
    EXPECT_EQ(window->lstInfo->item(0)->text(), "FOUND: ann@x.com -- [ Friends ]");

    QTest::mouseClick(window->cmdDel[0], Qt::LeftButton);
    EXPECT_EQ(window->txtResult[0]->text(), "DELETED");
    EXPECT_EQ(listMgr_UI::background(window->txtResult[0]), frmGloSrc::deletedColor());
    EXPECT_EQ(window->lstInfo->count(), 0);
    EXPECT_EQ(ListCatalog::memberCount("Friends") + ListCatalog::memberCount("Work"), 1);

    // "Hidden" is still unchecked and the search reported "NON" for this address, yet it is
    // deleted. Delete All thus goes by neither the check marks nor the last search result.
    QTest::mouseClick(window->cmdDelAll, Qt::LeftButton);
    EXPECT_EQ(window->txtResult[1]->text(), "DELETED");
    EXPECT_EQ(ListCatalog::memberCount("Hidden"), 0);

    QTest::mouseClick(window->cmdClear, Qt::LeftButton);
    EXPECT_EQ(window->txtEmail[0]->text(), "");
    EXPECT_EQ(window->cmdAll->text(), "Check All");
    EXPECT_EQ(itemNamed(window->lstList, "Work")->checkState(), Qt::Unchecked);
}

TEST(frmGloSrcWindow, LeavingAnInvalidAddressWarns)
{
    frmGloSrc* window = shown(new frmGloSrc);
    // The event is sent directly, so the test does not depend on real keyboard focus, which an
    // offscreen window may not have. sendEvent handles it before returning and does not take
    // ownership, so one event on the stack can be sent twice.
    QFocusEvent leave(QEvent::FocusOut);
    // A box with nothing but spaces counts as empty, and leaving it gives no warning.
    window->txtEmail[0]->setText("  ");
    QApplication::sendEvent(window->txtEmail[0], &leave);
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty());
    window->txtEmail[0]->setText(" no-at-sign ");
    QApplication::sendEvent(window->txtEmail[0], &leave);
    // The text is trimmed even when the address is refused, so the user sees the cleaned text next
    // to the warning.
    EXPECT_EQ(window->txtEmail[0]->text(), "no-at-sign");
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "You have entered an invalid email address.");
}

TEST(frmMergeWindow, CountsAndMerges)
{
    listWith("First", {"a@x.com", "b@x.com", "c@x.com"});
    listWith("Second", {"b@x.com", "c@x.com", "d@x.com", "e@x.com"});
    frmMerge* window = shown(new frmMerge);
    // The window has to be filled in from the first list to the second: until a first list is
    // chosen, the second one and OK are disabled.
    EXPECT_FALSE(window->lstName2->isEnabled());
    EXPECT_FALSE(window->cmdOK->isEnabled());
    QListWidgetItem* first = itemNamed(window->lstName1, "First");
    window->lstName1->setCurrentItem(first);
    emit window->lstName1->itemClicked(first);
    EXPECT_TRUE(window->lstName2->isEnabled());
    QListWidgetItem* same = itemNamed(window->lstName2, "First");
    window->lstName2->setCurrentItem(same);
    const qsizetype said = ScriptedDialogs::get().shown().size();
    emit window->lstName2->itemClicked(same);
    // One list on both sides is a search for its duplicates, not a mistake.
    EXPECT_EQ(ScriptedDialogs::get().shown().size(), said);
    // With one list on both sides its members count once, so this is 3 and not 3 + 3.
    EXPECT_EQ(window->txtNett->text(), "3");
    EXPECT_EQ(window->lblDuplicates->text(), "'First' has 3 members and 3 different addresses; OK "
                                             "saves each address once in the new list.");
    QListWidgetItem* second = itemNamed(window->lstName2, "Second");
    window->lstName2->setCurrentItem(second);
    emit window->lstName2->itemClicked(second);
    EXPECT_EQ(window->txtTotal1->text(), "3");
    EXPECT_EQ(window->txtTotal2->text(), "4");
    EXPECT_EQ(window->txtNett->text(), "7");
    // Despite its name, this box shows how many different addresses the merge would give. The
    // lists have 3 + 4 = 7 members and share b and c, so a, b, c, d and e remain: 5, the number
    // that the success message reports as well.
    EXPECT_EQ(window->txtDuplicate->text(), "5");

    // The name and description are still empty, so OK only shows the message and creates nothing.
    // The Yes for the merge itself is scripted later, just before the click that needs it.
    QTest::mouseClick(window->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please type in a list name and it's description.");
    window->txtName->setText("Both");
    window->txtDesc->setPlainText("merged");
    ScriptedDialogs::get().answer(Answer::Yes);
    QTest::mouseClick(window->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The newly merged list, 'Both' has been created successfully with 5 entries.");
    EXPECT_EQ(ListCatalog::memberCount("Both"), 5);
}

namespace {

// Waits until the search timer has stopped, which means that the reload it was armed for has been
// made. Gives false if it still runs after five seconds; callers assert on that, since the grid
// would otherwise show the rows of the previous search.
bool waitForSearch(frmITGList* editor)
{
    return QTest::qWaitFor([&] { return !editor->tmr->isActive(); }, 5000);
}

// The text "(none)" tells a missing current row apart from a current row whose address is empty,
// and makes a failed comparison readable.
QString currentAddress(frmITGList* editor)
{
    const QModelIndex current = editor->itGrid1->currentIndex();
    return current.isValid() ? editor->model()->text(current.row(), MemberColumns::EmailAdd)
                             : QStringLiteral("(none)");
}

} // namespace

TEST(frmITGListWindow, EveryReloadLeavesACurrentRowForDeleteAndEnter)
{
    listWith("L", {"a@x.com", "b@x.com", "c@x.com"});
    frmITGList* editor = showList("L");
    // The search timer armed at opening reloads the grid.
    ASSERT_TRUE(waitForSearch(editor));
    EXPECT_EQ(currentAddress(editor), "a@x.com");
    EXPECT_EQ(editor->rowMarker(0), frmITGList::currentMarkerColor());
    QTest::mouseClick(editor->cmdDel, Qt::LeftButton);
    EXPECT_EQ(ListCatalog::memberCount("L"), 2);

    // A search keeps the current member when it is still shown, else takes the first row.
    editor->itGrid1->setCurrentIndex(editor->model()->index(1, MemberColumns::EmailAdd));
    QTest::mouseClick(editor->cmdSearch, Qt::LeftButton);
    QTest::keyClicks(editor->txtSearch, "c@");
    ASSERT_TRUE(waitForSearch(editor));
    EXPECT_EQ(currentAddress(editor), "c@x.com");
    editor->txtSearch->setText("b@");
    ASSERT_TRUE(waitForSearch(editor));
    EXPECT_EQ(currentAddress(editor), "b@x.com");
    EXPECT_EQ(editor->txtCurrent->text(), "1");
    EXPECT_EQ(editor->rowMarker(0), frmITGList::currentMarkerColor());
    QTest::keyClick(editor->itGrid1, Qt::Key_Delete);
    EXPECT_EQ(ListCatalog::memberCount("L"), 1);

    // Enter after a reload starts the next member.
    editor->txtSearch->clear();
    ASSERT_TRUE(waitForSearch(editor));
    EXPECT_EQ(currentAddress(editor), "c@x.com");
    QTest::keyClick(editor->itGrid1, Qt::Key_Return);
    // The only remaining member has a valid address and no blank row is waiting, so Enter adds a
    // second row.
    EXPECT_EQ(editor->model()->rowCount(), 2);
    closeEditor();
}

TEST(frmITGListWindow, AnEditorOnADeletedListRefusesNewMembers)
{
    listWith("Gone", {"a@x.com"});
    frmITGList* editor = showList("Gone");
    // The list is removed through the catalog while the editor still shows it, as happens when
    // another window deletes it.
    ListCatalog::remove("Gone");
    QTest::mouseClick(editor->cmdAddField, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "The list 'Gone' does not exist.");
    EXPECT_EQ(ListCatalog::memberCount("Gone"), 0);
    // A later list of the same name starts empty.
    listWith("Gone", {});
    // Members are tied to their list by its name. Had the refused click stored a row anyway, the
    // new "Gone" would take it over and count 1.
    EXPECT_EQ(ListCatalog::memberCount("Gone"), 0);
    closeEditor();
}

TEST(frmITGListWindow, EnterInACellEditorCommitsOnce)
{
    listWith("L", {"a@x.com"});
    frmITGList* editor = showList("L");
    editor->show();
    int commits = 0;
    QObject::connect(editor->model(), &QAbstractItemModel::dataChanged, editor->model(),
                     [&] { ++commits; });
    const QModelIndex cell = editor->model()->index(0, MemberColumns::FirstName);
    editor->itGrid1->setCurrentIndex(cell);
    editor->itGrid1->edit(cell);
    // edit() makes the view create its inline editor as a child widget, which is the only way for
    // the test to reach it. Null means that the cell did not go into editing.
    auto* cellEditor = editor->itGrid1->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr);
    cellEditor->setText("Ann");

    // Qt takes the message handler as a plain function pointer, so the lambda cannot capture
    // anything. A static list can be used without capture, but it outlives the test and must be
    // cleared in case the test is run again in the same process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << text;
        });
    // Return concerns both the cell editor, which commits its text, and the window, which starts
    // the next member. Handling it in both places could commit the cell twice or make Qt warn
    // about an editor that no longer belongs to the view; the handler collects such warnings.
    QTest::keyClick(cellEditor, Qt::Key_Return);
    // Qt's item delegate puts the commit for Return in the event queue, so the events must run
    // before anything is checked. The old handler is put back only after that, or late warnings
    // would be missed.
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);

    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(editor->model()->text(0, MemberColumns::FirstName), "Ann");
    EXPECT_EQ(ListCatalog::memberCount("L"), 2); // Enter started the next member
    closeEditor();
}

TEST(frmMergeWindow, SameListOnBothSidesShowsTheCountItReports)
{
    // Two pairs that differ only in case or in a leading space. Both differences are ignored when
    // addresses are compared, so these four members are two different addresses.
    listWith("Dup", {"a@x.com", "A@X.com", "b@x.com", " b@x.com"});
    auto* window = new frmMerge;
    // The window has no parent to delete it, so it is set to delete itself when closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QListWidgetItem* first = itemNamed(window->lstName1, "Dup");
    window->lstName1->setCurrentItem(first);
    emit window->lstName1->itemClicked(first);
    QListWidgetItem* same = itemNamed(window->lstName2, "Dup");
    window->lstName2->setCurrentItem(same);
    emit window->lstName2->itemClicked(same);
    EXPECT_EQ(window->txtDuplicate->text(), "2");
    EXPECT_EQ(window->txtTotal1->text(), "4");
    // The total stays at 4, as the list's members count once though it is chosen on both sides.
    // Together with the 2 different addresses it must agree with the label and with the count in
    // the success message.
    EXPECT_EQ(window->txtNett->text(), "4");
    EXPECT_EQ(window->lblDuplicates->text(), "'Dup' has 4 members and 2 different addresses; OK "
                                             "saves each address once in the new list.");
    window->txtName->setText("Once");
    window->txtDesc->setPlainText("each address once");
    ScriptedDialogs::get().answer(Answer::Yes);
    QTest::mouseClick(window->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The newly merged list, 'Once' has been created successfully with 2 entries.");
    EXPECT_EQ(ListCatalog::memberCount("Once"), 2);
}

// An open "Open a list" follows lists and members changed elsewhere (an import, another
// window): its caption counts the lists, the chosen list keeps its place and its count.
TEST(frmOpenWindow, FollowsListsAndMembersChangedElsewhere)
{
    AppHarness app;
    frmOpen* window = openFromMenu<frmOpen>(app, "mnuOpen");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Email Lists - 0 available");
    // The catalog is changed directly and no events are run before the checks, so the window must
    // hear of the change while create is still running.
    ListCatalog::create("Imported", "from a file");
    EXPECT_EQ(window->windowTitle(), "Email Lists - 1 available");
    // Only the current row is set here and itemClicked is not emitted, so the count must also
    // follow a selection made by keyboard or code.
    window->lstName->setCurrentRow(0);
    EXPECT_EQ(window->lblTotal->text(), "Total Emails: 0");
    MemberService::addMember("Imported", {"ann@x.com"});
    EXPECT_EQ(window->lblTotal->text(), "Total Emails: 1");
    ListCatalog::create("Another", "");
    EXPECT_EQ(window->windowTitle(), "Email Lists - 2 available");
    // The item is read again from the list and compared by name, because a refill may replace the
    // items and move the chosen list to another row.
    ASSERT_NE(window->lstName->currentItem(), nullptr);
    EXPECT_EQ(window->lstName->currentItem()->text(), "Imported");
    EXPECT_EQ(window->lblTotal->text(), "Total Emails: 1");
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty());
}

// An open merge window follows lists and members changed elsewhere: a new list can be chosen
// at once, and the counts of the chosen lists follow their members.
TEST(frmMergeWindow, FollowsListsAndMembersChangedElsewhere)
{
    listWith("First", {"a@x.com", "b@x.com"});
    listWith("Second", {"b@x.com", "c@x.com"});
    frmMerge* window = shown(new frmMerge);
    window->lstName1->setCurrentItem(itemNamed(window->lstName1, "First"));
    window->lstName2->setCurrentItem(itemNamed(window->lstName2, "Second"));
    // No click is emitted here: setting the current items is enough to fill in the counts. The
    // lists share b, which leaves a, b and c.
    EXPECT_EQ(window->txtDuplicate->text(), "3");

    ListCatalog::create("Imported", "");
    EXPECT_NE(itemNamed(window->lstName1, "Imported"), nullptr);
    EXPECT_NE(itemNamed(window->lstName2, "Imported"), nullptr);
    ASSERT_NE(window->lstName1->currentItem(), nullptr);
    EXPECT_EQ(window->lstName1->currentItem()->text(), "First");
    EXPECT_EQ(window->lstName2->currentItem()->text(), "Second");

    MemberService::addMember("Second", {"d@x.com"});
    EXPECT_EQ(window->txtTotal2->text(), "3");
    // The new address is in neither list yet, so both numbers grow by one: "Second" from 2 to 3
    // members and the different addresses from 3 to 4.
    EXPECT_EQ(window->txtDuplicate->text(), "4");
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty());
    window->close();
}

TEST(frmITGListWindow, DataColumnsGoByTheNamesTheListGivesThem)
{
    listWith("Customers", {"a@b.co"});
    // Only the first data column gets a name. The others keep their default headers, which is why
    // the next column still reads "Data2".
    ColumnLabels::set("Customers", {"Town"});
    frmITGList* editor = showList("Customers");
    // The header is read from the model at each call, so the same lambda shows the names before
    // and after the columns window changes them.
    const auto header = [&](int column) {
        return editor->model()->headerData(column, Qt::Horizontal).toString();
    };
    EXPECT_EQ(header(MemberColumns::Data1), "Town");
    EXPECT_EQ(header(MemberColumns::Data1 + 1), "Data2");
    EXPECT_EQ(header(MemberColumns::EmailAdd), "Email Address");

    QTest::mouseClick(editor->cmdColumns, Qt::LeftButton);
    frmColumns* columns = WindowToolbox::openWindow<frmColumns>();
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->txtLabel.size(), 10);
    EXPECT_EQ(columns->txtLabel[0]->text(), "Town");
    // The boxes are indexed from 0 but their object names count from 1, like the default headers:
    // box 1 is "txtLabel2" and names the column "Data2".
    EXPECT_EQ(columns->txtLabel[1]->objectName(), "txtLabel2");
    columns->txtLabel[0]->clear();
    QTest::keyClicks(columns->txtLabel[1], "Phone");
    QTest::mouseClick(columns->cmdOK, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(WindowToolbox::openWindow<frmColumns>(), nullptr);
    EXPECT_EQ(header(MemberColumns::Data1), "Data1");
    EXPECT_EQ(header(MemberColumns::Data1 + 1), "Phone");
    // A cleared label is stored as an empty text and not dropped. It keeps its place, so that
    // "Phone" stays with the second column, while the header of the first falls back to "Data1".
    EXPECT_EQ(ColumnLabels::of("Customers").mid(0, 2), QStringList({"", "Phone"}));
    closeEditor();
}

// A member deleted by a key press comes back with Ctrl+Z (or the Undo button), the last deleted
// first, with every field it had, for as long as the editor stays open on the list.
TEST(frmITGListWindow, DeletedMembersComeBackWithUndo)
{
    listWith("L", {"a@x.com", "b@x.com", "c@x.com"});
    frmITGList* editor = showList("L");
    editor->activateWindow();
    // Qt gives shortcuts such as Ctrl+Z to the active window only, so the test must not go on
    // before the editor is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_FALSE(editor->cmdUndo->isEnabled());
    editor->itGrid1->setFocus();
    editor->itGrid1->setCurrentIndex(editor->model()->index(1, MemberColumns::EmailAdd));
    QTest::keyClick(editor->itGrid1, Qt::Key_Delete);
    editor->itGrid1->setCurrentIndex(editor->model()->index(0, MemberColumns::EmailAdd));
    QTest::keyClick(editor->itGrid1, Qt::Key_Delete);
    EXPECT_EQ(ListCatalog::memberCount("L"), 1);
    EXPECT_TRUE(editor->cmdUndo->isEnabled());

    QTest::keyClick(editor->itGrid1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ListCatalog::memberCount("L"), 2);
    EXPECT_EQ(currentAddress(editor), "a@x.com");
    // The row is taken from the current index, as a restored member need not return to the row it
    // was deleted from.
    EXPECT_EQ(
        editor->model()->text(editor->itGrid1->currentIndex().row(), MemberColumns::FirstName),
        "F a@x.com");
    EXPECT_EQ(editor->txtMax->text(), "2");

    QTest::mouseClick(editor->cmdUndo, Qt::LeftButton);
    EXPECT_EQ(ListCatalog::memberCount("L"), 3);
    EXPECT_EQ(currentAddress(editor), "b@x.com");
    EXPECT_FALSE(editor->cmdUndo->isEnabled());
    QTest::keyClick(editor->itGrid1, Qt::Key_Z, Qt::ControlModifier); // nothing more to undo
    EXPECT_EQ(ListCatalog::memberCount("L"), 3);

    // Another list shown in the editor: what was deleted from the first does not go into it.
    listWith("M", {"m@x.com"});
    QTest::keyClick(editor->itGrid1, Qt::Key_Delete);
    showList("M");
    QTest::keyClick(editor->itGrid1, Qt::Key_Z, Qt::ControlModifier);
    // A restored b would make this 2. "L" is checked too, since the undo must not quietly put the
    // member back into the list that is no longer shown.
    EXPECT_EQ(ListCatalog::memberCount("M"), 1);
    EXPECT_EQ(ListCatalog::memberCount("L"), 2);
    editor->close();
}
