#pragma once

#include <QString>

class QAction;

namespace corvane {

class RichTextControl;

/// The Edit commands of the HTML editor, shared by its toolbar, its pop-up menu and the main
/// window's Edit menu.
namespace EditCommands {

/// "Undo Input" (1), "Undo Deletion" (2), "Undo Formatting" (3), else "Undo".
QString undoCaption(int undoKind);
/// "Redo Input" (10), "Redo Deletion" (11), "Redo Formatting" (12), else "Redo".
QString redoCaption(int redoKind);

/// The items an Edit menu refreshes; any may be nullptr.
struct MenuItems
{
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
};

/// Refreshes the captions and enabled states by the control's undo and redo kinds, CanCopy
/// and CanPaste. Without a control (no HTML editor open) the captions are plain and the five
/// items disabled.
void refresh(const MenuItems& items, const RichTextControl* control);

/// Runs an Edit command by its key ("undo", "redo", "cut", "copy", "paste", "delete", "find",
/// "replace", "select"); false for another key.
bool run(RichTextControl& control, const QString& key);

} // namespace EditCommands
} // namespace corvane
