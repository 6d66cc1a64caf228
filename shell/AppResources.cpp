/*
 * Provides the paths of the help pages and the licence text, first filling the application folder
 * from the installed resources. Only absent files are copied, so repeated calls are harmless to
 * existing ones, and the path is returned even when a copy fails.
 */
#include "shell/AppResources.h"

#include "core/AppFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace corvane::AppResources {
namespace {

// Copies every file of the resource folder `from` that the target folder lacks.
void copyMissing(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (QFile::exists(target))
            continue;
        // QFile::copy does not create folders, so the target's subfolder has to exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The copy takes over the source's permissions, which may be read-only; this gives the
        // owner write access.
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

QString helpFile()
{
    const QString folder = AppFolder::file(QStringLiteral("help"));
    copyMissing(AppFolder::resourceFolder() + QStringLiteral("/help"), folder);
    return folder + QStringLiteral("/index.html");
}

QString licenseFile()
{
    const QString target = AppFolder::file(QStringLiteral("license.rtf"));
    if (!QFile::exists(target)) {
        const QString source = AppFolder::resourceFolder() + QStringLiteral("/license/license.rtf");
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return target;
}

} // namespace corvane::AppResources
