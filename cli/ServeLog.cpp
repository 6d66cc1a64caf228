/*
 * Writes each log line as UTF-8 and changes to standard error for good once standard output fails.
 */
#include "cli/ServeLog.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace corvane::cli {
namespace {

// Writes all bytes or fails.
bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write has moved nothing, so it is repeated from the same offset.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

void ServeLog::write(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    if (writeAll(m_descriptor, bytes) || m_descriptor == 2)
        return;
    m_descriptor = 2;
    writeAll(2, "The log's output cannot be written any more; the log goes on here.\n");
    // The failed line is repeated whole, as only part of it may have been written.
    writeAll(2, bytes);
}

} // namespace corvane::cli
