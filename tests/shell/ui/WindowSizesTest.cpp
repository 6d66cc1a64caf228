// The main window and the resizable windows open as the user left them, across restarts.
#include "shell/ui/WindowSizes.h"
#include "shell/ui/mdiList.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::TestHome;

// Three main windows stand for three starts of the program, each destroyed or closed before the
// next opens. The first starts maximised and is left at 900 x 640, the second opens at that size
// and is left maximised, and the third has to open maximised again.
TEST(WindowSizes, MainWindowOpensMaximisedFirstThenAsLeft)
{
    {
        mdiList first;
        first.showAsLeft();
        AppHarness::settle();
        EXPECT_TRUE(first.isMaximized());
        // Maximised has to end first, so that the resize sets the normal size.
        first.showNormal();
        first.resize(900, 640);
        AppHarness::settle();
        EXPECT_TRUE(first.close());
    }
    EXPECT_TRUE(QFile::exists(TestHome::configFolder() + "/corvane/desktop.conf"));
    {
        mdiList second;
        second.showAsLeft();
        AppHarness::settle();
        EXPECT_FALSE(second.isMaximized());
        EXPECT_EQ(second.size(), QSize(900, 640));
        second.showMaximized();
        AppHarness::settle();
        EXPECT_TRUE(second.close());
    }
    mdiList third;
    third.showAsLeft();
    AppHarness::settle();
    EXPECT_TRUE(third.isMaximized());
}

namespace {

// A main window with room for any window's remembered size.
void roomy(AppHarness& app)
{
    app.main().showNormal();
    app.main().resize(1400, 900);
    AppHarness::settle();
}

} // namespace

// The sub-window is resized, but the size compared is that of the widget inside it, which is
// smaller by the frame.
TEST(WindowSizes, AResizableWindowReopensAtTheSizeItWasClosedAt)
{
    QSize left;
    {
        AppHarness app;
        roomy(app);
        ASSERT_TRUE(app.trigger("mnuSearch"));
        QWidget* search = app.main().childWindow("frmGloSrc");
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(WindowSizes::isResizable(search));
        QMdiSubWindow* sub = app.main().mdiArea()->activeSubWindow();
        // Growing from the present size makes sure the result differs from the size the window
        // opens with.
        sub->resize(sub->size() + QSize(120, 90));
        AppHarness::settle();
        // Read before the close, while the widget surely still exists.
        left = search->size();
        sub->close();
        AppHarness::settle();
    }
    EXPECT_EQ(WindowSizes::remembered("frmGloSrc"), left);
    AppHarness app; // a new start of the program
    roomy(app);
    ASSERT_TRUE(app.trigger("mnuSearch"));
    EXPECT_EQ(app.main().childWindow("frmGloSrc")->size(), left);
}

TEST(WindowSizes, FixedDialogsKeepTheirSizeAndAreNotRemembered)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuCreate"));
    QWidget* create = app.main().childWindow("frmCreate");
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(WindowSizes::isResizable(create));
    app.main().mdiArea()->activeSubWindow()->close();
    AppHarness::settle();
    // A default QSize is -1 x -1 and so not valid, which tells "nothing remembered" from a real
    // size.
    EXPECT_FALSE(WindowSizes::remembered("frmCreate").isValid());
}

TEST(WindowSizes, GrowingWindowsCanBeResized)
{
    AppHarness app;
    for (const char* command : {"mnuSearch", "mnuMerge", "mnuBroadcast", "mnuText", "mnuImport"}) {
        ASSERT_TRUE(app.trigger(command)) << command;
        // The windows of earlier rounds are not closed here, so the check relies on the newly
        // opened one being active.
        QMdiSubWindow* sub = app.main().mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr) << command;
        EXPECT_TRUE(WindowSizes::isResizable(sub->widget()))
            << command << " opens " << sub->widget()->objectName().toStdString();
    }
}
