#pragma once

#include <QString>

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

struct ImportResult;
struct Progress;
class TextFileReader;

/// Steps shared by the text and the CSV import.
namespace ImportSupport {

/// The stored name of the list; throws Error 3265 when there is no such list.
QString requireList(const QString& listName);
/// Fills list, membersBefore of a fresh result.
ImportResult startResult(const QString& listName);
/// Hands every line of the file to takeLine, counting result.linesRead, with the file's bytes
/// on the progress scale; stops early when progress says so (result.stopped). A file that
/// changed or vanished meanwhile throws once it has been read.
void readLines(TextFileReader& reader, const Progress& progress, ImportResult& result,
               const std::function<void(const std::string& line)>& takeLine);
/// Test hook: when $CORVANE_TEST_IMPORT_PAUSE names a path, creates <path>.waiting and waits
/// until <path>.go exists (at most a minute). Does nothing otherwise.
void pauseForTest();
/// Drops the rows of temp whose address the list holds already or an earlier row of temp
/// holds, and adds them to result.skipped as duplicates (their line is the row's tempfield);
/// then merges temp into the list (SaveImportedData) and fills result.imported and
/// result.membersAfter. result.skipped ends up in file order.
void finish(ImportResult& result, const Progress& progress);
/// Room for the decimal text of any line number.
constexpr std::size_t NumberTextSize = 24;
/// The decimal text of number, written into buffer (no allocation).
std::string_view numberText(long long number, std::array<char, NumberTextSize>& buffer);
/// The progress description of a line: its first 25 characters followed by "...".
QString lineDescription(const std::string& line);
/// text without surrounding spaces, as the program's SQL literals store values.
std::string_view trimSpaces(std::string_view text);

} // namespace ImportSupport
} // namespace corvane
