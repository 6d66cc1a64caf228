// Every menu item of the main window and of the broadcast manager runs something: a menu item
// left without a handler does nothing when clicked, and no other test would notice.
#include "broadcast/ui/frmBroadMgr.h"
#include "shell/ui/mdiList.h"
#include "support/ui/AppHarness.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;

namespace {

// The clickable items of a window: its actions without separators and sub-menu titles.
QList<QAction*> menuItems(const QWidget& window)
{
    QList<QAction*> items;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (!action->isSeparator() && !action->menu() && !action->objectName().isEmpty())
            items.append(action);
    }
    return items;
}

// Checks one window's items; hasHandler tells whether an item runs something.
template <class HasHandler>
void expectEveryItemHandled(const QWidget& window, HasHandler hasHandler, int minimumItems)
{
    const QList<QAction*> items = menuItems(window);
    EXPECT_GE(items.size(), minimumItems) << window.objectName().toStdString();
    for (const QAction* item : items) {
        const std::string where = window.objectName().toStdString() + " " +
                                  item->objectName().toStdString() + " \"" +
                                  item->text().toStdString() + "\"";
        EXPECT_TRUE(hasHandler(item)) << where << " has no handler";
    }
}

} // namespace

TEST(MenuHandlers, EveryMainWindowItemHasAHandler)
{
    AppHarness app;
    expectEveryItemHandled(
        app.main(), [&](const QAction* item) { return app.main().hasCommand(item->objectName()); },
        30);
}

TEST(MenuHandlers, EveryBroadcastManagerItemHasAHandler)
{
    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuBroadcast"));
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    ASSERT_NE(manager, nullptr);
    expectEveryItemHandled(
        *manager, [&](const QAction* item) { return manager->hasHandler(item); }, 27);
}

TEST(MenuHandlers, AManagerItemForAMainCommandNeedsTheMainWindowsHandler)
{
    // Without the main window, the manager's List Manager items have nothing to run.
    frmBroadMgr manager;
    QAction* open = manager.findChild<QAction*>("mnuOpen");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(manager.hasHandler(open));
    EXPECT_TRUE(manager.hasHandler(manager.mnuSend));

    AppHarness app;
    EXPECT_TRUE(manager.hasHandler(open));
    app.main().menus().add("mnuOpen", nullptr);
    EXPECT_FALSE(manager.hasHandler(open));
}
