#pragma once

namespace corvane {

class MenuRegistry;
class WindowRoutes;

/// Registers the List Manager commands and the "Sort" pop-up's items of the main window.
void registerListMenus(MenuRegistry& menus);
/// Fills the route to the list editor.
void registerListRoutes(WindowRoutes& routes);

} // namespace corvane
