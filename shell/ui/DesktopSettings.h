#pragma once

#include <memory>

class QSettings;

namespace corvane::DesktopSettings {

/// The per-user settings file of the desktop program ($XDG_CONFIG_HOME/corvane/desktop.conf):
/// what the windows remember between runs (sizes, the last folder of a file dialog), never
/// kept in the database. Opened afresh each time, so it follows $XDG_CONFIG_HOME.
std::unique_ptr<QSettings> open();

} // namespace corvane::DesktopSettings
