#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace corvane::test {

/// Runs the built corvane-cli on the current test's application folder (closing the test's
/// own connection first, so both see the same file). Waits at most a minute.
struct CliRun
{
    int status = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList& words, const QByteArray& input = QByteArray());

/// Waits until a program started by the test has created path (a test pause saying it waits,
/// see pauseForTest); false when the program ended first, or after a minute.
bool waitForFile(const QString& path, QProcess& process);

} // namespace corvane::test
