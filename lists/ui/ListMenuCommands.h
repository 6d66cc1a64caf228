#pragma once

#include <QString>

namespace corvane {

class MenuRegistry;
class WindowRoutes;
class mdiList;

/// Registers the List Manager commands and the "Sort" pop-up's items of the main window.
void registerListMenus(MenuRegistry& menus);
/// "N lists, M members", singular for one.
QString listCountsText(long long lists, long long members);
/// Gives the main window's status bar the number of lists and members ("3 lists, 120
/// members").
void registerListStatus(mdiList& main);
/// Fills the route to the list editor.
void registerListRoutes(WindowRoutes& routes);

} // namespace corvane
