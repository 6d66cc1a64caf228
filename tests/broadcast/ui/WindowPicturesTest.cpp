// The windows a new user meets on the way to a first broadcast, drawn as they show: the
// broadcast manager, the account wizard's server page, the message header window, the message
// picker and a message box. Each must draw whole; with $CORVANE_PICTURES naming a folder the
// pictures are kept there (scripts/window-pictures.sh takes them at 100 % and 200 %).
#include "BroadcastUiSupport.h"

#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadAddMsg.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "shell/ui/MessageBoxes.h"
#include "support/TestHome.h"

#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QStackedWidget>

using namespace corvane;
using namespace corvane::test;

namespace {

// Draws the window as it shows and keeps the picture when asked to.
void picture(QWidget* window, const QString& name)
{
    window->show();
    QCoreApplication::processEvents();
    const QPixmap drawn = window->grab();
    ASSERT_FALSE(drawn.isNull()) << name.toStdString();
    EXPECT_GT(drawn.width(), 100) << name.toStdString();
    const QString folder = qEnvironmentVariable("CORVANE_PICTURES");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(drawn.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
}

} // namespace

TEST(WindowPictures, TheWindowsOfAFirstBroadcastDraw)
{
    TestData::listOf("Club members", {"ann@club.example", "bob@club.example", "eve@club.example"});
    TestData::storedAccount("Club mail");
    TestData::group("Newsletter", "The monthly newsletter");
    ASSERT_EQ(EntryService::addList("Newsletter", "Club members"), EntryService::AddOutcome::Added);
    BroadcastFixtures::messageFile("june.html", "<p>Hello</p>");
    BroadcastFixtures::messageFile("july.html", "<p>Hello</p>");
    BroadcastEntry entry = TestData::entry("Newsletter", "Club members", "june.html", "Club mail");
    ASSERT_EQ(EntryService::addMessage(entry), EntryService::AddOutcome::Added);

    frmBroadMgr manager;
    manager.resize(900, 520);
    picture(&manager, "manager");

    frmBroDelAcc wizard(frmBroDelAcc::Flow::CreateFromMenu);
    wizard.pages->setCurrentIndex(2);
    picture(&wizard, "account-wizard-server");

    frmBroadMsg header(frmBroadMsg::Mode::View, entry);
    picture(&header, "header-window");

    frmBroadAddMsg picker("Newsletter", "Club members");
    picker.setFolder(TestHome::scratchFolder());
    picker.File1->setCurrentRow(1); // june.html, shown beside the list
    picture(&picker, "message-picker");

    const std::unique_ptr<QMessageBox> box = MessageBoxes::build(
        nullptr,
        "Delete the list \"Club members\" and its 3 members?\n\nAll data in the list will be "
        "permanently deleted.",
        "Delete a list", Dialogs::Icon::Warning, Dialogs::Buttons::YesNo, Dialogs::Answer::No);
    picture(box.get(), "message-box");
    closeAllWindows();
}
