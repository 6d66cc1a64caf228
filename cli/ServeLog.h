#pragma once

#include <QString>

namespace corvane::cli {

/// Where serve writes its log lines: standard output, as long as it can be written. A reader
/// that went away (`serve | head -n 2`) or a full disk does not stop the server: from the first
/// line that cannot be written there, the lines go to standard error, after a line saying so.
/// SIGPIPE must be ignored, or the first such line ends the process instead. Not thread-safe:
/// the server calls it from one thread at a time.
class ServeLog
{
public:
    void write(const QString& line);

private:
    int m_descriptor = 1;
};

} // namespace corvane::cli
