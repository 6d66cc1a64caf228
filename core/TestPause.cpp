/*
 * Holds a process at a chosen point until a test lets it go on.
 */
#include "core/TestPause.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>

namespace corvane {

void pauseForTest(const char* variable)
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        return;
    QFile(path + QStringLiteral(".waiting")).open(QIODevice::WriteOnly);
    // 6000 rounds of 10 ms make up the one-minute limit.
    for (int i = 0; i < 6000 && !QFileInfo::exists(path + QStringLiteral(".go")); ++i)
        QThread::msleep(10);
}

} // namespace corvane
