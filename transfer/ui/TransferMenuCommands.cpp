// The main window's commands of import and export.
#include "transfer/ui/TransferMenuCommands.h"

#include "shell/ui/MenuRegistry.h"
#include "shell/ui/mdiList.h"
#include "transfer/ui/frmExport.h"
#include "transfer/ui/frmImport.h"

namespace corvane {

void registerTransferMenus(MenuRegistry& menus)
{
    // One window of each kind: a second command brings the open one to the front.
    menus.add(QStringLiteral("mnuImport"), [](mdiList& main) { main.showSingle<frmImport>(); });
    menus.add(QStringLiteral("mnuExport"), [](mdiList& main) { main.showSingle<frmExport>(); });
}

} // namespace corvane
