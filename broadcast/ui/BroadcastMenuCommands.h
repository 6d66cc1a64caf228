#pragma once

namespace corvane {

class MenuRegistry;

/// Registers the main window's Broadcast Manager menu; each item shows the manager first.
void registerBroadcastMenus(MenuRegistry& menus);

} // namespace corvane
