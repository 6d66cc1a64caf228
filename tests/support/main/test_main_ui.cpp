// Test main for window tests: an offscreen QApplication, scripted message boxes and a fresh
// application folder for every test.
#include "shell/SessionState.h"
#include "support/TestHome.h"
#include "support/ui/AppWiring.h"
#include "support/ui/ScriptedDialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class FreshHomeListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        corvane::SessionState::instance().clear();
        corvane::test::TestHome::begin();
        corvane::test::ScriptedDialogs::install();
        corvane::test::wireRoutes();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        corvane::test::ScriptedDialogs::uninstall();
        corvane::test::TestHome::end();
        // The windows' shared state is the windows' business: the service tests never see it.
        corvane::SessionState::instance().clear();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
    return RUN_ALL_TESTS();
}
