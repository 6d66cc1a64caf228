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
/// Every subsystem's window routes, as the desktop program fills them; run before each window
/// test, so windows opened without the main window find their routes too.
void wireRoutes();

} // namespace corvane::test
