#pragma once

namespace corvane {

class mdiList;
struct SendEngineParts;

/// Wires every subsystem's windows into the main window: the menu commands, the routes between
/// the subsystems' windows and the status bar's counts. The desktop program's main and the
/// window-test harness both call it, so a test runs the program as it is wired; the windows
/// that send make their engine with sending (the program's: the real transport and time).
/// Defined in corvane_ui, the one library that links every window library.
void wireApplication(mdiList& main, const SendEngineParts& sending);

} // namespace corvane
