#pragma once

class QWidget;

namespace corvane {

class Error;

/// Small pieces the import and export windows share.
namespace TransferUi {

/// Shows a window as a child of the main window (centred there), or on its own when the main
/// window does not exist (window tests).
void showWindow(QWidget* window);

/// Closes a window shown by showWindow (its MDI frame too).
void closeWindow(QWidget* window);

/// "Error " + number + ": " + description in a warning box without a title of its own.
void showError(QWidget* parent, const Error& error);

} // namespace TransferUi
} // namespace corvane
