#pragma once

namespace corvane {

/// The keyboard's ways to a context menu, for every window of the program: the Menu key and
/// Shift+F10 open the context menu of the control with the focus, as a right click on it does,
/// at its current item (lists, grids), its text cursor (text boxes) or its middle.
namespace ContextMenuKeys {

/// Installs the keys on the running application; installing twice does nothing more.
void install();

} // namespace ContextMenuKeys
} // namespace corvane
