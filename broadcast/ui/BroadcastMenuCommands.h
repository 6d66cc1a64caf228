#pragma once

namespace corvane {

class MenuRegistry;
class mdiList;

/// Registers the main window's Broadcast Manager menu; each item shows the manager first.
void registerBroadcastMenus(MenuRegistry& menus);
/// Tells the main window's first steps which of them are done: a list, a message put up for
/// sending, a delivery account, a first broadcast.
void registerFirstStepsProgress(mdiList& main);

} // namespace corvane
