// The main window's commands of import and export.
#include "transfer/ui/TransferMenuCommands.h"

#include "shell/ui/MenuRegistry.h"
#include "shell/ui/mdiList.h"
#include "transfer/ui/frmExport.h"
#include "transfer/ui/frmImport.h"

namespace corvane {
namespace {

// One window of each kind: a second command brings the open one to the front.
template <typename Window> void openOnce(mdiList& main, const QString& objectName)
{
    if (QWidget* open = main.childWindow(objectName))
        main.showChild(open);
    else
        main.showChild(new Window);
}

} // namespace

void registerTransferMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuImport"),
              [](mdiList& main) { openOnce<frmImport>(main, QStringLiteral("frmImport")); });
    menus.add(QStringLiteral("mnuExport"),
              [](mdiList& main) { openOnce<frmExport>(main, QStringLiteral("frmExport")); });
}

} // namespace corvane
