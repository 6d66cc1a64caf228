/*
 * Runs the command line program as a child process on the test's home folder and collects its exit
 * code and both outputs.
 */
#include "support/CliRunner.h"

#include "datastore/Connections_DB.h"
#include "support/TestHome.h"

#include <QProcess>

namespace corvane::test {

CliRun runCli(const QStringList& words, const QByteArray& input)
{
    Connections_DB::CloseDatabase();
    QProcess process;
    process.start(QStringLiteral(CORVANE_CLI_PATH),
                  QStringList{QStringLiteral("--home"), TestHome::appFolder()} + words);
    process.waitForStarted(10000);
    if (!input.isEmpty())
        process.write(input);
    // Closing sends end of file, so a program that reads its input to the end can finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    // A crash or a kill gives -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace corvane::test
