// Every window the menus open lands wholly inside the main window's area, whatever its size.
#include "shell/ui/WindowRoutes.h"
#include "shell/ui/WindowSizes.h"
#include "shell/ui/mdiList.h"
#include "support/TestData.h"
#include "support/ui/AppHarness.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
namespace TestData = corvane::test::TestData;

namespace {

// What a user sees of a child that cannot fit: its title bar in the top-left corner.
void expectInside(const mdiList& main, const QString& opener)
{
    // Child geometry is measured in the viewport's own coordinates, which start at (0, 0), so a
    // child's geometry can be compared with this rectangle directly.
    const QRect area = main.mdiArea()->viewport()->rect();
    for (const QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
        const QString what = opener + " -> " + sub->widget()->objectName() + " in " +
                             QString::number(area.width()) + "x" + QString::number(area.height());
        // The smallest size the child can take: a resizable one shrinks to the larger of its hint
        // and its set minimum, a fixed one stays as it is. This decides which of the two checks
        // below applies.
        const QSize least = WindowSizes::isResizable(sub->widget())
                                ? sub->minimumSizeHint().expandedTo(sub->minimumSize())
                                : sub->size();
        if (least.width() <= area.width() && least.height() <= area.height())
            EXPECT_TRUE(area.contains(sub->geometry())) << what.toStdString();
        else
            EXPECT_EQ(sub->pos(), QPoint(0, 0)) << what.toStdString();
    }
    // Modal dialogs stand on the screen, title bar included.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        // An open menu is a top-level widget too, and so is the main window; neither is a dialog
        // to be placed.
        if (top == &main || !top->isVisible() || top->inherits("QMenu"))
            continue;
        // Only the top and left edges are held to, so a dialog larger than the screen may run off
        // the right or bottom.
        EXPECT_GE(top->frameGeometry().top(), screen.top()) << top->objectName().toStdString();
        EXPECT_GE(top->frameGeometry().left(), screen.left()) << top->objectName().toStdString();
    }
}

} // namespace

TEST(ChildWindowPlacement, EveryWindowFromAMenuOpensInsideTheMainWindow)
{
    TestData::list("Customers", {{"ann@example.com", "Ann", "Lee"}});
    const QSize mainSizes[] = {{1400, 900}, {1024, 700}, {800, 600}, {640, 480}, {500, 360}};
    QStringList commands;
    {
        // This harness only supplies the command names, and its block ends it before the first
        // measured one starts.
        AppHarness probe;
        commands = AppHarness::windowCommands(probe.main());
    }
    // Without a lower bound, an empty command list would let the loops below pass with almost
    // nothing checked.
    ASSERT_GE(commands.size(), 14);
    for (const QSize& size : mainSizes) {
        for (const QString& command : commands) {
            // A new program for each pair of size and command, since expectInside looks at every
            // open child and would also count those of earlier commands.
            AppHarness app;
            app.main().showNormal();
            app.main().resize(size);
            AppHarness::settle();
            ASSERT_TRUE(app.trigger(command)) << command.toStdString();
            expectInside(app.main(), command);
        }
        AppHarness app;
        app.main().showNormal();
        app.main().resize(size);
        AppHarness::settle();
        app.main().routes().openListEditor("Customers");
        AppHarness::settle();
        // With no child open, expectInside would have nothing to loop over and would pass.
        ASSERT_EQ(app.main().mdiArea()->subWindowList().size(), 1);
        expectInside(app.main(), "list editor");
    }
}

TEST(ChildWindowPlacement, AChildTooBigForTheAreaIsShrunkWhenResizable)
{
    AppHarness app;
    app.main().showNormal();
    app.main().resize(600, 420);
    AppHarness::settle();
    auto* child = new QWidget;
    child->setObjectName("frmGrowing");
    // The minimum is well below the 600 x 420 main window, so the 900 x 800 child has room to
    // shrink and its frame must fill the area exactly.
    child->setMinimumSize(200, 150);
    child->resize(900, 800);
    QMdiSubWindow* sub = app.main().showChild(child);
    AppHarness::settle();
    const QRect area = app.main().mdiArea()->viewport()->rect();
    EXPECT_EQ(sub->geometry(), area);

    auto* fixed = new QWidget;
    fixed->setObjectName("frmFixed");
    fixed->setFixedSize(900, 800);
    QMdiSubWindow* fixedSub = app.main().showChild(fixed);
    AppHarness::settle();
    EXPECT_EQ(fixedSub->pos(), QPoint(0, 0));
    EXPECT_EQ(fixed->size(), QSize(900, 800));
}

TEST(ChildWindowPlacement, ATallChildKeepsItsTitleBarInsideInsteadOfBeingLifted)
{
    AppHarness app;
    app.main().showNormal();
    app.main().resize(900, 700);
    AppHarness::settle();
    auto* child = new QWidget;
    const QSize area = app.main().mdiArea()->viewport()->size();
    // The content leaves 60 pixels for the title bar and frame: in an area 600 high it is 540. The
    // frame must then start at the very top, while staying centred across.
    child->setFixedSize(300, area.height() - 60);
    QMdiSubWindow* sub = app.main().showChild(child);
    AppHarness::settle();
    EXPECT_EQ(sub->y(), 0);
    // Half a pixel can be left over: 900 - 311 = 589 gives 294.5, and x may be 294 or 295.
    EXPECT_NEAR(sub->x(), (area.width() - sub->width()) / 2.0, 1);
}
