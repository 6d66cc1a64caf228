#pragma once

#include <QString>

#include <functional>

namespace corvane {

class mdiList;

/// What a menu command of the main window does; gets the main window.
using MenuHandler = std::function<void(mdiList&)>;

/// Wires a main-window menu item (found by its objectName, e.g. "mnuCreateList") to a handler.
/// Each subsystem declares its commands as static objects in its own ui/ file:
///     static const MenuCommand createList("mnuCreateList", [](mdiList& main) { ... });
/// The desktop program links the windows library whole, so every such object registers.
class MenuCommand
{
public:
    MenuCommand(const QString& actionName, MenuHandler handler);

    /// The handler registered for that menu item, or nullptr.
    static const MenuHandler* find(const QString& actionName);
};

} // namespace corvane
