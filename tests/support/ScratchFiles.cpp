#include "support/ScratchFiles.h"

#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvane::test {

QString scratchPath(const QString& name)
{
    return TestHome::scratchFolder() + QLatin1Char('/') + name;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace corvane::test
