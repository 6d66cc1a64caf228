#pragma once

#include <QString>

namespace corvane {

/// The personal copies of a message while they are sent: files in the application folder's
/// temp folder, readable by the user only, deleted after each attempt. Every copy is created
/// exclusively under a name of its own that no other copy (of this run, another run, another
/// list or another process) can have, so no run ever writes, reads or deletes another's copy;
/// names do not depend on the list's name, so any list name fits. Copies left by a run that
/// ended abruptly are removed when a later broadcast is loaded.
namespace MergedCopies {

/// Writes text (UTF-8) to a new owner-only copy in the temp folder and returns its path.
/// Throws Error (PathAccess) naming the folder and the reason when the copy cannot be made.
QString write(const QString& text, bool isText);
/// Deletes a copy (nothing for "").
void remove(const QString& path);
/// Deletes the copies left in the temp folder by runs that ended abruptly: those of a process
/// that no longer runs, and any older than two hours. Copies of running processes (this one
/// included) are kept, as a broadcast may be using them.
void removeLeftovers();

} // namespace MergedCopies
} // namespace corvane
