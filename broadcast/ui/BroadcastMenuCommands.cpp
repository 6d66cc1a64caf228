// The main window's Broadcast Manager menu: each item shows the broadcast manager first.
#include "broadcast/ui/BroadcastMenuCommands.h"

#include "broadcast/ui/frmBroadDelEdit.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "shell/ui/MenuRegistry.h"
#include "shell/ui/WindowToolbox.h"

namespace corvane {

void registerBroadcastMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuBroadcast"), [](mdiList&) { frmBroadMgr::showManager(); });
    menus.add(QStringLiteral("mnuCreateGrp"),
              [](mdiList&) { frmBroadMgr::showManager()->createGroup(); });
    menus.add(QStringLiteral("mnuEditGrp"),
              [](mdiList&) { frmBroadMgr::showManager()->editGroups(); });
    menus.add(QStringLiteral("mnuCreateAcc"),
              [](mdiList&) { frmBroadMgr::showManager()->createAccount(); });
    // Unlike the manager's own item, an open chooser is only brought to the front.
    menus.add(QStringLiteral("mnuEditAcc"), [](mdiList&) {
        frmBroadMgr* manager = frmBroadMgr::showManager();
        if (frmBroadDelEdit* open = WindowToolbox::openWindow<frmBroadDelEdit>()) {
            open->raise();
            open->activateWindow();
            return;
        }
        WindowToolbox::openModal(new frmBroadDelEdit(manager));
    });
}

} // namespace corvane
