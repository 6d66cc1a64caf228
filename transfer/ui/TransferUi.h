#pragma once

#include "transfer/TransferProgress.h"

class QWidget;

namespace corvane {

class Error;
class frmProg;

/// Small pieces the import and export windows share.
namespace TransferUi {

/// Progress hooks that drive the progress dialog: start is Init, a step is UpdateProgress
/// followed by the Stop test, finishing fills the bar, shows the text and disables Stop.
TransferProgress progressOf(frmProg& dialog);

/// Shows a window as a child of the main window (centred there), or on its own when the main
/// window does not exist (window tests).
void showWindow(QWidget* window);

/// Closes a window shown by showWindow (its MDI frame too).
void closeWindow(QWidget* window);

/// "Error " + number + ": " + description in a warning box without a title of its own.
void showError(QWidget* parent, const Error& error);

} // namespace TransferUi
} // namespace corvane
