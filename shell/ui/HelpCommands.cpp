// The Help menu: help pages in the browser, the support and licence windows.
#include "shell/ui/HelpCommands.h"

#include "shell/AppResources.h"
#include "shell/ui/DesktopLinks.h"
#include "shell/ui/MenuRegistry.h"
#include "shell/ui/frmHelp.h"
#include "shell/ui/frmLicense.h"
#include "shell/ui/mdiList.h"

#include <QFile>

namespace corvane {
namespace {

// The help pages open in the user's browser; a missing page shows nothing.
void openHelp(mdiList&)
{
    const QString page = AppResources::helpFile();
    if (QFile::exists(page))
        DesktopLinks::openFile(page);
}

} // namespace

void registerHelpMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuProgHlp"), openHelp);
    menus.add(QStringLiteral("mnuAbout"), openHelp);
    // There is one window of each kind: a second command brings the first to the front.
    menus.add(QStringLiteral("mnuLicense"), [](mdiList& main) { main.showSingle<frmLicense>(); });
    menus.add(QStringLiteral("mnuOnSupport"), [](mdiList& main) { main.showSingle<frmHelp>(); });
}

} // namespace corvane
