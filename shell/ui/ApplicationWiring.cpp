// Every subsystem's menu commands and window routes, wired here and nowhere else, so a menu
// item's code is found by following its registration.
#include "shell/ui/ApplicationWiring.h"

#include "broadcast/ui/BroadcastMenuCommands.h"
#include "lists/ui/ListMenuCommands.h"
#include "messages/ui/MessageMenuCommands.h"
#include "run/SendEngineParts.h"
#include "run/ui/DeliveryCommands.h"
#include "run/ui/DueStarts.h"
#include "shell/ui/HelpCommands.h"
#include "shell/ui/mdiList.h"
#include "transfer/ui/TransferMenuCommands.h"

namespace corvane {

void wireApplication(mdiList& main, const SendEngineParts& sending)
{
    MenuRegistry& menus = main.menus();
    registerHelpMenus(menus);
    registerListMenus(menus);
    registerTransferMenus(menus);
    registerMessageMenus(menus);
    registerBroadcastMenus(menus);
    registerListStatus(main);
    registerFirstStepsProgress(main);

    registerListRoutes(main);
    registerDeliveryRoutes(main.routes(), sending);
    registerDueStarts(main);
}

} // namespace corvane
