/*
 * Drives the help, about, support and licence commands through the harness and checks what the
 * user would get. A test triggers a menu command or clicks a widget by object name, then looks at
 * the widget found, the links handed over and the message boxes shown. The about box is a modal
 * top-level window, while the support and licence windows are children of the main window's MDI
 * area, so they are counted in different ways. Tests that need particular version or address texts
 * write them to the proginfo table before the program is built.
 */
#include "datastore/Connections_DB.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmHelp.h"
#include "shell/ui/frmLicense.h"
#include "shell/ui/mdiList.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::TestHome;

namespace {

// Adds up comparisons, each giving 0 or 1. The null test comes first, so a sub-window without a
// widget counts as 0.
int childCount(const AppHarness& app, const QString& name)
{
    int count = 0;
    for (QMdiSubWindow* sub : app.main().mdiArea()->subWindowList())
        count += sub->widget() && sub->widget()->objectName() == name;
    return count;
}

} // namespace

TEST(HelpWindows, ProgramHelpOpensTheHelpPagesInTheBrowser)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuProgHlp"));
    const QUrl page = QUrl::fromLocalFile(TestHome::appFolder() + "/help/index.html");
    EXPECT_EQ(app.openedLinks(), QList<QUrl>({page}));
    // The link alone could point at nothing, so the page must also exist on disk.
    EXPECT_TRUE(QFile::exists(page.toLocalFile()));
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
}

// About needs no desktop program: the program shows its own box, and its buttons lead to the
// licence and the support window.
TEST(HelpWindows, AboutShowsTheProgramsOwnBoxWithTheVersion)
{
    Connections_DB::OpenDatabase();
    // The padding shows that the version is trimmed: the box must read "Version 4.2" without the
    // extra spaces.
    Connections_DB::Execute("UPDATE proginfo SET ver = '  4.2  '");
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuAbout"));
    auto* about = app.find<frmAbout>("frmAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "About Corvane");
    EXPECT_EQ(about->lblVersion->text(), "Version 4.2");
    // About must neither hand a link to the desktop nor open the support window in place of its
    // own box.
    EXPECT_TRUE(app.openedLinks().isEmpty());
    EXPECT_EQ(childCount(app, "frmHelp"), 0);

    // Enter presses OK; a second About shows one box.
    QTest::keyClick(about, Qt::Key_Return);
    // Lets the closing finish before the box is looked up. The pointer from above is not used
    // again after this.
    AppHarness::settle();
    EXPECT_EQ(app.find<frmAbout>("frmAbout"), nullptr);
    ASSERT_TRUE(app.trigger("mnuAbout"));
    ASSERT_TRUE(app.trigger("mnuAbout"));
    // Only visible boxes count, so one that is closed but still listed among the top-level widgets
    // does not disturb the sum.
    int shownBoxes = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        shownBoxes += top->objectName() == "frmAbout" && top->isVisible();
    EXPECT_EQ(shownBoxes, 1);

    // The button closes the box as well as opening the licence, which is why About is triggered
    // again before the support button is pressed.
    app.click("cmdLicense");
    EXPECT_EQ(childCount(app, "frmLicense"), 1);
    EXPECT_EQ(app.find<frmAbout>("frmAbout"), nullptr);
    ASSERT_TRUE(app.trigger("mnuAbout"));
    app.click("cmdSupport");
    EXPECT_EQ(childCount(app, "frmHelp"), 1);
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
}

TEST(HelpWindows, SupportWindowShowsProgramInfoTrimmed)
{
    Connections_DB::OpenDatabase();
    // The second support URL is an empty string here, so its label must exist and be blank.
    Connections_DB::Execute("UPDATE proginfo SET ver = '  4.2  ', Email1 = 'help@corvane.example', "
                            "Email2 = 'sales@corvane.example', "
                            "supportURL1 = 'https://corvane.example/help', supportURL2 = ''");
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuOnSupport"));
    auto* help = app.find<frmHelp>("frmHelp");
    ASSERT_NE(help, nullptr);
    // The leading space is part of the expected title, though the version inside it is trimmed.
    EXPECT_EQ(help->windowTitle(), " Corvane version 4.2");
    struct Label
    {
        const char* name;
        const char* text;
    };
    // The names do not run in step: the second e-mail label ends in 1, but the second URL label
    // ends in 2.
    const Label labels[] = {{"lblversion", "4.2"},
                            {"lblAbout", "About Corvane"},
                            {"lblLicense", "Licensing Info"},
                            {"lblurl1_0", "https://corvane.example/help"},
                            {"lblurl1_2", ""},
                            {"lblemail1_0", "help@corvane.example"},
                            {"lblemail1_1", "sales@corvane.example"}};
    for (const Label& label : labels) {
        auto* widget = app.find<QLabel>(label.name);
        ASSERT_NE(widget, nullptr) << label.name;
        EXPECT_EQ(widget->text(), label.text) << label.name;
    }
    // The ampersand only marks the keyboard shortcut, so it is taken out before the texts are
    // compared.
    EXPECT_EQ(QString(app.find<QPushButton>("cmdInfo")->text()).remove('&'), "Program help files");
    EXPECT_TRUE(app.find<QWidget>("picInfo")->isVisible());
}

TEST(HelpWindows, SupportLabelsHandTheirTextToTheDesktop)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuOnSupport"));
    for (const char* name : {"lblemail1_0", "lblurl1_0", "lblurl1_2", "lblAbout", "lblLicense"})
        ASSERT_TRUE(app.click(name)) << name;
    // Five clicks yield three links, in click order. The e-mail text gains a mailto: prefix, the
    // URLs go over as they are, and the about and licence labels hand over nothing.
    EXPECT_EQ(app.openedLinks(), QList<QUrl>({QUrl("mailto:support@corvane.example"),
                                              QUrl("https://corvane.example/support"),
                                              QUrl("https://corvane.example")}));
}

TEST(HelpWindows, EmptyAddressLabelHandsNothingOver)
{
    Connections_DB::OpenDatabase();
    // NULL, unlike the empty string used for the URL above, checks that a missing value also gives
    // a label without a link.
    Connections_DB::Execute("UPDATE proginfo SET Email2 = NULL");
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuOnSupport"));
    // The click itself must succeed, so the empty link list is not just the result of a label that
    // was not found.
    ASSERT_TRUE(app.click("lblemail1_1"));
    EXPECT_TRUE(app.openedLinks().isEmpty());
}

TEST(HelpWindows, SupportAndLicenceWindowsExistOnceEach)
{
    AppHarness app;
    // The second round repeats both commands while their windows are already open.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(app.trigger("mnuOnSupport"));
        ASSERT_TRUE(app.trigger("mnuLicense"));
    }
    EXPECT_EQ(childCount(app, "frmHelp"), 1);
    EXPECT_EQ(childCount(app, "frmLicense"), 1);
    // The licence window was triggered last, so this shows that repeating a command brings the
    // existing window to the front.
    ASSERT_TRUE(app.trigger("mnuOnSupport"));
    EXPECT_EQ(app.main().mdiArea()->activeSubWindow()->widget()->objectName(), "frmHelp");
}

TEST(HelpWindows, LicenceWindowShowsTheFormattedLicence)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuLicense"));
    auto* licence = app.find<frmLicense>("frmLicense");
    ASSERT_NE(licence, nullptr);
    EXPECT_EQ(licence->windowTitle(), "License Information");
    auto* text = app.find<QTextEdit>("tcrtf");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->lineWrapMode(), QTextEdit::WidgetWidth);

    const QTextBlock first = text->document()->firstBlock();
    EXPECT_EQ(first.text(), "Corvane Licence");
    // The mask picks out the one flag, so any vertical alignment set beside it does not matter.
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // A cursor reports the format of the character before it, so it must step past the first
    // letter to read that letter's format.
    QTextCursor cursor(first);
    cursor.movePosition(QTextCursor::NextCharacter);
    // Heavier weights than bold are accepted too.
    EXPECT_GE(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 16.0);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(23, 80, 149));
    EXPECT_TRUE(text->toPlainText().contains("NO WARRANTY"));

    ASSERT_TRUE(app.click("cmdClose"));
    EXPECT_EQ(childCount(app, "frmLicense"), 0);
}

TEST(HelpWindows, MissingLicenceLeavesTheWindowEmpty)
{
    // An empty licence file already in the application folder is kept and shows nothing.
    QFile(TestHome::appFolder() + "/license.rtf").open(QIODevice::WriteOnly);
    // The temporary file object above creates the file and closes it at the end of its statement,
    // so the empty licence is in place before the program starts.
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuLicense"));
    // Trimmed, since blank lines alone still count as an empty window.
    EXPECT_TRUE(app.find<QTextEdit>("tcrtf")->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
}
