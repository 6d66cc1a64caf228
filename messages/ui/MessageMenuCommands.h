#pragma once

namespace corvane {

class MenuRegistry;

/// Registers the Message Manager commands of the main window (the broadcast manager's menu
/// runs the same commands): the text editor and the open-or-delete window.
void registerMessageMenus(MenuRegistry& menus);

} // namespace corvane
