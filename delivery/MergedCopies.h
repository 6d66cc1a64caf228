#pragma once

#include <QString>

namespace corvane {

/// The personal copies of a message while they are sent: files in the application folder's
/// temp folder, readable by the user only, deleted after each attempt. Copies left by a run
/// that ended abruptly are removed when a later broadcast is loaded.
namespace MergedCopies {

/// Writes text (UTF-8) to a new owner-only file of that name in the temp folder; returns its
/// path, or "" when it cannot be written.
QString write(const QString& fileName, const QString& text);
/// Deletes a copy (nothing for "").
void remove(const QString& path);
/// Deletes the copies left in the temp folder by runs that ended abruptly (older than two
/// hours; a younger copy may be in use by a broadcast running elsewhere).
void removeLeftovers();

} // namespace MergedCopies
} // namespace corvane
