/*
 * Hands the window tests' registries to the subsystems' own register functions: help, list,
 * transfer, message and broadcast commands go into the menus, list status to the main window, and
 * list and delivery routes to its routing.
 */
#include "support/ui/AppWiring.h"

#include "broadcast/ui/BroadcastMenuCommands.h"
#include "delivery/ui/DeliveryCommands.h"
#include "lists/ui/ListMenuCommands.h"
#include "messages/ui/MessageMenuCommands.h"
#include "shell/ui/HelpCommands.h"
#include "shell/ui/mdiList.h"
#include "transfer/ui/TransferMenuCommands.h"

namespace corvane::test {

void wireMenus(MenuRegistry& menus)
{
    registerHelpMenus(menus);
    registerListMenus(menus);
    registerTransferMenus(menus);
    registerMessageMenus(menus);
    registerBroadcastMenus(menus);
}

void wireMainWindow(mdiList& main)
{
    registerListStatus(main);
}

void wireRoutes(mdiList& main)
{
    registerListRoutes(main);
    registerDeliveryRoutes(main.routes());
}

} // namespace corvane::test
