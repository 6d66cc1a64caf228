// The Help menu: help pages in the browser, the support and licence windows, the About box.
#include "shell/ui/HelpCommands.h"

#include "shell/AppResources.h"
#include "shell/ui/DesktopLinks.h"
#include "shell/ui/MenuRegistry.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmAbout.h"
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

// About is the program's own box: it needs no desktop program to show it.
void showAbout(mdiList& main)
{
    WindowToolbox::closeOpen<frmAbout>();
    auto* about = new frmAbout(&main);
    QObject::connect(about, &frmAbout::licenseWanted, &main,
                     [&main] { main.showSingle<frmLicense>(); });
    QObject::connect(about, &frmAbout::supportWanted, &main,
                     [&main] { main.showSingle<frmHelp>(); });
    WindowToolbox::openModal(about);
}

} // namespace

void registerHelpMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuProgHlp"), openHelp);
    menus.add(QStringLiteral("mnuAbout"), showAbout);
    menus.add(QStringLiteral("mnuFirstSteps"), [](mdiList& main) { main.showFirstSteps(); });
    // There is one window of each kind: a second command brings the first to the front.
    menus.add(QStringLiteral("mnuLicense"), [](mdiList& main) { main.showSingle<frmLicense>(); });
    menus.add(QStringLiteral("mnuOnSupport"), [](mdiList& main) { main.showSingle<frmHelp>(); });
}

} // namespace corvane
