#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace corvane::test {

/// A window used by keyboard alone, as a user without a mouse does, with real key events. Each
/// check answers with the problems it found ("" entries never; empty when all is well), each
/// naming the window and the control.
namespace KeyboardWalk {

/// Walks the window's Tab order from its first control until the focus comes round again
/// (F6 out of a text area that types tabs): every shown, enabled input, list, grid and
/// button that takes Tab must be reached, and a button that takes no focus needs a mnemonic.
/// A window of pages (a wizard) is walked on the page it shows.
QStringList tabOrderProblems(QWidget* window);

/// No two shown controls of the window (buttons, captions of inputs, checkable group boxes,
/// its menu bar's menus, and the main menu bar for a child window) share an Alt letter.
QStringList mnemonicClashes(QWidget* window);

/// Each shown grid (table view) with rows, on a row, for each of keys ("Shift+F10", "Menu",
/// "Enter", "Delete"): the two menu keys open its row menu, Enter and Delete do something the
/// user sees (a message, a window, a row fewer). What they open is closed again.
QStringList gridKeyProblems(QWidget* window,
                            const QStringList& keys = {"Shift+F10", "Menu", "Enter", "Delete"});

/// Enter in the window's first one-line input (an editable combo first), after a digit typed
/// into it, presses its default button, when it has one.
QStringList enterProblems(QWidget* window);

/// Escape in the window's first control closes it (the window, or its frame in the main
/// window). True when it closed.
bool escapeCloses(QWidget* window);

} // namespace KeyboardWalk
} // namespace corvane::test
