/*
 * Keeps handlers in one program-wide map that MenuCommand constructors fill and find reads.
 */
#include "shell/ui/MenuCommands.h"

#include <map>

namespace corvane {
namespace {

std::map<QString, MenuHandler>& registry()
{
    // Built on first use, so static objects of other files can register in any initialisation
    // order.
    static std::map<QString, MenuHandler> handlers;
    return handlers;
}

} // namespace

MenuCommand::MenuCommand(const QString& actionName, MenuHandler handler)
{
    registry()[actionName] = std::move(handler);
}

const MenuHandler* MenuCommand::find(const QString& actionName)
{
    const auto it = registry().find(actionName);
    return it == registry().end() ? nullptr : &it->second;
}

} // namespace corvane
