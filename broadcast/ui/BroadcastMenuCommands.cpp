// The main window's Broadcast Manager menu: each item shows the broadcast manager first.
#include "broadcast/ui/BroadcastMenuCommands.h"

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "lists/ListCatalog.h"
#include "shell/ui/FirstSteps.h"

#include "broadcast/ui/frmBroadDelEdit.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "shell/ui/MenuRegistry.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace corvane {
namespace {

// Another program (corvane-cli, a second user of a team database) changes entries without this
// program hearing of it: the manager reads them again whenever it comes back to the front.
void lookAgainOnFocus(mdiList& main, frmBroadMgr* manager, QMdiSubWindow* sub)
{
    QObject::connect(main.mdiArea(), &QMdiArea::subWindowActivated, manager,
                     [manager, sub](QMdiSubWindow* active) {
                         if (active == sub && sub->isVisible())
                             manager->lookAgain();
                     });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, manager,
                     [manager, sub, &main](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive &&
                             main.mdiArea()->activeSubWindow() == sub)
                             manager->lookAgain();
                     });
}

// The manager the main window keeps, or a new one on the main window's routes; a fixed child
// window with a close box only.
frmBroadMgr* showManager(mdiList& main)
{
    frmBroadMgr* manager = main.owned<frmBroadMgr>();
    const bool isNew = !manager;
    if (isNew)
        manager = new frmBroadMgr(main.routes());
    if (QMdiSubWindow* sub = main.showOwned(manager)) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint);
        sub->show();
        if (isNew)
            lookAgainOnFocus(main, manager, sub);
    }
    return manager;
}

} // namespace

void registerBroadcastMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuBroadcast"), [](mdiList& main) { showManager(main); });
    menus.add(QStringLiteral("mnuCreateGrp"),
              [](mdiList& main) { showManager(main)->createGroup(); });
    menus.add(QStringLiteral("mnuEditGrp"), [](mdiList& main) { showManager(main)->editGroups(); });
    menus.add(QStringLiteral("mnuCreateAcc"),
              [](mdiList& main) { showManager(main)->createAccount(); });
    // Unlike the manager's own item, an open chooser is only brought to the front.
    menus.add(QStringLiteral("mnuEditAcc"), [](mdiList& main) {
        frmBroadMgr* manager = showManager(main);
        if (frmBroadDelEdit* open = WindowToolbox::openWindow<frmBroadDelEdit>()) {
            open->raise();
            open->activateWindow();
            return;
        }
        WindowToolbox::openModal(new frmBroadDelEdit(manager));
    });
}

void registerFirstStepsProgress(mdiList& main)
{
    main.firstSteps()->setProgress([] {
        FirstSteps::Progress progress;
        progress.list = ListCatalog::totals().lists > 0;
        progress.message = EntryService::anyMessage();
        progress.account = !AccountService::accounts().isEmpty();
        progress.sent = EntryService::anySent();
        return progress;
    });
}

} // namespace corvane
