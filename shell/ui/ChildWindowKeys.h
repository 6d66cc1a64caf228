#pragma once

class QWidget;

namespace corvane {

/// What every child window of the main window does the same way, given in one place instead
/// of by each window: closing itself (its own OK, Cancel or Close) closes its MDI frame too, so
/// no empty frame is left behind; Escape closes it as the frame's close box does (a window with
/// unsaved work asks first, in its closeEvent); Enter that no control took presses its default
/// button (QPushButton::isDefault); and the frame's caption carries a "*" while the window says
/// it holds unsaved changes (QWidget::isWindowModified). Its menus, buttons and caption labels
/// get keyboard mnemonics (Mnemonics::assign).
namespace ChildWindowKeys {

/// Gives window those rules. window is a child window's content: the widget inside an MDI
/// frame, or a top-level window when there is no main window (window tests). Attaching twice
/// does nothing more.
void attach(QWidget* window);

/// Closes window the way its frame's close box does: the frame when it sits in one (which asks
/// the window first), else the window itself. True when it closed.
bool closeWithFrame(QWidget* window);

} // namespace ChildWindowKeys
} // namespace corvane
