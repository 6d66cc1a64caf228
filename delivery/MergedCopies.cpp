#include "delivery/MergedCopies.h"

#include "datastore/Error.h"
#include "shell/AppFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace corvane::MergedCopies {
namespace {

[[noreturn]] void cannotWrite(const QString& folder, const QString& reason)
{
    throw Error(ErrorCode::PathAccess,
                QStringLiteral("The personal copy of the message cannot be written in %1: %2")
                    .arg(QDir::toNativeSeparators(folder), reason));
}

// The temp folder, made when missing; a failure names its reason.
QString folder()
{
    const QString path = AppFolder::tempFolder();
    const QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(path))
        cannotWrite(path, QStringLiteral("the folder cannot be created"));
    if (!QFileInfo(path).isDir())
        cannotWrite(path, QStringLiteral("a file of that name is in the way"));
    return path;
}

} // namespace

QString write(const QString& text, bool isText)
{
    const QString dir = folder();
    // QTemporaryFile creates the file exclusively (O_EXCL) under a random name, owner-only.
    QTemporaryFile file(dir + QStringLiteral("/copy-XXXXXXXX") +
                        (isText ? QStringLiteral(".txt") : QStringLiteral(".html")));
    file.setAutoRemove(false);
    if (!file.open())
        cannotWrite(dir, file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        cannotWrite(dir, reason);
    }
    return file.fileName();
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
