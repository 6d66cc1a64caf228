#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corvane::test {

/// Runs a script of tests/scripts with /usr/bin/python3 and the arguments; waits at most a
/// minute. Returns the exit status (-1 when it did not run or was killed) and, when out is
/// given, its standard output.
int runTestScript(const QString& script, const QStringList& arguments, QByteArray* out = nullptr);

} // namespace corvane::test
