// The main window's List Manager commands, the "Sort" pop-up's items, and the route to the
// list editor that the broadcast manager takes.
#include "lists/ui/ListMenuCommands.h"

#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/ui/frmCreate.h"
#include "lists/ui/frmGloSrc.h"
#include "lists/ui/frmITGList.h"
#include "lists/ui/frmMerge.h"
#include "lists/ui/frmOpen.h"
#include "lists/ui/frmSuppress.h"
#include "shell/ui/MenuRegistry.h"
#include "shell/ui/WindowRoutes.h"
#include "shell/ui/mdiList.h"

namespace corvane {

void registerListMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuOpen"), [](mdiList&) { frmOpen::open(false); });
    menus.add(QStringLiteral("mnuCreate"), [](mdiList&) { frmCreate::open(); });
    menus.add(QStringLiteral("mnuDelete"), [](mdiList&) { frmOpen::open(true); });
    menus.add(QStringLiteral("mnuSearch"), [](mdiList&) { frmGloSrc::open(); });
    menus.add(QStringLiteral("mnuMerge"), [](mdiList&) { frmMerge::open(); });
    menus.add(QStringLiteral("mnuSuppress"), [](mdiList&) { frmSuppress::open(); });
    menus.add(QStringLiteral("mnuName"), [](mdiList&) {
        if (frmITGList* editor = frmITGList::instance())
            editor->mnuSortName_Click();
    });
    menus.add(QStringLiteral("mnuDomain"), [](mdiList&) {
        if (frmITGList* editor = frmITGList::instance())
            editor->mnuSortDomain_Click();
    });
}

QString listCountsText(long long lists, long long members)
{
    return QStringLiteral("%1 %2, %3 %4")
        .arg(lists)
        .arg(lists == 1 ? QStringLiteral("list") : QStringLiteral("lists"))
        .arg(members)
        .arg(members == 1 ? QStringLiteral("member") : QStringLiteral("members"));
}

void registerListStatus(mdiList& main)
{
    main.setStatusCounts([]() -> QString {
        // Counted once the program has opened its database (start-up), never opened here.
        if (!Connections_DB::IsOpen())
            return QString();
        const CatalogTotals totals = ListCatalog::totals();
        return listCountsText(totals.lists, totals.members);
    });
}

void registerListRoutes(WindowRoutes& routes)
{
    routes.openListEditor = [](const QString& list) { frmITGList::showList(list); };
}

} // namespace corvane
