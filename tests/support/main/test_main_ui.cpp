// Test main for window tests: an offscreen QApplication, scripted message boxes and a fresh
// application folder for every test.
#include "support/TestHome.h"
#include "support/ui/ScriptedDialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class FreshHomeListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        corvane::test::TestHome::begin();
        corvane::test::ScriptedDialogs::install();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        corvane::test::ScriptedDialogs::uninstall();
        corvane::test::TestHome::end();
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
