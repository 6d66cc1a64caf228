// The main window's List Manager commands, the "Sort" pop-up's items, and the route to the
// list editor that the broadcast manager takes. The main window keeps the list windows, one of
// each kind.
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

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace corvane {
namespace {

// A new chooser each time: an open one (perhaps in the other mode) is closed first.
void showChooser(mdiList& main, frmOpen::Mode mode)
{
    if (frmOpen* open = main.owned<frmOpen>())
        open->close();
    auto* chooser = new frmOpen(mode);
    QObject::connect(chooser, &frmOpen::listChosen, &main,
                     [&main](const QString& list) { showListEditor(main, list); });
    main.showOwned(chooser);
}

void showCreate(mdiList& main)
{
    frmCreate* create = main.owned<frmCreate>();
    if (!create) {
        create = new frmCreate;
        QObject::connect(create, &frmCreate::listCreated, &main,
                         [&main](const QString& list) { showListEditor(main, list); });
    }
    main.showOwned(create);
    create->txtListName->setFocus();
}

// The Sort items act on the open list editor; without one they do nothing.
void sortEditor(mdiList& main, void (frmITGList::*sort)())
{
    if (frmITGList* editor = main.owned<frmITGList>())
        (editor->*sort)();
}

} // namespace

void registerListMenus(MenuRegistry& menus)
{
    menus.add(QStringLiteral("mnuOpen"),
              [](mdiList& main) { showChooser(main, frmOpen::Mode::Open); });
    menus.add(QStringLiteral("mnuCreate"), showCreate);
    menus.add(QStringLiteral("mnuDelete"),
              [](mdiList& main) { showChooser(main, frmOpen::Mode::Delete); });
    menus.add(QStringLiteral("mnuSearch"), [](mdiList& main) { main.showSingle<frmGloSrc>(); });
    menus.add(QStringLiteral("mnuMerge"), [](mdiList& main) { main.showSingle<frmMerge>(); });
    menus.add(QStringLiteral("mnuSuppress"), [](mdiList& main) { main.showSingle<frmSuppress>(); });
    menus.add(QStringLiteral("mnuName"),
              [](mdiList& main) { sortEditor(main, &frmITGList::sortByName); });
    menus.add(QStringLiteral("mnuDomain"),
              [](mdiList& main) { sortEditor(main, &frmITGList::sortByDomain); });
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

void registerListRoutes(mdiList& main)
{
    main.routes().openListEditor = [&main](const QString& list) { showListEditor(main, list); };
}

frmITGList* showListEditor(mdiList& main, const QString& list)
{
    frmITGList* editor = main.owned<frmITGList>();
    const bool isNew = !editor;
    if (isNew)
        editor = new frmITGList;
    // Named before the editor comes to the front: being activated reads the list again.
    editor->setList(list);
    QMdiSubWindow* sub = main.showOwned(editor);
    if (isNew && sub) {
        // Coming back to the editor from another window shows the list as it is now.
        QObject::connect(main.mdiArea(), &QMdiArea::subWindowActivated, editor,
                         [editor, sub](QMdiSubWindow* active) {
                             if (active == sub && active->isVisible())
                                 editor->Refresh();
                         });
    }
    editor->Refresh();
    editor->activateWindow();
    return editor;
}

} // namespace corvane
