#pragma once

#include <QIcon>

namespace corvane::ToolbarIcons {

/// The pictures of the main window's toolbar commands.
enum class Kind { OpenList, Import, HtmlMessage, BroadcastManager, GlobalSearch };

/// The desktop theme's icon for the command, or a built-in picture drawn at whatever size
/// and scale it is asked for (crisp at 200 %) when the theme has none.
QIcon icon(Kind kind);

/// The built-in picture alone (what shows on a desktop without an icon theme).
QIcon builtIn(Kind kind);

} // namespace corvane::ToolbarIcons
