#pragma once

namespace corvane {
class MenuRegistry;
class mdiList;
} // namespace corvane

namespace corvane::test {

/// The window tests' copy of the program's wiring (see the desktop program's main): every
/// subsystem's menu commands into menus.
void wireMenus(MenuRegistry& menus);
/// What the subsystems' windows give the main window besides menus (the status bar's counts).
void wireMainWindow(mdiList& main);
/// Every subsystem's window routes into the main window, as the desktop program fills them.
void wireRoutes(mdiList& main);

} // namespace corvane::test
