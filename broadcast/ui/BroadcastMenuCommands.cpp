// The main window's Broadcast Manager menu: each item shows the broadcast manager first.
#include "broadcast/ui/BroadcastWindows.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadDelEdit.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "shell/SessionState.h"
#include "shell/ui/MenuCommands.h"
#include "shell/ui/mdiList.h"

namespace corvane {
namespace {

const MenuCommand showManager(QStringLiteral("mnuBroadcast"),
                              [](mdiList&) { frmBroadMgr::showManager(); });

const MenuCommand createGroup(QStringLiteral("mnuCreateGrp"),
                              [](mdiList&) { frmBroadMgr::showManager()->createGroup(); });

const MenuCommand editGroups(QStringLiteral("mnuEditGrp"),
                             [](mdiList&) { frmBroadMgr::showManager()->editGroups(); });

const MenuCommand createAccount(QStringLiteral("mnuCreateAcc"), [](mdiList&) {
    SessionState::instance().gOrigin = QStringLiteral("fromMain");
    frmBroadMgr* manager = frmBroadMgr::showManager();
    BroadcastWindows::openModal(new frmBroDelAcc(manager));
});

// Unlike the manager's own item, an open chooser is only brought to the front.
const MenuCommand editAccounts(QStringLiteral("mnuEditAcc"), [](mdiList&) {
    frmBroadMgr* manager = frmBroadMgr::showManager();
    if (frmBroadDelEdit* open = BroadcastWindows::openWindow<frmBroadDelEdit>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    BroadcastWindows::openModal(new frmBroadDelEdit(manager));
});

} // namespace
} // namespace corvane
