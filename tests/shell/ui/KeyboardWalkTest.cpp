// Every window by keyboard alone: its Tab order reaches each control, no two controls share an
// Alt letter, its grids' rows answer the menu keys, Enter and Delete, Enter presses its default
// button and Escape closes it.
#include "support/ui/KeyboardWalk.h"
#include "support/TestData.h"
#include "support/ui/AppHarness.h"

#include "shell/ui/mdiList.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The window a menu command opened: a modal dialog, or the active child window.
QWidget* openedBy(AppHarness& app, const QString& command)
{
    if (!app.trigger(command))
        return nullptr;
    AppHarness::settle();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QMdiSubWindow* sub = app.main().mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void closeEverything(AppHarness& app)
{
    for (int round = 0; round < 3; ++round) {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            AppHarness::settle();
        }
        for (QMdiSubWindow* sub : app.main().mdiArea()->subWindowList())
            sub->close();
        AppHarness::settle();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void someData()
{
    TestData::numberedList("Customers", 3);
    TestData::storedAccount("Office");
    TestData::group("Club");
}

} // namespace

// Each window of the main menu: Tab, mnemonics and grid keys.
TEST(KeyboardWalk, EveryMenuWindowIsWalkedByTab)
{
    someData();
    AppHarness app;
    QStringList problems;
    for (const QString& command : AppHarness::windowCommands(app.main())) {
        QWidget* window = openedBy(app, command);
        if (!window) {
            problems << command + ": opened no window";
            continue;
        }
        problems << KeyboardWalk::tabOrderProblems(window);
        problems << KeyboardWalk::mnemonicClashes(window);
        problems << KeyboardWalk::gridKeyProblems(window, {"Shift+F10", "Menu"});
        closeEverything(app);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

// Enter presses each menu window's default button; Escape closes each of them.
TEST(KeyboardWalk, EnterPressesTheDefaultAndEscapeClosesEveryMenuWindow)
{
    someData();
    AppHarness app;
    QStringList problems;
    for (const QString& command : AppHarness::windowCommands(app.main())) {
        if (QWidget* window = openedBy(app, command))
            problems << KeyboardWalk::enterProblems(window);
        closeEverything(app);
        QWidget* window = openedBy(app, command);
        if (window && !KeyboardWalk::escapeCloses(window))
            problems << command + ": Escape leaves " + window->objectName() + " open";
        closeEverything(app);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}
