#pragma once

#include <QChar>

class QString;
class QWidget;

namespace corvane {

/// Keyboard mnemonics (Alt+letter) for the controls of a window that were built without
/// them: its menu bar's menus and their items, its buttons and check boxes, and its caption
/// labels (unnamed labels standing just before an input in a layout, which become that
/// input's buddy). A caption that has a mnemonic already keeps it; the others get the first
/// free letter, a word's first letter first, so no two share one in a window or in a menu (nor
/// with the main window's menu bar, for a child window inside it).
namespace Mnemonics {

/// Gives window's controls their mnemonics as they are now; controls added later get none.
void assign(QWidget* window);

/// The letter after a caption's mnemonic marker ("&&" is a plain ampersand), lower case; a null
/// character when it has none.
QChar letterOf(const QString& text);

} // namespace Mnemonics
} // namespace corvane
