// Test main for service tests: a QCoreApplication (for queued signals and timers) and a fresh
// application folder for every test.
#include "support/TestHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class FreshHomeListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { corvane::test::TestHome::begin(); }
    void OnTestEnd(const testing::TestInfo&) override { corvane::test::TestHome::end(); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
    return RUN_ALL_TESTS();
}
