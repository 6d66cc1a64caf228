/*
 * Keeps handlers in a map of each registry's own; adding a name again replaces its handler.
 */
#include "shell/ui/MenuRegistry.h"

namespace corvane {

void MenuRegistry::add(const QString& actionName, MenuHandler handler)
{
    m_handlers[actionName] = std::move(handler);
}

const MenuHandler* MenuRegistry::find(const QString& actionName) const
{
    const auto it = m_handlers.find(actionName);
    // An empty handler counts as unregistered, so a returned pointer can be called.
    return it == m_handlers.end() || !it->second ? nullptr : &it->second;
}

bool MenuRegistry::contains(const QString& actionName) const
{
    return find(actionName) != nullptr;
}

} // namespace corvane
