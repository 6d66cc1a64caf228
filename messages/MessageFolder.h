#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

/// The message files of a folder, as the open-or-delete window lists and deletes them.
namespace MessageFolder {

/// The name patterns of message files: "*.html" and "*.txt" (letter case ignored).
const QStringList& patterns();

/// The names (without folder) of the message files directly in folder, sorted by name
/// regardless of letter case; empty when the folder cannot be read.
QStringList messageFiles(const QString& folder);

/// Deletes the file folder + "/" + name. Throws Error 53 when it no longer exists and 75,
/// with the system's reason, when it cannot be deleted.
void deleteFile(const QString& folder, const QString& name);

} // namespace MessageFolder
} // namespace corvane
