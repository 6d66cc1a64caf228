// The main window's List Manager commands, the "Sort" pop-up's items, and the broadcast
// manager's way into the list editor.
#include "broadcast/ui/DeliveryHooks.h"
#include "lists/ui/frmCreate.h"
#include "lists/ui/frmGloSrc.h"
#include "lists/ui/frmITGList.h"
#include "lists/ui/frmMerge.h"
#include "lists/ui/frmOpen.h"
#include "shell/SessionState.h"
#include "shell/ui/MenuCommands.h"

namespace corvane {
namespace {

const MenuCommand openList(QStringLiteral("mnuOpen"), [](mdiList&) { frmOpen::open(false); });
const MenuCommand createList(QStringLiteral("mnuCreate"), [](mdiList&) { frmCreate::open(); });
const MenuCommand deleteList(QStringLiteral("mnuDelete"), [](mdiList&) { frmOpen::open(true); });
const MenuCommand searchLists(QStringLiteral("mnuSearch"), [](mdiList&) { frmGloSrc::open(); });
const MenuCommand mergeLists(QStringLiteral("mnuMerge"), [](mdiList&) { frmMerge::open(); });

const MenuCommand sortByName(QStringLiteral("mnuName"), [](mdiList&) {
    if (frmITGList* editor = frmITGList::instance())
        editor->mnuSortName_Click();
});
const MenuCommand sortByDomain(QStringLiteral("mnuDomain"), [](mdiList&) {
    if (frmITGList* editor = frmITGList::instance())
        editor->mnuSortDomain_Click();
});

// "Open and view this email list" of the broadcast manager shows the editor on gCurrentList.
const bool editorHook = [] {
    DeliveryHooks::instance().openListEditor = [](QWidget*) {
        frmITGList::showList(SessionState::instance().gCurrentList);
    };
    return true;
}();

} // namespace
} // namespace corvane
