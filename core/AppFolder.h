#pragma once

#include <QString>

namespace corvane::AppFolder {

/// The application folder: $CORVANE_HOME when set, else the per-user data folder
/// (~/.local/share/Corvane). Created when missing.
QString path();

/// A file or folder name inside the application folder.
QString file(const QString& name);

/// The folder for merged copies while sending, created owner-only when missing.
QString tempFolder();

/// Folder of the installed read-only resources (help pages, licence), or the source tree's
/// resources folder when running from a build directory.
QString resourceFolder();

} // namespace corvane::AppFolder
