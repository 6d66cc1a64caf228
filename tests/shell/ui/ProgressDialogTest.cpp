#include "shell/ui/frmProg.h"
#include "shell/ui/mdiList.h"
#include "support/ui/AppHarness.h"

#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace corvane;
using corvane::test::AppHarness;

TEST(ProgressDialog, StartsHiddenWithItsControls)
{
    AppHarness app;
    frmProg prog;
    prog.Init(10);
    EXPECT_FALSE(prog.isVisible());
    // Before the first update the text has no blank, "0%", while updates write "0 %".
    EXPECT_EQ(prog.lblStatus->text(), "0%");
    EXPECT_EQ(prog.cmdStop->text(), "Stop");
    // The label may carry a vertical alignment flag too, so the horizontal one is masked out
    // before comparing.
    EXPECT_EQ(prog.lblStatus->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_NE(app.find<QLabel>("lblDesc"), nullptr);
    EXPECT_NE(app.find<QProgressBar>("progress"), nullptr);
    EXPECT_FALSE(prog.windowFlags() & Qt::WindowCloseButtonHint);
    // This hint combines the minimise and maximise bits, so a result of zero means that neither
    // button is there.
    EXPECT_FALSE(prog.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST(ProgressDialog, PercentageAndDescriptionFollowUpdateProgress)
{
    AppHarness app;
    frmProg prog;
    prog.Init(3);
    struct Step
    {
        long long value;
        const char* description;
        const char* status;
    };
    // With a maximum of 3, one step is 33.33 and two are 66.67, shown rounded to one decimal.
    // Whole percentages such as 0 and 100 are shown without a decimal.
    const Step steps[] = {{0, "Reading", "0 %"},
                          {1, "Reading line 1", "33.3 %"},
                          {2, "Reading line 2", "66.7 %"},
                          {3, "Done", "100 %"}};
    for (const Step& step : steps) {
        prog.UpdateProgress(step.value, step.description);
        EXPECT_TRUE(prog.isVisible());
        EXPECT_EQ(prog.lblDesc->text(), step.description);
        EXPECT_EQ(prog.lblStatus->text(), step.status);
        EXPECT_EQ(prog.progress->value(), step.value);
    }
}

TEST(ProgressDialog, SameValueWithNewDescriptionChangesOnlyTheDescription)
{
    AppHarness app;
    frmProg prog;
    prog.Init(8);
    prog.UpdateProgress(1, "first");
    // The value stays at 1 of 8, which is 12.5 %, so only the description may differ after the
    // second call.
    prog.UpdateProgress(1, "second");
    EXPECT_EQ(prog.lblDesc->text(), "second");
    EXPECT_EQ(prog.lblStatus->text(), "12.5 %");
    EXPECT_EQ(prog.progress->value(), 1);
}

TEST(ProgressDialog, ValueAboveTheMaximumLeavesTheBarButUpdatesTheLabels)
{
    AppHarness app;
    frmProg prog;
    prog.Init(100);
    prog.UpdateProgress(40, "a");
    // 150 is beyond the maximum of 100: the bar and value() stay at 40, while the percentage is
    // worked out from the value passed in and reads 150 %.
    prog.UpdateProgress(150, "b");
    EXPECT_EQ(prog.progress->value(), 40);
    EXPECT_EQ(prog.value(), 40);
    EXPECT_EQ(prog.lblDesc->text(), "b");
    EXPECT_EQ(prog.lblStatus->text(), "150 %");
}

TEST(ProgressDialog, CountsBeyondSixteenAndThirtyTwoBitsScaleTheBar)
{
    AppHarness app;
    frmProg prog;
    // QProgressBar counts in int, which ends at 2,147,483,647, so this maximum cannot be used as
    // it is. The bar runs at a tenth of it, 500,000,000, and half way stands at 250,000,000, while
    // value() keeps the full number.
    prog.Init(5'000'000'000LL);
    prog.UpdateProgress(2'500'000'000LL, "half way");
    EXPECT_EQ(prog.lblStatus->text(), "50 %");
    EXPECT_EQ(prog.value(), 2'500'000'000LL);
    EXPECT_EQ(prog.progress->maximum(), 500'000'000);
    EXPECT_EQ(prog.progress->value(), 250'000'000);

    // A new Init on the same dialog must drop the earlier scaling: 70,000 fits, so the bar takes
    // 40,000 unchanged. 40,000 / 70,000 is 57.14, shown as 57.1 %.
    prog.Init(70'000);
    prog.UpdateProgress(40'000, "past 32767");
    EXPECT_EQ(prog.progress->value(), 40'000);
    EXPECT_EQ(prog.lblStatus->text(), "57.1 %");
}

TEST(ProgressDialog, StopAnsweredNoKeepsGoing)
{
    AppHarness app;
    frmProg prog;
    prog.Init(10);
    prog.UpdateProgress(5, "working");
    // The answer is set before the click, because the question is asked and answered inside
    // click().
    app.dialogs().answer(Dialogs::Answer::No);
    prog.cmdStop->click();
    ASSERT_EQ(app.dialogs().shown().size(), 1);
    const auto& question = app.dialogs().shown()[0];
    EXPECT_EQ(question.text, "Are you sure to stop the process?");
    EXPECT_EQ(question.title, "Corvane");
    EXPECT_EQ(question.icon, Dialogs::Icon::Question);
    EXPECT_EQ(question.buttons, Dialogs::Buttons::YesNo);
    EXPECT_FALSE(prog.IsCancel());
    EXPECT_TRUE(prog.cmdStop->isEnabled());
    EXPECT_EQ(prog.lblStatus->text(), "50 %");
}

TEST(ProgressDialog, StopAnsweredYesAsksTheOperationToStop)
{
    AppHarness app;
    frmProg prog;
    prog.Init(10);
    prog.UpdateProgress(5, "working");
    app.dialogs().answer(Dialogs::Answer::Yes);
    EXPECT_TRUE(app.click("cmdStop"));
    EXPECT_TRUE(prog.IsCancel());
    // With the button disabled the user cannot ask a second time while the operation winds down.
    EXPECT_FALSE(prog.cmdStop->isEnabled());
    EXPECT_EQ(prog.lblStatus->text(), "Stopping now, please wait...");

    prog.Init(10); // a new run starts without the old request
    EXPECT_FALSE(prog.IsCancel());
}

TEST(ProgressDialog, MainWindowIsDisabledWhileItIsUp)
{
    AppHarness app;
    ASSERT_TRUE(app.main().isEnabled());
    {
        // The inner block ends the dialog's life before the harness ends, so the checks after it
        // see what its destructor did.
        frmProg prog;
        prog.Init(2);
        prog.UpdateProgress(1, "busy");
        EXPECT_FALSE(app.main().isEnabled());
        EXPECT_FALSE(app.main().menuBar()->isEnabled());
        EXPECT_TRUE(prog.isEnabled());
        EXPECT_TRUE(prog.cmdStop->isEnabled());
    }
    EXPECT_TRUE(app.main().isEnabled());
    EXPECT_TRUE(app.main().menuBar()->isEnabled());
}

TEST(ProgressDialog, MainWindowIsEnabledAgainWhenTheOperationFails)
{
    AppHarness app;
    const auto failingOperation = [] {
        // The dialog is a local object, so the exception destroys it while leaving the lambda. No
        // call to hide or close is needed for the main window to be released.
        frmProg prog;
        prog.Init(10);
        prog.UpdateProgress(3, "reading");
        throw std::runtime_error("disk gone");
    };
    EXPECT_THROW(failingOperation(), std::runtime_error);
    EXPECT_TRUE(app.main().isEnabled());
}

TEST(ProgressDialog, TheLongestDescriptionIsShownWhole)
{
    AppHarness app;
    frmProg prog;
    prog.Init(10);
    const QString longest =
        QStringLiteral("Saving imported data into database, this will take a while...");
    prog.UpdateProgress(10, longest);
    AppHarness::settle();
    QLabel* description = prog.lblDesc;
    ASSERT_TRUE(description->isVisible());
    // The whole text, wrapped at the label's width, fits in the label and the label in the
    // dialog.
    const QRect needed = description->fontMetrics().boundingRect(
        QRect(0, 0, description->contentsRect().width(), 10000), Qt::TextWordWrap, longest);
    // The measuring rectangle is 10000 high, so only the width limits the wrapping. The width is
    // checked too, because a single word wider than the label cannot be wrapped and would stick
    // out.
    EXPECT_LE(needed.width(), description->contentsRect().width());
    EXPECT_LE(needed.height(), description->contentsRect().height());
    EXPECT_TRUE(prog.rect().contains(description->geometry()));
}

// Opened for a child window of the main window (an import), the box shows over that window, not
// at the screen's top left where the child's own coordinates would put it.
TEST(ProgressDialog, ShowsCentredOnTheWindowItWorksFor)
{
    AppHarness app;
    auto* child = new QWidget;
    child->resize(400, 300);
    app.main().showChild(child);
    AppHarness::settle();
    const QPoint centre = child->mapToGlobal(child->rect().center());
    ASSERT_GT(centre.x(), 300); // the child is well away from the screen's corner

    frmProg prog(child);
    prog.Init(10);
    prog.UpdateProgress(1, QStringLiteral("Importing"));
    const QPoint shown = prog.frameGeometry().center();
    EXPECT_LE((shown - centre).manhattanLength(), 4)
        << shown.x() << "," << shown.y() << " for " << centre.x() << "," << centre.y();
    child->close();
}
