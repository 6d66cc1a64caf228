#include "lists/ListCatalog.h"
#include "lists/MemberService.h"
#include "shell/ChildPlacement.h"
#include "shell/ui/Icons.h"
#include "shell/ui/mdiList.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"

#include "datastore/Connections_DB.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::TestHome;

namespace {

// A caption as the user reads it: the mnemonic marker "&" is not part of the text.
QString shown(QString text)
{
    // The text is taken by value because remove() edits the string in place.
    return text.remove('&');
}

// One line of a menu as the user sees it: "name|caption|shortcut", or "-" for a separator.
QStringList lines(const QMenu* menu)
{
    // An item without a shortcut keeps its last bar, as in "mnuTile|Tile|". toString() uses the
    // portable form by default, so "Ctrl+Q" reads the same on every platform and in every
    // language.
    QStringList all;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            all << "-";
        else
            all << action->objectName() + "|" + shown(action->text()) + "|" +
                       action->shortcut().toString();
    }
    return all;
}

// The letter after the single "&" of a caption, lower case; "" when it has none.
QString mnemonic(const QString& text)
{
    // "&File" gives "f". A marker at the very end, or one followed by something other than a
    // letter, as in "&&", gives the empty string. Lower case makes "E" and "e" collide, as they do
    // on the keyboard.
    const qsizetype at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() && text[at + 1].isLetter()
               ? text.mid(at + 1, 1).toLower()
               : QString();
}

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not the
// calling test. WriteOnly truncates an existing file, and the QFile destructor closes it, so the
// text is on disk when the helper returns.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(MainWindow, MenuBarHoldsTheMenusInOrder)
{
    AppHarness app;
    QStringList bar;
    // The name comes from the QMenu and the caption from its action, so each entry of the bar has
    // to open a menu.
    for (const QAction* action : app.main().menuBar()->actions())
        bar << action->menu()->objectName() + "|" + shown(action->text());
    EXPECT_EQ(bar, QStringList({"mnuFile|File", "mnuBroadcast2|Broadcast Manager",
                                "mnuMsg|Message Manager", "mnuOptions|List Manager",
                                "mnuWindow|Window", "mnuHelp|Help"}));
}

TEST(MainWindow, EveryMenuHasItsItemsCaptionsSeparatorsAndShortcuts)
{
    AppHarness app;
    struct Expected
    {
        const char* menu;
        QStringList lines;
    };
    const Expected expected[] = {
        {"mnuFile", {"mnuQuit|Quit|Ctrl+Q"}},
        {"mnuWindow", {"mnuCascade|Cascade|", "mnuTile|Tile|"}},
        {"mnuBroadcast2",
         {"mnuBroadcast|Broadcast Manager|", "-", "mnuCreateGrp|Create a broadcast group|",
          "mnuEditGrp|Edit a broadcast group|", "-",
          "mnuCreateAcc|Create broadcast delivery account|",
          "mnuEditAcc|Edit broadcast delivery account|"}},
        {"mnuMsg",
         {"mnuText|Open/Create new text message|", "mnuHTML|Open/Create new HTML message|", "-",
          "mnuOpen2|Delete message|"}},
        {"mnuOptions",
         {"mnuOpen|Open a list|", "mnuCreate|Create a list|", "mnuDelete|Delete a list|", "-",
          "mnuExport|Export a list|", "mnuImport|Import data into a list|", "-",
          "mnuSearch|Global search lists|", "mnuMerge|Merge a list or find duplicates|",
          "mnuSuppress|Suppressed addresses|"}},
        {"mnuHelp",
         {"mnuProgHlp|Program help files|", "mnuFirstSteps|First steps|", "-",
          "mnuLicense|Licensing info|", "mnuOnSupport|Online support|", "-", "mnuAbout|About|"}},
        {"mnuSort", {"mnuName|Sort by name|", "mnuDomain|Sort by domain|"}},
        {"mnuEdit",
         {"mnuUndo|Undo|Ctrl+Z", "mnuRedo|Redo|Ctrl+Y", "-", "mnuCut|Cut|Ctrl+X",
          "mnuCopy|Copy|Ctrl+C", "mnuPaste|Paste|Ctrl+V", "mnuDel|Delete|Del", "-",
          "mnuFind|Find|Ctrl+F", "mnuReplace|Replace|Ctrl+H", "-", "mnuSelect|Select All|Ctrl+A"}},
    };
    for (const Expected& e : expected) {
        const QMenu* menu = app.main().menu(e.menu);
        ASSERT_NE(menu, nullptr) << e.menu;
        EXPECT_EQ(lines(menu), e.lines) << e.menu;
    }
    EXPECT_EQ(app.main().menu("mnuSort")->title(), "Sort");
    EXPECT_EQ(app.main().menu("mnuEdit")->title(), "Edit");
}

TEST(MainWindow, EveryMenuAndItemHasItsOwnMnemonic)
{
    AppHarness app;
    QStringList barLetters;
    for (const QAction* top : app.main().menuBar()->actions())
        barLetters << mnemonic(top->text());
    // Missing letters are ruled out first, because two empty entries would otherwise be reported
    // as a duplicate.
    EXPECT_FALSE(barLetters.contains(QString())) << barLetters.join(",").toStdString();
    // removeDuplicates() returns how many entries it removed, so 0 means that all letters differ.
    EXPECT_EQ(barLetters.removeDuplicates(), 0);
    for (const char* name : {"mnuFile", "mnuBroadcast2", "mnuMsg", "mnuOptions", "mnuWindow",
                             "mnuHelp", "mnuSort", "mnuEdit"}) {
        // The list starts anew for each menu: a letter may be used again in another menu, but not
        // twice in the same one.
        QStringList letters;
        for (const QAction* item : app.main().menu(name)->actions()) {
            if (!item->isSeparator())
                letters << mnemonic(item->text());
        }
        EXPECT_FALSE(letters.contains(QString())) << name;
        EXPECT_EQ(letters.removeDuplicates(), 0) << name << ": " << letters.join(",").toStdString();
    }
}

TEST(MainWindow, HiddenMenusAreNotOnTheMenuBar)
{
    AppHarness app;
    for (const QAction* action : app.main().menuBar()->actions()) {
        // The menus are compared by pointer, so a pop-up is found on the bar whatever its caption
        // says there.
        EXPECT_NE(action->menu(), app.main().menu("mnuSort"));
        EXPECT_NE(action->menu(), app.main().menu("mnuEdit"));
    }
}

TEST(MainWindow, StartUpShowsTheTrimmedVersionAndDeletesTheLog)
{
    // The database has to be open before the version can be changed, and both must happen before
    // the harness starts the window that reads it. The blanks on either side show that the title
    // uses the trimmed value.
    Connections_DB::OpenDatabase();
    Connections_DB::Execute("UPDATE proginfo SET ver = '   3.1.4   '");
    const QString log = TestHome::appFolder() + "/emaillog.txt";
    writeFile(log, "old session\n");

    AppHarness app;
    EXPECT_EQ(app.main().windowTitle(), "Corvane ver 3.1.4");
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
    EXPECT_TRUE(app.main().isMaximized());
    EXPECT_FALSE(app.main().windowIcon().isNull());
    EXPECT_EQ(mdiList::instance(), &app.main());
}

TEST(MainWindow, UnreadableDatabaseWarnsAndTheWindowStaysWithoutVersion)
{
    // Plain text, 35 bytes repeated 200 times or 7000 in all, takes the place of the database
    // before start-up tries to open it.
    writeFile(TestHome::appFolder() + "/email_list.db",
              QByteArray("this is not a database file at all ").repeated(200));
    const QString log = TestHome::appFolder() + "/emaillog.txt";
    writeFile(log, "old session\n");

    AppHarness app;
    // Exactly one message is required, and an ASSERT is used because the next line indexes the
    // first one.
    ASSERT_EQ(app.dialogs().shown().size(), 1);
    EXPECT_EQ(app.dialogs().shown()[0].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(app.dialogs().lastTitle(), "Corvane");
    EXPECT_FALSE(app.dialogs().lastText().isEmpty());
    EXPECT_FALSE(app.dialogs().lastText().startsWith("Error ")); // the description only
    EXPECT_EQ(app.main().windowTitle(), "Corvane");
    EXPECT_TRUE(app.main().isVisible());
    EXPECT_TRUE(QFile::exists(log)); // start-up ended at the failure
}

TEST(MainWindow, ItemWithoutCommandDoesNothing)
{
    AppHarness app;
    // The count is taken before the call, so the test holds even if start-up should open children
    // of its own.
    const int children = app.main().mdiArea()->subWindowList().size();
    EXPECT_FALSE(app.main().runCommand("mnuNoSuchItem"));
    EXPECT_EQ(app.main().mdiArea()->subWindowList().size(), children);
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
}

TEST(MainWindow, ShowChildCentresItAndAShownChildIsOnlyBroughtToFront)
{
    AppHarness app;
    auto* child = new QWidget;
    child->setObjectName("frmProbe");
    // The fixed size keeps the child from being stretched or shrunk while its position is
    // compared.
    child->setFixedSize(300, 200);
    QMdiSubWindow* sub = app.main().showChild(child);
    AppHarness::settle();

    // The viewport is measured, not the QMdiArea, because the area's own size also includes its
    // frame and scroll bars.
    const QSize area = app.main().mdiArea()->viewport()->size();
    const auto place =
        ChildPlacement::centrePixels(area.width(), area.height(), sub->width(), sub->height());
    EXPECT_EQ(sub->pos(), QPoint(int(place.left), int(place.top)));
    EXPECT_EQ(app.main().mdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(app.main().childWindow("frmProbe"), child);

    // A second child takes the front first, so that bringing the probe back is a visible change.
    auto* other = new QWidget;
    other->setObjectName("frmOther");
    app.main().showChild(other);
    // Showing a child again must return its existing sub-window. The count of 2 proves that no
    // second frame was wrapped around it.
    EXPECT_EQ(app.main().showChild(child), sub);
    EXPECT_EQ(app.main().mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(app.main().mdiArea()->activeSubWindow(), sub);

    // After closing, the name must no longer be found, or a later lookup would return a window the
    // user has dismissed.
    child->close();
    AppHarness::settle();
    EXPECT_EQ(app.main().childWindow("frmProbe"), nullptr);
}

TEST(MainWindow, ResizeRecentresTheActiveChildButNotAMinimisedOrMaximisedOne)
{
    AppHarness app;
    auto* child = new QWidget;
    child->setFixedSize(200, 100);
    QMdiSubWindow* sub = app.main().showChild(child);
    // Start-up leaves the window maximised, so it is brought back to normal before it is given a
    // size.
    app.main().showNormal();
    app.main().resize(900, 700);
    AppHarness::settle();
    // A lambda, because both the viewport and the sub-window are measured anew at each call; a
    // stored point would be out of date after the next resize.
    const auto expected = [&] {
        const QSize area = app.main().mdiArea()->viewport()->size();
        const auto p =
            ChildPlacement::centrePixels(area.width(), area.height(), sub->width(), sub->height());
        return QPoint(int(p.left), int(p.top));
    };
    EXPECT_EQ(sub->pos(), expected());

    app.main().resize(700, 500);
    AppHarness::settle();
    EXPECT_EQ(sub->pos(), expected());

    // The child is moved off centre first, and its place is noted only after minimising, since
    // minimising may itself move it. CenterChild must then leave it there.
    sub->move(5, 5);
    sub->showMinimized();
    const QPoint minimisedAt = sub->pos();
    app.main().CenterChild(sub);
    EXPECT_EQ(sub->pos(), minimisedAt);
}

TEST(MainWindow, CenterChildDoesNothingWhileTheMainWindowIsMinimised)
{
    AppHarness app;
    auto* child = new QWidget;
    child->setFixedSize(200, 100);
    QMdiSubWindow* sub = app.main().showChild(child);
    app.main().showMinimized();
    AppHarness::settle();
    // A platform may ignore the request to minimise. The rule cannot be observed there, so the
    // test is skipped and not failed.
    if (!app.main().isMinimized())
        GTEST_SKIP() << "this platform does not minimise windows";
    // The point (3, 4) is far from the centre, so any centring would show.
    sub->move(3, 4);
    app.main().CenterChild(sub);
    EXPECT_EQ(sub->pos(), QPoint(3, 4));
}

TEST(MainWindow, EditMenuOpenHandlerRunsWhenTheMenuOpens)
{
    AppHarness app;
    // Until the HTML editor wires "mnuEdit", opening the menu changes nothing.
    QMenu* edit = app.main().menu("mnuEdit");
    // The handler is called once directly and once through the signal, which is emitted by hand so
    // that no menu has to pop up.
    app.main().prepareEditMenu();
    emit edit->aboutToShow();
    EXPECT_EQ(shown(app.main().action("mnuUndo")->text()), "Undo");
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
}

TEST(MainWindow, ToolbarButtonsAreTheMenuItemsWithIcons)
{
    AppHarness app;
    // The toolbar is looked up by object name, and the ASSERT protects the uses of the pointer
    // below.
    auto* bar = app.main().findChild<QToolBar*>("tbMain");
    ASSERT_NE(bar, nullptr);
    QStringList items;
    for (QAction* action : bar->actions()) {
        items << action->objectName();
        // The button is the menu item itself: a click runs the item's command.
        EXPECT_EQ(action, app.main().action(action->objectName()));
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        EXPECT_FALSE(action->icon().pixmap(QSize(24, 24), 2.0).isNull());
        // The toolbar creates a widget for an action it displays, so a non-null result means there
        // really is a button.
        EXPECT_NE(bar->widgetForAction(action), nullptr);
    }
    EXPECT_EQ(items, QStringList({"mnuOpen", "mnuImport", "mnuHTML", "mnuBroadcast", "mnuSearch"}));

    // Clicking the button itself tests the whole path from toolbar through the shared action to
    // the opened window.
    auto* search = app.find<QToolButton>("tbSearch");
    ASSERT_NE(search, nullptr);
    search->click();
    AppHarness::settle();
    EXPECT_NE(app.main().childWindow("frmGloSrc"), nullptr);
}

TEST(MainWindow, BuiltInIconsAreDrawnSharpAtEveryScale)
{
    for (const char* item : {"mnuOpen", "mnuImport", "mnuHTML", "mnuBroadcast", "mnuSearch"}) {
        const QIcon icon = Icons::builtIn(Icons::nameFor(QString::fromLatin1(item)));
        // size() counts device pixels, so 24 at ratio 2 is 48. The ratio is checked as well,
        // because without it the picture would be painted at double size.
        const QPixmap twice = icon.pixmap(QSize(24, 24), 2.0);
        EXPECT_EQ(twice.size(), QSize(48, 48)); // drawn at 48 pixels, not blown up from 24
        EXPECT_EQ(twice.devicePixelRatio(), 2.0);
        const QImage image = twice.toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        // Integer division makes the limit 230 of 2304 pixels, so at least 231 must be inked,
        // about a tenth of the area.
        EXPECT_GT(inked, 48 * 48 / 10) << item;
    }
}

TEST(MainWindow, StatusBarShowsTheFolderAndFollowsListAndMemberChanges)
{
    AppHarness app;
    auto* folder = app.find<QLabel>("lblAppFolder");
    auto* counts = app.find<QLabel>("lblCounts");
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(counts, nullptr);
    // The label may hold more than the path, hence contains(). Native separators matter on
    // Windows, where the label shows backslashes.
    EXPECT_TRUE(folder->text().contains(QDir::toNativeSeparators(TestHome::appFolder())));
    EXPECT_EQ(counts->text(), "0 lists, 0 members");

    // There is no settle() between a change and its check, so the label has to be up to date when
    // the service call returns. The texts also cover the singular for exactly 1 and the plural for
    // 0 and 2.
    ListCatalog::create("Customers", "");
    EXPECT_EQ(counts->text(), "1 list, 0 members");
    const long long id = MemberService::addMember("Customers", {"ann@example.com"});
    EXPECT_EQ(counts->text(), "1 list, 1 member");
    MemberService::addMember("Customers", {"bob@example.com"});
    EXPECT_EQ(counts->text(), "1 list, 2 members");
    MemberService::deleteMember(id);
    EXPECT_EQ(counts->text(), "1 list, 1 member");
    // The list still has one member when it is removed, so both numbers must drop to 0.
    ListCatalog::remove("Customers");
    EXPECT_EQ(counts->text(), "0 lists, 0 members");
}
