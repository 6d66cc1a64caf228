// Test main for window tests: an offscreen QApplication, scripted message boxes and a fresh
// application folder for every test.
#include "support/TestHome.h"
#include "support/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The cases of a program share its process: a window a case left open (one it made without the
// main window, say) must not live on into the next case, nor be reported as a leak at the end.
void deleteLeftWindows()
{
    QList<QPointer<QWidget>> left;
    for (QWidget* top : QApplication::topLevelWidgets())
        left << top;
    for (const QPointer<QWidget>& window : left) {
        if (window && !window->parentWidget())
            delete window.data();
    }
}

class FreshHomeListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        corvane::test::TestHome::begin();
        corvane::test::ScriptedDialogs::install();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        deleteLeftWindows();
        corvane::test::ScriptedDialogs::uninstall();
        corvane::test::TestHome::end();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does, for the windows that show a copy with Qt WebEngine.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
    return RUN_ALL_TESTS();
}
