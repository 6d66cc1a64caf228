#pragma once

#include <QString>

namespace corvane {

/// Text with its leading and trailing spaces removed. Only the space character counts, as in
/// the program's SQL literals and field reads (tabs and line ends stay).
QString trimSpaces(const QString& text);

} // namespace corvane
