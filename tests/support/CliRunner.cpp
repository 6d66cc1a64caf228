/*
 * Runs the command-line program as a child process and collects its exit status and output, and
 * lets a test wait for a file that a running program creates.
 */
#include "support/CliRunner.h"

#include "datastore/Connections_DB.h"
#include "support/TestHome.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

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
    // Sends the child the end of its input, even when there was none; a command that reads to the
    // end would otherwise keep waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

bool waitForFile(const QString& path, QProcess& process)
{
    // 6000 rounds with a pause of 10 ms make up the minute.
    for (int i = 0; i < 6000; ++i) {
        if (QFileInfo::exists(path))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(10);
    }
    return false;
}

} // namespace corvane::test
