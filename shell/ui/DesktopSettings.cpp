/*
 * Builds the path of an INI file below the user's generic configuration folder and gives the
 * caller ownership of a new QSettings on it.
 */
#include "shell/ui/DesktopSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace corvane::DesktopSettings {

std::unique_ptr<QSettings> open()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(folder + QStringLiteral("/corvane/desktop.conf"),
                                       QSettings::IniFormat);
}

} // namespace corvane::DesktopSettings
