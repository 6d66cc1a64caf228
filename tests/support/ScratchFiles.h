#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::test {

/// The path of a file in the current test's scratch folder.
QString scratchPath(const QString& name);
/// Writes bytes to a file, replacing it (its folder made when missing); fails the test when the
/// file cannot be written.
void writeBytes(const QString& path, const QByteArray& bytes);
/// The bytes of a file, or "<unreadable>" when it cannot be read.
QByteArray readBytes(const QString& path);

} // namespace corvane::test
