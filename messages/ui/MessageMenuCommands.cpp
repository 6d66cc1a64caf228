// The Message Manager menu's text editor and delete window (the broadcast manager's menu
// runs the same commands).
#include "messages/ui/MessageMenuCommands.h"

#include "messages/ui/frmOpDelMsg.h"
#include "messages/ui/frmTextMsg.h"
#include "shell/ui/MenuRegistry.h"

namespace corvane {

void registerMessageMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuText"), [](mdiList&) { frmTextMsg::open(); });
    menus.add(QStringLiteral("mnuOpen2"), [](mdiList&) { frmOpDelMsg::open(); });
}

} // namespace corvane
