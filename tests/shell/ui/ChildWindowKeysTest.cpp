// The rules every child window shares: its own closing buttons and Escape close its frame,
// Enter presses its default button, the keyboard opens context menus, and the main window asks
// about unsaved work before it closes anything.
#include "lists/ui/frmCreate.h"
#include "lists/ui/frmITGList.h"
#include "lists/ui/frmMerge.h"
#include "lists/ui/frmOpen.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/frmTextMsg.h"
#include "shell/ui/mdiList.h"
#include "support/TestData.h"
#include "support/ui/AppHarness.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
namespace TestData = corvane::test::TestData;
using Answer = corvane::Dialogs::Answer;

namespace {

QStringList frames(const AppHarness& app)
{
    QStringList names;
    for (QMdiSubWindow* sub : app.main().mdiArea()->subWindowList())
        names << (sub->widget() ? sub->widget()->objectName() : QStringLiteral("(empty)"));
    return names;
}

// The child window a menu item opened: the active frame's content.
QWidget* activeChild(const AppHarness& app)
{
    QMdiSubWindow* sub = app.main().mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

} // namespace

// Each window's own Cancel, Close or Exit closes the frame around it, as the title bar's
// close box does.
TEST(ChildWindowKeys, EveryWindowsClosingButtonClosesItsFrame)
{
    TestData::list("Customers", {{"ann@example.com", "Ann"}});
    AppHarness app;
    const struct
    {
        const char* command;
        const char* window;
        const char* button;
    } cases[] = {
        {"mnuOpen", "frmOpen", "cmdCancel"},      {"mnuDelete", "frmOpen", "cmdCancel"},
        {"mnuCreate", "frmCreate", "cmdCancel"},  {"mnuSearch", "frmGloSrc", "cmdCancel"},
        {"mnuMerge", "frmMerge", "cmdCancel"},    {"mnuSuppress", "frmSuppress", "cmdClose"},
        {"mnuImport", "frmImport", "cmdCancel"},  {"mnuExport", "frmExport", "cmdCancel"},
        {"mnuLicense", "frmLicense", "cmdClose"}, {"mnuOpen2", "frmOpDelMsg", "cmdExit"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(app.trigger(c.command)) << c.command;
        QWidget* window = activeChild(app);
        ASSERT_NE(window, nullptr) << c.command;
        ASSERT_EQ(window->objectName(), c.window);
        auto* button = window->findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr) << c.window << " " << c.button;
        button->click();
        AppHarness::settle();
        EXPECT_EQ(frames(app), QStringList()) << c.window << " " << c.button;
    }
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
}

// A window that finishes its work closes itself: OK in Create a list and Open a list leaves
// only the list editor they open.
TEST(ChildWindowKeys, OkThatFinishesTheWorkClosesTheFrame)
{
    TestData::list("Customers", {{"ann@example.com", "Ann"}});
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuCreate"));
    auto* create = app.find<frmCreate>("frmCreate");
    ASSERT_NE(create, nullptr);
    create->txtListName->setText("Newsletter");
    create->cmdOK->click();
    AppHarness::settle();
    EXPECT_EQ(frames(app), QStringList{"frmITGList"});

    ASSERT_TRUE(app.trigger("mnuOpen"));
    auto* open = app.find<frmOpen>("frmOpen");
    ASSERT_NE(open, nullptr);
    open->lstName->setFocus();
    QTest::keyClick(open->lstName, Qt::Key_Home);
    open->cmdOpen->click();
    AppHarness::settle();
    EXPECT_EQ(frames(app), QStringList{"frmITGList"});
    EXPECT_EQ(app.main().owned<frmITGList>()->windowTitle(), "Customers List");
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
}

// Escape closes the child window that has the focus, as its close box does.
TEST(ChildWindowKeys, EscapeClosesEveryChildWindow)
{
    AppHarness app;
    const QStringList commands = AppHarness::windowCommands(app.main());
    ASSERT_FALSE(commands.isEmpty());
    for (const QString& command : commands) {
        ASSERT_TRUE(app.trigger(command)) << command.toStdString();
        // Windows that open a modal dialog on top (the account wizard...) are closed by it.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QTest::keyClick(modal, Qt::Key_Escape);
            AppHarness::settle();
        }
        for (QMdiSubWindow* sub : app.main().mdiArea()->subWindowList()) {
            QWidget* window = sub->widget();
            ASSERT_NE(window, nullptr) << command.toStdString();
            QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyClick(focus, Qt::Key_Escape);
            AppHarness::settle();
        }
        EXPECT_EQ(frames(app), QStringList()) << command.toStdString();
    }
}

// Escape in an editor with unsaved work asks first; Cancel keeps the window and its text.
TEST(ChildWindowKeys, EscapeInAnEditorAsksAboutUnsavedWork)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuText"));
    QPointer<frmTextMsg> editor = app.main().owned<frmTextMsg>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->txMSG, "draft");
    app.dialogs().answer(Answer::Cancel);
    QTest::keyClick(editor->txMSG, Qt::Key_Escape);
    AppHarness::settle();
    EXPECT_EQ(app.dialogs().lastText(), "Save changes to this message?");
    ASSERT_TRUE(editor);
    EXPECT_EQ(frames(app), QStringList{"frmTextMsg"});
    EXPECT_EQ(editor->txMSG->toPlainText(), "draft");

    app.dialogs().answer(Answer::No);
    QTest::keyClick(editor->txMSG, Qt::Key_Escape);
    AppHarness::settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(frames(app), QStringList());
}

// Enter that no control takes presses the window's default button (Open a list: OK).
TEST(ChildWindowKeys, EnterPressesTheDefaultButton)
{
    TestData::list("Customers", {{"ann@example.com", "Ann"}});
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuOpen"));
    auto* open = app.find<frmOpen>("frmOpen");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->cmdOpen->isDefault());
    open->lstName->setFocus();
    QTest::keyClick(open->lstName, Qt::Key_Home);
    QTest::keyClick(open->lstName, Qt::Key_Return);
    AppHarness::settle();
    EXPECT_EQ(frames(app), QStringList{"frmITGList"});

    ASSERT_TRUE(app.trigger("mnuCreate"));
    auto* create = app.find<frmCreate>("frmCreate");
    ASSERT_NE(create, nullptr);
    QTest::keyClicks(create->txtListName, "Friends");
    QTest::keyClick(create->txtListName, Qt::Key_Return);
    AppHarness::settle();
    EXPECT_EQ(app.main().owned<frmITGList>()->windowTitle(), "Friends List");
    EXPECT_EQ(frames(app), QStringList{"frmITGList"});
}

// Arrow keys choose as a click does: Open a list and Merge react to the current item.
TEST(ChildWindowKeys, ArrowKeysChooseAList)
{
    TestData::list("Customers", {{"ann@example.com", "Ann"}, {"bob@example.com", "Bob"}});
    TestData::list("Newsletter", {{"cy@example.com", "Cy"}});
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuOpen"));
    auto* open = app.find<frmOpen>("frmOpen");
    ASSERT_NE(open, nullptr);
    open->lstName->setFocus();
    QTest::keyClick(open->lstName, Qt::Key_Home);
    EXPECT_EQ(open->lblTotal->text(), "Total Emails: 2");
    QTest::keyClick(open->lstName, Qt::Key_Down);
    EXPECT_EQ(open->lblTotal->text(), "Total Emails: 1");
    open->cmdOpen->click();
    AppHarness::settle();
    EXPECT_TRUE(app.dialogs().shown().isEmpty()) << app.dialogs().lastText().toStdString();
    EXPECT_EQ(app.main().owned<frmITGList>()->windowTitle(), "Newsletter List");

    ASSERT_TRUE(app.trigger("mnuMerge"));
    auto* merge = app.find<frmMerge>("frmMerge");
    ASSERT_NE(merge, nullptr);
    merge->lstName1->setFocus();
    QTest::keyClick(merge->lstName1, Qt::Key_Home);
    EXPECT_EQ(merge->txtTotal1->text(), "2");
    EXPECT_TRUE(merge->lstName2->isEnabled());
    merge->lstName2->setFocus();
    QTest::keyClick(merge->lstName2, Qt::Key_End);
    EXPECT_EQ(merge->txtNett->text(), "3");
    EXPECT_TRUE(merge->cmdOK->isEnabled());
}

// The Menu key and Shift+F10 open the context menu a right click opens: the list editor's
// grid pops up the Sort menu.
TEST(ChildWindowKeys, MenuKeyAndShiftF10OpenTheContextMenu)
{
    TestData::list("Customers", {{"ann@example.com", "Ann"}});
    AppHarness app;
    app.main().routes().openListEditor("Customers");
    AppHarness::settle();
    frmITGList* editor = app.main().owned<frmITGList>();
    ASSERT_NE(editor, nullptr);
    QMenu* sort = app.main().menu("mnuSort");
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        editor->itGrid1->setFocus();
        QTest::keyClick(editor->itGrid1, key, modifiers);
        AppHarness::settle();
        EXPECT_TRUE(sort->isVisible()) << key;
        sort->hide();
    }
}

// Closing the main window with an unsaved message asks before anything closes; Cancel leaves
// every window as it was. File > Quit (Ctrl+Q) is the same close.
TEST(ChildWindowKeys, ClosingTheProgramAsksBeforeClosingAnyWindow)
{
    TestData::list("Customers", {{"ann@example.com", "Ann"}});
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuOpen"));
    ASSERT_TRUE(app.trigger("mnuSuppress"));
    ASSERT_TRUE(app.trigger("mnuText"));
    QPointer<frmTextMsg> editor = app.main().owned<frmTextMsg>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->txMSG, "draft");
    const QStringList before = frames(app);
    ASSERT_EQ(before.size(), 3);

    app.dialogs().answer(Answer::Cancel);
    EXPECT_FALSE(app.main().close());
    AppHarness::settle();
    EXPECT_EQ(app.dialogs().lastText(), "Save changes to this message?");
    EXPECT_EQ(frames(app), before);
    EXPECT_TRUE(app.main().isVisible());

    app.dialogs().answer(Answer::Cancel);
    QTest::keyClick(&app.main(), Qt::Key_Q, Qt::ControlModifier);
    AppHarness::settle();
    EXPECT_EQ(app.dialogs().shown().size(), 2);
    EXPECT_EQ(frames(app), before);
    EXPECT_TRUE(app.main().isVisible());

    app.dialogs().answer(Answer::No);
    ASSERT_TRUE(app.trigger("mnuQuit"));
    EXPECT_EQ(frames(app), QStringList());
    EXPECT_FALSE(app.main().isVisible());
}

// The Window menu arranges the windows and lists them; its items bring one to the front.
TEST(ChildWindowKeys, WindowMenuListsAndActivatesTheOpenWindows)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuSuppress"));
    ASSERT_TRUE(app.trigger("mnuLicense"));
    QMenu* windows = app.main().menu("mnuWindow");
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    QStringList items;
    for (const QAction* item : windows->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(items, QStringList({"&Cascade", "&Tile", "-", "&1 Suppressed Addresses",
                                  "&2 License Information"}));
    EXPECT_TRUE(windows->actions().last()->isChecked());
    windows->actions()[3]->trigger();
    AppHarness::settle();
    EXPECT_EQ(activeChild(app)->objectName(), "frmSuppress");

    ASSERT_TRUE(app.trigger("mnuTile"));
    const QList<QMdiSubWindow*> subs = app.main().mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
    ASSERT_TRUE(app.trigger("mnuCascade"));
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    // Made afresh each time: no window is listed twice.
    emit windows->aboutToShow();
    EXPECT_EQ(windows->actions().size(), 5);
}

// Tab leaves a description box instead of typing a tab into the stored description.
TEST(ChildWindowKeys, TabLeavesTheDescriptionBox)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuCreate"));
    auto* create = app.find<frmCreate>("frmCreate");
    ASSERT_NE(create, nullptr);
    create->txtDesc->setFocus();
    QTest::keyClicks(create->txtDesc, "about");
    QTest::keyClick(create->txtDesc, Qt::Key_Tab);
    EXPECT_EQ(create->txtDesc->toPlainText(), "about");
    EXPECT_FALSE(create->txtDesc->hasFocus());
}

namespace {

// The letter after the single "&" of a caption, lower case; "" when it has none.
QString mnemonicLetter(const QString& text)
{
    const qsizetype at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toLower() : QString();
}

// Every menu-bar menu, menu item, button and caption label that window shows with its own
// mnemonic: the problems found, "" when there are none.
QStringList shownMnemonicProblems(QWidget* window)
{
    QStringList problems;
    QStringList windowLetters;
    // A child window shares the main window's keys: the main menu bar's letters are taken.
    if (!window->isWindow()) {
        for (const QAction* top : window->window()->findChild<QMenuBar*>()->actions())
            windowLetters << mnemonicLetter(top->text());
    }
    QStringList captions;
    QStringList buttonTexts;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(window))
            buttonTexts << button->text();
    }
    const auto check = [&](const QString& text, QStringList& letters) {
        // A caption without letters has none to give.
        if (!text.contains(QRegularExpression("[A-Za-z]")) || captions.contains(text))
            return;
        captions << text;
        const QString letter = mnemonicLetter(text);
        if (letter.isEmpty())
            problems << window->objectName() + ": no mnemonic in \"" + text + "\"";
        else if (letters.contains(letter))
            problems << window->objectName() + ": \"" + text + "\" repeats " + letter;
        letters << letter;
    };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        for (const QAction* top : bar->actions()) {
            check(top->text(), windowLetters);
            QStringList items;
            const QStringList windowCaptions = captions;
            captions.clear();
            for (const QAction* item : top->menu()->actions()) {
                if (!item->isSeparator())
                    check(item->text(), items);
            }
            captions = windowCaptions;
        }
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<const QToolButton*>(button) && !button->text().isEmpty() &&
            button->isVisibleTo(window) && buttonTexts.count(button->text()) == 1)
            check(button->text(), windowLetters);
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() && label->isVisibleTo(window))
            check(label->text(), windowLetters);
    }
    return problems;
}

// As shownMnemonicProblems, for each page of a window made of pages (a wizard) in turn.
QStringList mnemonicProblems(QWidget* window)
{
    auto* pages = window->findChild<QStackedWidget*>();
    if (!pages)
        return shownMnemonicProblems(window);
    QStringList problems;
    const int shown = pages->currentIndex();
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        for (const QString& problem : shownMnemonicProblems(window))
            problems << QStringLiteral("page %1: %2").arg(page + 1).arg(problem);
    }
    pages->setCurrentIndex(shown);
    return problems;
}

} // namespace

// Mnemonics on every child window's menus, buttons and caption labels, each letter once.
TEST(ChildWindowKeys, EveryChildWindowHasItsOwnMnemonics)
{
    TestData::list("Customers", {{"ann@example.com", "Ann"}});
    AppHarness app;
    for (const QString& command : AppHarness::windowCommands(app.main())) {
        ASSERT_TRUE(app.trigger(command)) << command.toStdString();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            const QStringList problems = mnemonicProblems(modal);
            EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            AppHarness::settle();
        }
        for (QMdiSubWindow* sub : app.main().mdiArea()->subWindowList()) {
            const QStringList problems = mnemonicProblems(sub->widget());
            EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
            sub->close();
        }
        AppHarness::settle();
    }
}

// Alt and a caption's letter reach its control: in Create a list, the name's caption takes the
// focus to the name and OK's letter creates the list.
TEST(ChildWindowKeys, AltAndTheLetterPressTheButton)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuCreate"));
    auto* create = app.find<frmCreate>("frmCreate");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->cmdOK->text(), "&OK");
    QLabel* caption = nullptr;
    for (QLabel* label : create->findChildren<QLabel*>()) {
        if (label->buddy() == create->txtListName)
            caption = label;
    }
    ASSERT_NE(caption, nullptr);
    const QString letter = mnemonicLetter(caption->text());
    ASSERT_FALSE(letter.isEmpty());
    // The main window's menu bar keeps its letters.
    EXPECT_NE(letter, "l");
    const auto key = [](const QString& which) {
        return Qt::Key(Qt::Key_A + (which[0].unicode() - 'a'));
    };
    create->txtDesc->setFocus();
    QTest::keyClick(create->txtDesc, key(letter), Qt::AltModifier);
    EXPECT_TRUE(create->txtListName->hasFocus());
    QTest::keyClicks(create->txtListName, "Friends");
    QTest::keyClick(create->txtListName, Qt::Key_O, Qt::AltModifier);
    // A mnemonic presses its button as a short animated click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.main().owned<frmITGList>() != nullptr; }, 5000));
    EXPECT_EQ(app.main().owned<frmITGList>()->windowTitle(), "Friends List");
}

// The windows whose work ends in one button make it the default, which Enter presses.
TEST(ChildWindowKeys, WindowsNameTheirDefaultButton)
{
    AppHarness app;
    const struct
    {
        const char* command;
        const char* button;
    } cases[] = {
        {"mnuOpen", "cmdOpen"},     {"mnuCreate", "cmdOK"},  {"mnuMerge", "cmdOK"},
        {"mnuSearch", "cmdSearch"}, {"mnuOpen2", "cmdOpen"}, {"mnuImport", "cmdOK"},
        {"mnuExport", "cmdOpen"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(app.trigger(c.command)) << c.command;
        QWidget* window = activeChild(app);
        ASSERT_NE(window, nullptr) << c.command;
        QStringList defaults;
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->isDefault())
                defaults << button->objectName();
        }
        EXPECT_EQ(defaults, QStringList{c.button}) << c.command;
        app.main().mdiArea()->closeAllSubWindows();
        AppHarness::settle();
    }
}
