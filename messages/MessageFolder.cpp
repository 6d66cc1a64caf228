/*
 * Lists and deletes message files straight on the disk, keeping no state between calls.
 */
#include "messages/MessageFolder.h"

#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane::MessageFolder {

const QStringList& patterns()
{
    static const QStringList names{QStringLiteral("*.html"), QStringLiteral("*.txt")};
    return names;
}

QStringList messageFiles(const QString& folder)
{
    // QDir takes an empty path as the current directory, whose files would then be listed.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters(patterns());
    // Without QDir::CaseSensitive the patterns match "NOTE.TXT" too.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

void deleteFile(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    // Checked first so that a missing file, or a folder of that name, is reported apart from a
    // file the system refuses to delete.
    if (!QFileInfo(path).isFile())
        throw Error(ErrorCode::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    QFile file(path);
    if (!file.remove())
        throw Error(ErrorCode::PathAccess,
                    QStringLiteral("%1 could not be deleted: %2").arg(path, file.errorString()));
}

} // namespace corvane::MessageFolder
