#pragma once

namespace corvane {

class MenuRegistry;

/// Registers the main window's import and export commands.
void registerTransferMenus(MenuRegistry& menus);

} // namespace corvane
