#include "delivery/MergedCopies.h"

#include "shell/AppFolder.h"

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
    const QStringList copies = folder.entryList({QStringLiteral("*.txt"), QStringLiteral("*.html")},
                                                QDir::Files);
    for (const QString& name : copies)
        folder.remove(name);
}

} // namespace corvane::MergedCopies
