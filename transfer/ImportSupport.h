#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
/// Fingerprints of the addresses an import staged: 8 bytes each, so that a file without
/// repeated addresses is known to be one after a sort of numbers, without the database
/// comparing every address with every other. Two addresses the database takes for equal (ASCII
/// letters in any case; other characters are folded to one mark, so case pairs of other
/// scripts meet too) always have the same fingerprint.
class AddressFingerprints
{
public:
    void add(std::string_view address);
    /// True when two fingerprints are equal: the rows may repeat an address.
    bool mayRepeat();

private:
    std::vector<std::uint64_t> m_values;
};

/// Drops the rows of temp whose address the list holds already or an earlier row of temp
/// holds (looked for only when fingerprints says so), and adds them to result.skipped as
/// duplicates (their line is the row's tempfield); then merges temp into the list
/// (SaveImportedData) and fills result.imported and result.membersAfter. result.skipped ends
/// up in file order.
void finish(ImportResult& result, const Progress& progress, AddressFingerprints& fingerprints);
/// True when the list has at least one member.
bool listHasMembers(const QString& list);
/// The end of an import whose rows went straight into the list (it had no members and the
/// file repeats no address): fills result.imported and result.membersAfter and says, as the
/// merge does, that the rows are saved.
void finishInPlace(ImportResult& result, const Progress& progress);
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
