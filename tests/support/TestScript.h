#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace corvane::test {

/// Runs a script of tests/scripts with /usr/bin/python3 and the arguments; waits at most a
/// minute. Returns the exit status (-1 when it did not run or was killed) and, when out is
/// given, its standard output.
int runTestScript(const QString& script, const QStringList& arguments, QByteArray* out = nullptr);

/// Waits at most limitMs for a server the test started to print its port on a line of its own
/// (what it printed before is kept in output); returns the port, or 0 when none came.
int waitForPort(QProcess& process, int limitMs, QByteArray& output);

/// Stops a server the test started, by its process id: SIGTERM, then SIGKILL when it has not
/// ended within graceMs.
void stopServer(QProcess& process, int graceMs);

} // namespace corvane::test
