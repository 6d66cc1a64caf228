#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QWidget;

namespace corvane::Icons {

/// The icon of a freedesktop icon name ("document-open"): the desktop theme's when the theme
/// has it, else the program's built-in SVG copy, so it is crisp at any scale on any desktop.
/// A name neither knows gives a null icon.
QIcon named(const QString& iconName);

/// The built-in SVG copy alone (what a desktop without that icon shows); null when the program
/// carries no icon of that name.
QIcon builtIn(const QString& iconName);

/// Every icon name the program carries a built-in copy of.
QStringList builtInNames();

/// The freedesktop icon name of a command, by the objectName of its action ("mnuOpen",
/// "mnuUndo", "mnuQuit"...); empty for a command without a picture of its own.
QString nameFor(const QString& actionName);

/// The icon of a command by the objectName of its action: named(nameFor(actionName)).
QIcon forAction(const QString& actionName);

/// Gives every action found under root (menus, toolbars, windows) whose objectName has a
/// picture and that carries none yet the icon of its command.
void decorate(QWidget* root);

} // namespace corvane::Icons
