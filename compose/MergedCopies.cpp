#include "compose/MergedCopies.h"

#include "core/AppFolder.h"
#include "core/Error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>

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

// "corvane-copy-<process id>-<8 random letters or digits>.txt" (or .html): the process id
// tells a later run whether the copy's owner is still alive. The temp folder may hold the
// user's own files too, so only names of exactly this form are ever taken for copies.
const QString Prefix = QStringLiteral("corvane-copy-");

const QRegularExpression& copyName()
{
    static const QRegularExpression pattern(
        QStringLiteral("^corvane-copy-([1-9][0-9]{0,9})-[A-Za-z0-9]{8}\\.(txt|html)$"));
    return pattern;
}

// The process id in a copy's name; 0 for a name that is not a copy's.
qint64 ownerOf(const QString& fileName)
{
    const QRegularExpressionMatch match = copyName().match(fileName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool ownerIsGone(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// A new empty copy, created exclusively (O_EXCL) under a random name, owner-only; answers its
// path.
QString create(bool isText)
{
    const QString dir = folder();
    QTemporaryFile file(
        dir + QLatin1Char('/') + Prefix + QString::number(QCoreApplication::applicationPid()) +
        QStringLiteral("-XXXXXXXX") + (isText ? QStringLiteral(".txt") : QStringLiteral(".html")));
    file.setAutoRemove(false);
    if (!file.open())
        cannotWrite(dir, file.errorString());
    return file.fileName();
}

// Replaces the text of the copy at path; a failure removes the copy and throws.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        cannotWrite(QFileInfo(path).absolutePath(), reason);
    }
}

} // namespace

QString write(const QString& text, bool isText)
{
    const QString path = create(isText);
    writeText(path, text);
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
    // A copy lives for one send attempt; a copy whose process has ended, or anything much
    // older, was left by a run that ended abruptly. Other copies may belong to a broadcast
    // running in another window or process.
    const QDateTime staleBefore = QDateTime::currentDateTime().addSecs(-2 * 3600);
    const QFileInfoList files = folder.entryInfoList({Prefix + QLatin1Char('*')}, QDir::Files);
    for (const QFileInfo& file : files) {
        const qint64 owner = ownerOf(file.fileName());
        if (owner > 0 && (file.lastModified() < staleBefore || ownerIsGone(owner)))
            QFile::remove(file.filePath());
    }
}

} // namespace corvane::MergedCopies

namespace corvane {

MergedCopy::MergedCopy(bool isText)
    : m_isText(isText)
{
}

MergedCopy::~MergedCopy()
{
    if (m_file.isOpen())
        m_file.remove();
}

void MergedCopy::write(const QString& text)
{
    if (!m_file.isOpen()) {
        m_file.setFileName(MergedCopies::create(m_isText));
        if (!m_file.open(QIODevice::ReadWrite))
            MergedCopies::cannotWrite(QFileInfo(m_file.fileName()).absolutePath(),
                                      m_file.errorString());
    }
    // Overwritten in place and cut to length: emptying the file first would free its blocks
    // for every member, which on a file system that discards freed blocks waits for the disk.
    const QByteArray bytes = text.toUtf8();
    if (!m_file.seek(0) || m_file.write(bytes) != bytes.size() || !m_file.flush() ||
        !m_file.resize(bytes.size())) {
        const QString reason = m_file.errorString();
        const QString folder = QFileInfo(m_file.fileName()).absolutePath();
        m_file.remove();
        MergedCopies::cannotWrite(folder, reason);
    }
}

} // namespace corvane
