/*
 * Takes a test from the main menu to the broadcast manager and right-clicks the message's row, so
 * that the entry's menu actions can then be triggered.
 */
#include "StatusWindowSupport.h"

#include "broadcast/ui/frmBroadMgr.h"
#include "shell/ui/mdiList.h"
#include "support/ui/AppHarness.h"

#include <QMenu>
#include <QTableWidget>

namespace corvane::test {

frmBroadMgr* managerAtEntry(AppHarness& app, const QString& group, const QString& message)
{
    if (!app.trigger(QStringLiteral("mnuBroadcast")))
        return nullptr;
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    if (!manager || !manager->showGroup(group))
        return nullptr;
    manager->LoadEntries();
    int row = 1;
    while (row < manager->itGrid1->rowCount() && manager->cellText(row, 3) != message)
        ++row;
    // A search without a match leaves row past the last one, so the cell is compared once more.
    if (manager->cellText(row, 3) != message)
        return nullptr;
    manager->rightClickCell(row, 3, QPoint());
    manager->mnuMsg->hide();
    return manager;
}

} // namespace corvane::test
