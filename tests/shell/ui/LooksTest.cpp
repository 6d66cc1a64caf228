// How the desktop program looks to a new user: icons on every command, the first steps in the
// empty main area, file dialogs that open where the user last was.
#include "broadcast/EntryService.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "lists/ListCatalog.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FirstSteps.h"
#include "shell/ui/Icons.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"
#include "support/ScratchFiles.h"
#include "support/TestData.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::scratchPath;
using corvane::test::ScriptedDialogs;
namespace TestData = corvane::test::TestData;

namespace {

// The share of a picture's pixels that carry ink.
double inked(const QPixmap& picture)
{
    // toImage() keeps the device pixels, so a 24 by 24 picture at ratio 2 is scanned as 48 by 48.
    // A null picture gives 0.0 divided by 0, which is NaN, and NaN fails the callers' EXPECT_GT.
    const QImage image = picture.toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // A pixel counts as soon as its alpha is above 0, so the faint edges of a smoothed line
        // count in full.
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return double(count) / (image.width() * image.height());
}

// Every item of every menu of the main window, the hidden pop-ups included.
QList<QAction*> menuItems(const mdiList& main)
{
    QList<QAction*> items;
    // findChildren searches the whole object tree, so a submenu is visited as a menu of its own.
    // That is why the entry that merely opens it can be left out below without losing its items.
    for (QMenu* menu : main.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->menu())
                items << action;
        }
    }
    return items;
}

} // namespace

TEST(Looks, EveryMainMenuItemHasAnIconThatIsSharpAtTwiceTheScale)
{
    AppHarness app;
    const QList<QAction*> items = menuItems(app.main());
    // The lower bound keeps the loop from passing on an empty or nearly empty list.
    ASSERT_GE(items.size(), 30);
    for (QAction* item : items) {
        const std::string name = item->objectName().toStdString();
        EXPECT_FALSE(item->icon().isNull()) << name;
        const QPixmap twice = item->icon().pixmap(QSize(24, 24), 2.0);
        EXPECT_EQ(twice.size(), QSize(48, 48)) << name; // drawn at 48 pixels, not blown up
        // Of the 48 * 48 = 2304 pixels more than 5 % must be inked, that is at least 116, so a
        // blank picture of the right size fails.
        EXPECT_GT(inked(twice), 0.05) << name;
        // A desktop without an icon theme shows the built-in copy of the same name.
        EXPECT_FALSE(Icons::builtIn(Icons::nameFor(item->objectName())).isNull()) << name;
    }
}

TEST(Looks, EveryBuiltInIconIsDrawnFromItsSvgAtAnyScale)
{
    const QStringList names = Icons::builtInNames();
    ASSERT_GE(names.size(), 60);
    for (const QString& name : names) {
        const QIcon icon = Icons::builtIn(name);
        for (const qreal scale : {1.0, 2.0}) {
            // The expected size is in device pixels: 22 by 22 at scale 1 and 44 by 44 at scale 2.
            // The ink limit of 3 % then means at least 15 of 484 pixels and 59 of 1936.
            const QPixmap picture = icon.pixmap(QSize(22, 22), scale);
            EXPECT_EQ(picture.size(), QSize(22, 22) * scale) << name.toStdString();
            EXPECT_GT(inked(picture), 0.03) << name.toStdString() << " at " << scale;
        }
    }
    EXPECT_TRUE(Icons::builtIn(QStringLiteral("no-such-icon")).isNull());
    EXPECT_TRUE(Icons::named(QString()).isNull());
    EXPECT_TRUE(Icons::forAction(QStringLiteral("mnuNoSuchItem")).isNull());
    EXPECT_FALSE(Icons::forAction(QStringLiteral("mnuQuit")).isNull());
}

TEST(Looks, FirstStepsShowUntilTheFirstListExistsAndOpenTheirWindows)
{
    AppHarness app;
    auto* steps = app.find<QFrame>(QStringLiteral("fraFirstSteps"));
    ASSERT_NE(steps, nullptr);
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible());
    const struct
    {
        const char* step;
        const char* command;
    } links[] = {{"cmdStepCreate", "mnuCreate"},
                 {"cmdStepImport", "mnuImport"},
                 {"cmdStepMessage", "mnuHTML"},
                 {"cmdStepAccount", "mnuCreateAcc"},
                 {"cmdStepSend", "mnuBroadcast"}};
    for (const auto& link : links) {
        auto* step = app.find<QCommandLinkButton>(QString::fromLatin1(link.step));
        ASSERT_NE(step, nullptr) << link.step;
        EXPECT_FALSE(step->icon().isNull()) << link.step;
        EXPECT_TRUE(app.main().hasCommand(QString::fromLatin1(link.command))) << link.command;
        EXPECT_TRUE(steps->geometry().intersects(app.main().mdiArea()->viewport()->rect()));
    }

    // A step opens its window, from the keyboard too; the steps step aside meanwhile.
    auto* message = app.find<QCommandLinkButton>(QStringLiteral("cmdStepMessage"));
    message->setFocus();
    QTest::keyClick(message, Qt::Key_Space);
    AppHarness::settle();
    QWidget* editor = app.main().childWindow(QStringLiteral("frmHtmlMsg"));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(steps->isVisible());
    app.main().mdiArea()->closeAllSubWindows();
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible());

    app.find<QCommandLinkButton>(QStringLiteral("cmdStepCreate"))->click();
    AppHarness::settle();
    EXPECT_NE(app.main().childWindow(QStringLiteral("frmCreate")), nullptr);
    app.main().mdiArea()->closeAllSubWindows();
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible());

    // A list made, the steps stay: the first step is ticked, the others wait.
    ListCatalog::create(QStringLiteral("Customers"), QString());
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible());
    EXPECT_TRUE(app.main().firstSteps()->isDone(QStringLiteral("cmdStepCreate")));
    EXPECT_FALSE(app.main().firstSteps()->isDone(QStringLiteral("cmdStepSend")));
}

// The steps by keyboard alone: the focused step shows it, and Enter opens its window as Space
// does.
TEST(Looks, FirstStepsShowTheFocusAndAnswerEnter)
{
    AppHarness app;
    AppHarness::settle();
    auto* create = app.find<QCommandLinkButton>(QStringLiteral("cmdStepCreate"));
    auto* message = app.find<QCommandLinkButton>(QStringLiteral("cmdStepMessage"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(message, nullptr);
    create->setFocus();
    AppHarness::settle();
    const QImage unfocused = message->grab().toImage();
    QTest::keyClick(create, Qt::Key_Tab); // the import step
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    AppHarness::settle();
    ASSERT_TRUE(message->hasFocus());
    EXPECT_NE(message->grab().toImage(), unfocused); // a focus frame is drawn

    QTest::keyClick(message, Qt::Key_Return);
    AppHarness::settle();
    EXPECT_NE(app.main().childWindow(QStringLiteral("frmHtmlMsg")), nullptr);
}

// The steps stay a checklist until a first broadcast went out, each ticked as it is done; then
// they go, and Help, "First steps" brings them back, over the open windows too.
TEST(Looks, FirstStepsAreTickedUntilTheFirstBroadcastAndComeBackFromHelp)
{
    AppHarness app;
    AppHarness::settle();
    FirstSteps* steps = app.main().firstSteps();
    const auto ticked = [steps] {
        QStringList done;
        for (const char* step :
             {"cmdStepCreate", "cmdStepImport", "cmdStepMessage", "cmdStepAccount", "cmdStepSend"})
            if (steps->isDone(QString::fromLatin1(step)))
                done << QString::fromLatin1(step);
        return done;
    };
    EXPECT_EQ(ticked(), QStringList());
    TestData::listOf(QStringLiteral("Club"), {QStringLiteral("ann@club.example")});
    TestData::storedAccount(QStringLiteral("Club mail"));
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible());
    EXPECT_EQ(ticked(), QStringList({"cmdStepCreate", "cmdStepImport", "cmdStepAccount"}));

    TestData::group(QStringLiteral("News"));
    ASSERT_EQ(EntryService::addList(QStringLiteral("News"), QStringLiteral("Club")),
              EntryService::AddOutcome::Added);
    ASSERT_EQ(EntryService::addMessage(
                  TestData::entry(QStringLiteral("News"), QStringLiteral("Club"),
                                  QStringLiteral("june.html"), QStringLiteral("Club mail"))),
              EntryService::AddOutcome::Added);
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible());
    EXPECT_TRUE(steps->isDone(QStringLiteral("cmdStepMessage")));
    EXPECT_FALSE(steps->isDone(QStringLiteral("cmdStepSend")));

    // A run records the copy and counts it on the entry, and says so.
    TestData::sent(QStringLiteral("News"), QStringLiteral("Club"), QStringLiteral("june.html"),
                   {QStringLiteral("ann@club.example")});
    Connections_DB::gConnection().exec(
        QStringLiteral("UPDATE mainBroadGroup SET TotalSent='1' WHERE Message='june.html'"));
    emit ChangeNotifier::instance().entriesChanged(QStringLiteral("News"));
    AppHarness::settle();
    EXPECT_FALSE(steps->isVisible());

    ASSERT_TRUE(app.trigger(QStringLiteral("mnuCreate"))); // a window open
    AppHarness::settle();
    ASSERT_TRUE(app.trigger(QStringLiteral("mnuFirstSteps")));
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible());
    EXPECT_EQ(ticked().size(), 5);
    app.main().mdiArea()->closeAllSubWindows();
    AppHarness::settle();
    EXPECT_TRUE(steps->isVisible()); // asked for: they stay
}

TEST(Looks, FileDialogsOpenInTheFolderLastChosen)
{
    AppHarness app;
    Dialogs& dialogs = Dialogs::instance();
    ScriptedDialogs& scripted = ScriptedDialogs::get();
    // absolutePath() drops the file name and leaves the folder, which is what the dialogs are
    // expected to offer.
    const QString first = QFileInfo(scratchPath(QStringLiteral("lists/a.csv"))).absolutePath();
    const QString second = QFileInfo(scratchPath(QStringLiteral("out/b.txt"))).absolutePath();
    QDir().mkpath(first);
    QDir().mkpath(second);

    // The scripted path has to be set before the dialog call that consumes it.
    scripted.choosePath(first + QStringLiteral("/a.csv"));
    dialogs.openFile(nullptr, QStringLiteral("Open"), QString(), QString());
    scripted.choosePath(second + QStringLiteral("/b.txt"));
    dialogs.saveFile(nullptr, QStringLiteral("Save As"), QString(), QString());
    dialogs.openFile(nullptr, QStringLiteral("Open"), QString(), QString()); // cancelled
    dialogs.pickFolder(nullptr, QStringLiteral("Folder"), QString());
    dialogs.openFile(nullptr, QStringLiteral("Open"), QStringLiteral("/given"), QString());
    // One entry for each of the five calls: nothing is remembered at first, the first choice
    // offers its folder to the save dialog, the second choice replaces it, the cancelled dialog
    // leaves it alone for the folder picker, and a folder passed by the caller wins over the
    // remembered one.
    EXPECT_EQ(scripted.foldersOffered(),
              QStringList({QString(), first, second, second, QStringLiteral("/given")}));
    // Kept between runs, and forgotten once the folder is gone.
    EXPECT_EQ(Dialogs::lastFolder(), second);
    QDir(second).removeRecursively();
    EXPECT_EQ(Dialogs::lastFolder(), QString());
}

// The heads of the dialogs are a bold heading (the window's title) over a muted description in
// the palette's colours, not a band of colour of their own.
TEST(Looks, ABannerIsAHeadingOverAMutedDescription)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral(" Create a broadcast group"));
    QLabel* head =
        WindowToolbox::banner(QStringLiteral("After creating a group, click Next."), &window);
    EXPECT_EQ(head->objectName(), "lblBanner");
    EXPECT_EQ(head->styleSheet(), QString());
    EXPECT_FALSE(head->autoFillBackground());
    EXPECT_TRUE(head->text().contains(QStringLiteral(">Create a broadcast group</b>")))
        << head->text().toStdString();
    EXPECT_TRUE(head->text().contains(WindowToolbox::mutedColour(head).name()));
    EXPECT_TRUE(head->text().contains(QStringLiteral("After creating a group, click Next.")));
    window.setWindowTitle(QStringLiteral("Another"));
    EXPECT_TRUE(head->text().contains(QStringLiteral(">Another</b>")));
}

// Every window of the menus draws in the desktop style's colours: no navy bands, blue headers
// or strips of colour set by the window itself.
TEST(Looks, NoWindowPaintsItsOwnBandsOfColour)
{
    AppHarness app;
    const QStringList owned{QStringLiteral("#05398f"), QStringLiteral("#1e2a3a"),
                            QStringLiteral("rgb(5, 57, 143)")};
    for (const QString& command : AppHarness::windowCommands(app.main())) {
        ASSERT_TRUE(app.trigger(command));
        AppHarness::settle();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            QList<QWidget*> all = top->findChildren<QWidget*>();
            all << top;
            for (const QWidget* widget : all) {
                const QString sheet = widget->styleSheet().toLower();
                for (const QString& colour : owned)
                    EXPECT_FALSE(sheet.contains(colour))
                        << command.toStdString() << " " << widget->objectName().toStdString();
            }
        }
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            AppHarness::settle();
        }
        app.main().mdiArea()->closeAllSubWindows();
        AppHarness::settle();
    }
}

// A child window of a fixed size opens as a dialog does: a title and Close, no minimise or
// maximise; a window that can be resized keeps them.
TEST(Looks, FixedSizeChildWindowsHaveADialogsTitleBar)
{
    AppHarness app;
    auto* fixed = new QWidget;
    fixed->setFixedSize(300, 200);
    QMdiSubWindow* fixedFrame = app.main().showChild(fixed);
    auto* sizable = new QWidget;
    sizable->resize(300, 200);
    QMdiSubWindow* sizableFrame = app.main().showChild(sizable);
    AppHarness::settle();
    EXPECT_FALSE(fixedFrame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(fixedFrame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(fixedFrame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(sizableFrame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(sizableFrame->windowFlags() & Qt::WindowMaximizeButtonHint);
    app.main().mdiArea()->closeAllSubWindows();
}
