// Every window opens at a size where all its controls and captions show. The same test runs
// again at 200 % scale (QT_SCALE_FACTOR=2, see the test list).
#include "broadcast/EntryService.h"
#include "shell/ui/WindowRoutes.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"
#include "support/TestData.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"
#include "transfer/ui/frmImportWiz.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::TestHome;
namespace TestData = corvane::test::TestData;

namespace {

// The windows open now: MDI children (their own widget) and dialogs.
QList<QWidget*> openWindows(const mdiList& main)
{
    QList<QWidget*> windows;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        windows << sub->widget();
    // The main window itself, pop-up menus and hidden windows are left out. Sub-windows are too,
    // since their inner widgets are already in the list.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &main && top->isVisible() && !top->inherits("QMenu") &&
            !top->inherits("QMdiSubWindow"))
            windows << top;
    }
    return windows;
}

// A caption that is cut shows less than it asks for: a button or one-line label narrower
// than its text.
bool captionCut(const QWidget* control)
{
    // minimumSizeHint() includes the room a button needs around its text, so a button only as wide
    // as the bare letters counts as cut.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return !button->text().isEmpty() && button->width() < button->minimumSizeHint().width();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        // A wrapping label can continue on the next line, and a label with a picture shows no
        // text, so width says nothing about either.
        if (label->text().isEmpty() || label->wordWrap() || label->pixmap().isNull() == false)
            return false;
        return label->width() < label->minimumSizeHint().width();
    }
    return false;
}

// True when control lies in another window inside this one (a dialog the window owns).
bool inOwnedDialog(const QWidget* control, const QWidget* window)
{
    // The walk goes up the parents and stops at the window before testing it, because the window
    // may be a top-level one itself. Any other window met on the way means the control belongs to
    // a dialog with its own geometry.
    for (const QWidget* w = control; w && w != window; w = w->parentWidget()) {
        if (w->isWindow())
            return true;
    }
    return false;
}

void expectEverythingShows(QWidget* window, const QString& opener)
{
    const QRect inside = window->rect();
    const std::string where = (opener + " -> " + window->objectName()).toStdString();
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // isVisibleTo() leaves out controls that are hidden on purpose, such as those on a page
        // not currently shown.
        if (!control->isVisibleTo(window) || inOwnedDialog(control, window) ||
            control->inherits("QMenu"))
            continue;
        // Scroll areas and views own their scrolled content; only their frame must fit.
        if (control->parentWidget() && control->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        // Controls can be nested several levels deep, so the position is converted to the window's
        // coordinates. In a window 400 wide, a control 20 wide at x = 390 ends at pixel 409 and
        // fails.
        const QRect at(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(at))
            << where << ": " << control->metaObject()->className() << " "
            << control->objectName().toStdString() << " at " << at.x() << "," << at.y() << " "
            << at.width() << "x" << at.height() << " outside " << inside.width() << "x"
            << inside.height();
        EXPECT_FALSE(captionCut(control))
            << where << ": caption cut of " << control->objectName().toStdString() << " \""
            << control->property("text").toString().toStdString() << "\"";
    }
}

void openAndCheck(const std::function<void(AppHarness&)>& open, const QString& what)
{
    // Each call has a harness of its own, so windows from an earlier call are not measured again.
    AppHarness app;
    app.main().showNormal();
    app.main().resize(1400, 900);
    AppHarness::settle();
    open(app);
    AppHarness::settle();
    const QList<QWidget*> windows = openWindows(app.main());
    // Without this check a command that opens nothing would pass, because the loop below would
    // have nothing to look at.
    EXPECT_FALSE(windows.isEmpty()) << what.toStdString();
    for (QWidget* window : windows)
        expectEverythingShows(window, what);
}

} // namespace

TEST(WindowFit, EveryWindowShowsAllItsControlsAtItsOpeningSize)
{
    TestData::list("Customers", {{"ann@example.com", "Ann", "Lee"}});
    QStringList commands;
    {
        AppHarness probe;
        commands = AppHarness::windowCommands(probe.main());
    }
    for (const QString& command : commands)
        openAndCheck([&](AppHarness& app) { app.trigger(command); }, command);

    openAndCheck([](AppHarness& app) { app.main().routes().openListEditor("Customers"); },
                 "list editor");

    const QString csv = TestHome::scratchFolder() + "/members.csv";
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("email,first,last\nann@example.com,Ann,Lee\n");
    file.close();
    openAndCheck(
        [&](AppHarness&) {
            WindowToolbox::showWindow(new frmImportWiz(csv, "members.csv", "Customers"));
        },
        "import wizard");

    // The windows of one broadcast entry, as the broadcast manager's entry menu opens them.
    TestData::group("Club");
    TestData::storedAccount("Office");
    ASSERT_EQ(EntryService::addList("Club", "Customers"), EntryService::AddOutcome::Added);
    const BroadcastEntry entry = TestData::entry("Club", "Customers", "m.txt", "Office");
    QFile message(entry.filename);
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write("Hello <<FirstName>>");
    message.close();
    ASSERT_EQ(EntryService::addMessage(entry), EntryService::AddOutcome::Added);
    const QList<QPair<QString, WindowRoutes::EntryRoute WindowRoutes::*>> entryWindows = {
        {"check before sending", &WindowRoutes::openPreflightWindow},
        {"send a test copy", &WindowRoutes::openTestCopyWindow},
        {"broadcast report", &WindowRoutes::openReportWindow},
    };
    for (const auto& window : entryWindows) {
        const auto route = window.second;
        openAndCheck(
            [route](AppHarness& app) {
                (app.main().routes().*route)(nullptr, "Club", "Customers", "m.txt");
            },
            window.first);
    }
}
