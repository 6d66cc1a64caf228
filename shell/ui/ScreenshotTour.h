#pragma once

#include <QString>

namespace corvane {

class mdiList;

/// Pictures of the program's main windows for its documentation: opens each window through
/// its menu item, as a user would, saves what it shows (QWidget::grab) as a PNG named after
/// it into folder, closes it, and finally pictures the main window itself. The program runs
/// the tour when $CORVANE_SCREENSHOTS names a folder (scripts/screenshots.sh does so), then
/// ends. Returns false when a picture could not be saved.
bool runScreenshotTour(mdiList& main, const QString& folder);

} // namespace corvane
