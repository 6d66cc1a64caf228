#pragma once

#include <QString>
#include <QStringList>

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

} // namespace corvane::test
