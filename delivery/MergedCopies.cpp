#include "delivery/MergedCopies.h"

#include "core/AppFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace corvane::MergedCopies {

QString write(const QString& fileName, const QString& text)
{
    const QString path = AppFolder::tempFolder() + QLatin1Char('/') + fileName;
    const auto mode = QIODevice::WriteOnly | QIODevice::NewOnly;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    // A copy of that name is left over from an abrupt end: replace it.
    if (!file.open(mode, ownerOnly) && !(QFile::remove(path) && file.open(mode, ownerOnly)))
        return QString();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.close();
        QFile::remove(path);
        return QString();
    }
    return path;
}

void remove(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

void removeLeftovers()
{
    QDir folder(AppFolder::file(QStringLiteral("temp")));
    if (!folder.exists())
        return;
    // A copy lives for one send attempt; anything much older was left by a run that ended
    // abruptly. Younger copies may belong to a broadcast running in another window or process.
    const QDateTime staleBefore = QDateTime::currentDateTime().addSecs(-2 * 3600);
    const QFileInfoList copies =
        folder.entryInfoList({QStringLiteral("*.txt"), QStringLiteral("*.html")}, QDir::Files);
    for (const QFileInfo& copy : copies) {
        if (copy.lastModified() < staleBefore)
            QFile::remove(copy.filePath());
    }
}

} // namespace corvane::MergedCopies
