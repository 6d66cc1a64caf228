// The desktop program: one running copy per user, the main window and its start-up.
#include "broadcast/ui/BroadcastMenuCommands.h"
#include "delivery/ui/DeliveryCommands.h"
#include "lists/ui/ListMenuCommands.h"
#include "messages/ui/MessageMenuCommands.h"
#include "shell/SingleInstance.h"
#include "shell/ui/HelpCommands.h"
#include "shell/ui/ScreenshotTour.h"
#include "shell/ui/mdiList.h"
#include "transfer/ui/TransferMenuCommands.h"

#include <QApplication>

namespace {

// Every subsystem's menu commands and window routes, wired here and nowhere else, so a menu
// item's code is found by following its registration.
void wireWindows(corvane::mdiList& window)
{
    corvane::MenuRegistry& menus = window.menus();
    corvane::registerHelpMenus(menus);
    corvane::registerListMenus(menus);
    corvane::registerTransferMenus(menus);
    corvane::registerMessageMenus(menus);
    corvane::registerBroadcastMenus(menus);
    corvane::registerListStatus(window);

    corvane::registerListRoutes(window);
    corvane::registerDeliveryRoutes(window.routes());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));

    // A second start only asks the running copy to come forward: no database, no log.
    corvane::SingleInstance single;
    if (!single.start())
        return 0;

    corvane::mdiList window;
    wireWindows(window);
    QObject::connect(&single, &corvane::SingleInstance::raiseRequested, &window,
                     &corvane::mdiList::bringToFront);
    window.showAsLeft();
    window.Load();
    // Pictures for the documentation (scripts/screenshots.sh): the tour, then the end.
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOTS"); !folder.isEmpty())
        return corvane::runScreenshotTour(window, folder) ? 0 : 1;
    return app.exec();
}
