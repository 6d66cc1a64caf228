#pragma once

namespace corvane {

class MenuRegistry;

/// Registers the Help menu's commands: help pages, licence, support and about.
void registerHelpMenus(MenuRegistry& menus);

} // namespace corvane
