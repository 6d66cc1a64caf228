#include "core/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace corvane::AppFolder {

QString path()
{
    QString folder = qEnvironmentVariable("CORVANE_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Corvane");
    }
    folder = QDir::cleanPath(folder);
    // Asked for on every file the program touches (each message sent): create the folder once
    // per folder name, not on every call.
    static QString created;
    if (folder != created) {
        QDir().mkpath(folder);
        created = folder;
    }
    return folder;
}

QString file(const QString& name)
{
    return path() + QLatin1Char('/') + name;
}

QString tempFolder()
{
    const QString folder = file(QStringLiteral("temp"));
    static QString checked;
    if (folder != checked && !QDir(folder).exists()) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    checked = folder;
    return folder;
}

QString resourceFolder()
{
    const QString installed = QStringLiteral(CORVANE_RESOURCE_DIR);
    if (QDir(installed).exists())
        return installed;
    return QStringLiteral(CORVANE_SOURCE_RESOURCE_DIR);
}

} // namespace corvane::AppFolder
