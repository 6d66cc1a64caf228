#pragma once

// Internal file helpers shared by Text, Pairs, FastCat and General.

#include <string>
#include <string_view>
#include <vector>

namespace quillet::detail {

/// Reads the whole file as bytes; throws Error (53 when it does not exist, 75 otherwise).
std::string readFileBytes(const std::string& path);

/// Creates or truncates the file and writes `data`; throws Error 75 on failure.
void writeFileBytes(const std::string& path, std::string_view data);

/// Splits file text into lines ending at CR or CR LF (terminators dropped); the last line may
/// lack a terminator; an empty text has no lines.
std::vector<std::string_view> splitFileLines(std::string_view text);

/// The system's temporary folder, with a trailing '/'.
std::string tempFolder();

/// Writes all of `data` to the descriptor at its current position; throws Error 75.
void writeAll(int fd, std::string_view data, const std::string& path);

/// Text of errno for messages.
std::string errnoText(int err);

} // namespace quillet::detail
