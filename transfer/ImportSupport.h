#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace corvane {

struct ImportResult;

/// Steps shared by the text and the CSV import.
namespace ImportSupport {

/// The stored name of the list; throws Error 3265 when there is no such list.
QString requireList(const QString& listName);
/// Fills list, membersBefore of a fresh result.
ImportResult startResult(const QString& listName);
/// The progress description of a line: its first 25 characters followed by "...".
QString lineDescription(const std::string& line);
/// text without surrounding spaces, as the program's SQL literals store values.
std::string_view trimSpaces(std::string_view text);

} // namespace ImportSupport
} // namespace corvane
