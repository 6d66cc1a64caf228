/*
 * Runs child processes for tests. A script is run to its end and yields one number, with -1 when
 * it did not end normally in time. A server belongs to the caller, who starts it, has its port
 * read and then has it ended by signals.
 */
#include "support/TestScript.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace corvane::test {

int runTestScript(const QString& script, const QStringList& arguments, QByteArray* out)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(CORVANE_TEST_SCRIPTS_DIR "/") + script} + arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int waitForPort(QProcess& process, int limitMs, QByteArray& output)
{
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        // Waiting in slices of 200 ms lets the loop notice a passed deadline or a server that has
        // ended.
        if (process.canReadLine() || process.waitForReadyRead(200)) {
            output += process.readLine();
            bool ok = false;
            const int port = output.trimmed().toInt(&ok);
            if (ok && port > 0)
                return port;
        }
    }
    return 0;
}

void stopServer(QProcess& process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = process.processId();
    // kill() with process id 0 would signal the test's own process group.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    if (!process.waitForFinished(graceMs)) {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        process.waitForFinished(5000);
    }
}

} // namespace corvane::test
