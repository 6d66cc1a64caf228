#pragma once

namespace corvane {

class mdiList;

/// Wires every subsystem's windows into the main window: the menu commands, the routes between
/// the subsystems' windows and the status bar's counts. The desktop program's main and the
/// window-test harness both call it, so a test runs the program as it is wired. Defined in
/// corvane_ui, the one library that links every window library.
void wireApplication(mdiList& main);

} // namespace corvane
