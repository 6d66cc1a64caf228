#pragma once

namespace corvane {

class MenuRegistry;

/// Registers the Message Manager commands of the main window (the broadcast manager's menu
/// runs the same commands): the two editors and the open-or-delete window; and the Edit
/// menu (its open handler "mnuEdit" and its items), which acts on the HTML editor.
void registerMessageMenus(MenuRegistry& menus);

} // namespace corvane
