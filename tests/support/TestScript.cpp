#include "support/TestScript.h"

#include <QProcess>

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

} // namespace corvane::test
