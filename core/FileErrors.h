#pragma once

namespace corvane::FileError {

// Numbers of the failures of import and export, in the classic run-time numbering the
// program's messages use ("Error 53: ...").
constexpr long long FileNotFound = 53;   // the file to read does not exist
constexpr long long DeviceIo = 57;       // reading stopped, or the file changed meanwhile
constexpr long long PathAccess = 75;     // a file cannot be opened, created or written
constexpr long long BadFileFormat = 321; // binary content, a huge line, a quote left open

} // namespace corvane::FileError
