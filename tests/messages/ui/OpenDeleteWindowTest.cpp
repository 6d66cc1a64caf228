// The open-or-delete message window driven through its controls, offscreen.
#include "messages/ui/frmOpDelMsg.h"
#include "shell/ui/DesktopLinks.h"
#include "shell/ui/WindowToolbox.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::ScriptedDialogs;
using corvane::test::TestHome;
using Answer = corvane::Dialogs::Answer;

namespace {

// The fixture gives every test a folder of four small files, a window already pointed at it and an
// opener that records URLs instead of launching anything. googletest builds a new fixture object
// per test, so opened starts empty.
class OpenDeleteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestHome::scratchFolder() + QStringLiteral("/messages");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The names are out of order and have four extensions, so the listing shows both filter
        // and sorting: a.txt and b.html come back, while c.rtf and d.htm stay out.
        for (const char* name : {"b.html", "a.txt", "c.rtf", "d.htm"})
            touch(QString::fromLatin1(name));
        // The lambda holds this, so it has to be taken out again before the fixture goes away;
        // TearDown does that.
        DesktopLinks::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        window = new frmOpDelMsg;
        WindowToolbox::showWindow(window);
        // The files must exist by now, because the list is read for this folder here.
        window->setPlace(folder);
    }
    void TearDown() override
    {
        // The QPointer is null once a test has closed the window itself, as ExitCloses does.
        if (window)
            window->close();
        AppHarness::settle();
        DesktopLinks::setOpener({});
    }

    void touch(const QString& name)
    {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < window->File1->count(); ++i)
            names << window->File1->item(i)->text();
        return names;
    }
    // The match count is asserted before first(), which must not be called on an empty list. A
    // fatal assertion returns from this helper, not from the calling test.
    void selectFile(const QString& name)
    {
        const auto found = window->File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        window->File1->setCurrentItem(found.first());
    }
    ScriptedDialogs& dialogs() { return ScriptedDialogs::get(); }

    QString folder;
    QList<QUrl> opened;
    QPointer<frmOpDelMsg> window;
};

} // namespace

TEST_F(OpenDeleteTest, ShowsThePlacesAndTheMessageFilesOfAFolder)
{
    EXPECT_EQ(window->windowTitle(), " Open or delete message");
    EXPECT_EQ(window->lblBanner->text(), "Deleting original messages here will not affect those "
                                         "that are in the broadcast manager.");
    EXPECT_FALSE(window->cmdOpen->isVisible());
    // The ampersand marks the shortcut letter in a Qt button text, so it is removed before
    // comparing.
    EXPECT_EQ(QString(window->cmdDelAll->text()).remove('&'), "Delete");
    EXPECT_EQ(QString(window->cmdExit->text()).remove('&'), "Exit");
    ASSERT_GE(window->Drive1->count(), 2);
    EXPECT_EQ(window->Drive1->itemData(0).toString(), QDir::homePath());
    EXPECT_EQ(window->folder(), folder);
    EXPECT_EQ(listed(), QStringList({"a.txt", "b.html"}));
}

TEST_F(OpenDeleteTest, TheFolderTreeAndThePlacesChooseTheFolder)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/older")));
    QFile file(folder + QStringLiteral("/older/x.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto* model = qobject_cast<QFileSystemModel*>(window->Dir1->model());
    ASSERT_NE(model, nullptr);
    // Setting the current index stands in for a click in the tree; folder and list must follow at
    // once, without an event loop run.
    window->Dir1->setCurrentIndex(model->index(folder + QStringLiteral("/older")));
    EXPECT_EQ(window->folder(), folder + QStringLiteral("/older"));
    EXPECT_EQ(listed(), QStringList({"x.txt"}));

    // A combo box signals only a changed index, so going to entry 1 first makes the return to
    // entry 0 a real change.
    window->Drive1->setCurrentIndex(1);
    EXPECT_EQ(window->folder(), QDir::cleanPath(window->Drive1->itemData(1).toString()));
    window->Drive1->setCurrentIndex(0);
    EXPECT_EQ(window->folder(), QDir::homePath());
}

TEST_F(OpenDeleteTest, DoubleClickOpensTheFileOnTheDesktop)
{
    selectFile(QStringLiteral("b.html"));
    // Emitting the signal directly avoids computing a mouse position for the row.
    emit window->File1->itemDoubleClicked(window->File1->currentItem());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(folder + QStringLiteral("/b.html")));
}

TEST_F(OpenDeleteTest, DeleteWithNothingSelectedDoesNothing)
{
    window->cmdDelAll->click();
    EXPECT_TRUE(dialogs().shown().isEmpty());
    EXPECT_EQ(listed().size(), 2);
}

TEST_F(OpenDeleteTest, DeleteAsksAndNoKeepsFileAndSelection)
{
    selectFile(QStringLiteral("a.txt"));
    window->cmdDelAll->click(); // answered by default: No
    ASSERT_EQ(dialogs().shown().size(), 1);
    EXPECT_EQ(dialogs().lastText(), "Do you wish to delete a.txt?");
    EXPECT_EQ(dialogs().lastTitle(), "Delete");
    EXPECT_EQ(dialogs().shown().last().answer, Answer::No);
    EXPECT_EQ(dialogs().shown().last().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(dialogs().shown().last().buttons, Dialogs::Buttons::YesNo);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.txt")));
    ASSERT_NE(window->File1->currentItem(), nullptr);
    EXPECT_EQ(window->File1->currentItem()->text(), "a.txt");
    EXPECT_TRUE(window->File1->currentItem()->isSelected());
}

TEST_F(OpenDeleteTest, YesDeletesTheFileAndReadsTheListAgain)
{
    touch(QStringLiteral("e.txt")); // appeared since the list was read
    selectFile(QStringLiteral("a.txt"));
    dialogs().answer(Answer::Yes);
    window->cmdDelAll->click();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a.txt")));
    // The presence of e.txt proves that the folder was read again, not just that the row of a.txt
    // was removed.
    EXPECT_EQ(listed(), QStringList({"b.html", "e.txt"}));
    EXPECT_EQ(dialogs().shown().size(), 1);
}

TEST_F(OpenDeleteTest, AFailedDeletionSaysWhyAndTheWindowStays)
{
    selectFile(QStringLiteral("b.html"));
    // The list still shows b.html, so the question is asked and the deletion itself then fails.
    QFile::remove(folder + QStringLiteral("/b.html")); // gone behind the window's back
    dialogs().answer(Answer::Yes);
    window->cmdDelAll->click();
    // The first dialog is the question, the second the error.
    ASSERT_EQ(dialogs().shown().size(), 2);
    EXPECT_TRUE(dialogs().lastText().startsWith("Error 53: File not found"))
        << dialogs().lastText().toStdString();
    EXPECT_TRUE(dialogs().lastText().contains("b.html"));
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    // The list is read again after a failure too, which drops the vanished b.html.
    EXPECT_EQ(listed(), QStringList({"a.txt"}));
}

TEST_F(OpenDeleteTest, ExitCloses)
{
    window->cmdExit->click();
    // The window is expected to be gone after settle(), not directly after the click.
    AppHarness::settle();
    EXPECT_TRUE(window.isNull());
}
