#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace corvane {

class mdiList;

/// What a menu command of the main window does; gets the main window.
using MenuHandler = std::function<void(mdiList&)>;

/// The main window's menu commands by the objectName of their menu item ("mnuCreate").
/// Each subsystem's windows add theirs through a plain function (registerListMenus, ...)
/// that the program's main and the window-test harness call, so every item's code is found
/// from its registration.
class MenuRegistry
{
public:
    /// Registers (or replaces) the handler of a menu item.
    void add(const QString& actionName, MenuHandler handler);
    /// The handler registered for that menu item, or nullptr.
    const MenuHandler* find(const QString& actionName) const;
    /// True when a handler is registered for that menu item.
    bool contains(const QString& actionName) const;

private:
    std::map<QString, MenuHandler> m_handlers;
};

} // namespace corvane
