#pragma once

#include "quillet/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Plain text routines of Quillet. Texts are UTF-8; where a routine speaks of characters it
/// counts Unicode code points, so no result cuts a character in two. Texts of any length work.
namespace quillet::General {

/// Creates a new, empty file with a unique name in the system's temporary folder, exclusively
/// and with owner-only permissions (0600), and returns its full path. Throws Error 75.
QUILLET_API std::string TempFile();

/// The system's temporary folder ($TMPDIR when it names a folder, else /tmp), ending in '/'.
QUILLET_API std::string TempPath();

/// One character per byte, each byte read as Windows-1252.
QUILLET_API std::string BA2S(const std::vector<std::uint8_t>& data);

/// One Windows-1252 byte per character; a character the code page lacks (or an invalid UTF-8
/// byte) becomes '?'. The empty text gives an empty array.
QUILLET_API std::vector<std::uint8_t> S2BA(std::string_view data);

/// Alignment codes of AlignData and FillSpace.
enum Justification { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };

/// `data` cut or padded with blanks to exactly `width` characters: left (0) keeps the first
/// characters / pads after, right (1) keeps the last / pads before, centre (2) keeps the
/// middle / puts half the blanks (rounded down) before. Any other code gives "". Throws Error
/// 5 for a negative width.
QUILLET_API std::string AlignData(std::string_view data, std::int64_t width, int justification = 0);

/// Number of places where `search` occurs in `data`, overlapping ones included ("aaa" holds
/// "aa" twice); an empty `search` occurs nowhere.
QUILLET_API std::int64_t CountOccurence(std::string_view data, std::string_view search);

/// A CSV field: enclosed in double quotes, with inner quotes doubled, when the value holds a
/// comma, a double quote, a CR or an LF; otherwise unchanged.
QUILLET_API std::string CSVProcess(std::string_view data);
/// Appends the CSV field of data (as CSVProcess gives it) to out, without a string of its own.
QUILLET_API void AppendCSVField(std::string& out, std::string_view data);

/// `str` padded with blanks to `length` characters: 0 after, 1 before, 2 centred (half the
/// missing count before, rounded half to even). Never cuts; any other position gives no value
/// when padding is needed.
QUILLET_API std::optional<std::string> FillSpace(std::string_view str, int fillPosition = 0,
                                                 std::int64_t length = 14);

/// Field `tokenNum` (from 1; 0 reads as 1; negative gives "") of `workStr` split at
/// `delimiter`. With an enclosing character, a delimiter between the next two enclosing
/// characters does not split, and every enclosing character is removed from the field taken.
/// A field beyond the last, or an empty line, gives "". Never fails.
QUILLET_API std::string ParseStr(std::string_view workStr, std::int64_t tokenNum,
                                 std::string_view delimiter, std::string_view encapChar = {});

/// Run-length decoding with "~" as marker ("~~" is one "~", "~" + c repeats the previous
/// character code(c) times). Never fails on any input; output is at most 255 times the input.
QUILLET_API std::string RLEDecode(std::string_view input);

/// Run-length coding with "~" as marker; RLEDecode(RLEEncode(x)) == x for every text.
QUILLET_API std::string RLEEncode(std::string_view input);

/// `workStr` with occurrences of `pattern` removed again and again (first one first) until
/// none is left; an empty pattern leaves the text unchanged.
QUILLET_API std::string StripChar(std::string_view workStr, std::string_view pattern);

/// `str` written `number` times; throws Error 5 for a negative number.
QUILLET_API std::string StrRepeat(std::int64_t number, std::string_view str);

/// The pair text of the keys and values: for every pair with a non-empty key
/// "[" + key + "]" CR LF value CR LF, "[" and "]" doubled inside both. Arrays of different
/// sizes give "". The arrays themselves are left as they are.
QUILLET_API std::string PairEncode(const std::vector<std::string>& header,
                                   const std::vector<std::string>& data);

/// Reads a pair text (with or without its final CR LF) back into keys and values. Never fails
/// or reads out of bounds on malformed text; it then yields what it can.
QUILLET_API void PairDecode(std::string_view inputStr, std::vector<std::string>& header,
                            std::vector<std::string>& data);

/// Position (1-based, in characters) of the first single `find` at or after `startPos`,
/// skipping doubled ones; 0 when none. With returnFirstPos, a run of doubled ones standing
/// right before it gives the run's first position instead.
QUILLET_API std::int64_t GetPos(std::string_view expression, std::string_view find,
                                std::int64_t startPos, bool returnFirstPos);

/// 1-based character position of the first word equal to `word`, counted within the text that
/// begins at word `skipWord` (words split at each blank; out-of-range skipWord starts at the
/// first word); 0 when not found.
QUILLET_API std::int64_t SearchWord(std::string_view searchString, std::string_view word,
                                    std::int64_t skipWord = 0, bool caseSensitive = false);

/// `result` receives the pieces of `data` between occurrences of `delimiter`, empty pieces
/// kept; an empty `data` (or delimiter) gives one piece.
QUILLET_API void SeparateString(std::vector<std::string>& result, std::string_view data,
                                std::string_view delimiter);

/// The words of `data` (split at each blank) laid out in lines of at most `width` characters
/// joined by CR LF. The blank before a word moves with it to a new line, so removing the CR LFs
/// gives `data` back; longer words are cut. Throws Error 11 for width 0, 5 for negative.
QUILLET_API std::string WordWrap(std::string_view data, std::int64_t width);

/// Scrambles the letters and digits (and "-", "_") of `data` with a key from `password`; other
/// characters are kept. Applying it again with the same password restores the text.
QUILLET_API std::string Process(std::string_view data, std::string_view password);

/// Eight upper-case hexadecimal digits computed from the UTF-8 bytes of `data`.
QUILLET_API std::string Hash(std::string_view data);

/// The 16-bit CRC-16/BUYPASS check (polynomial 8005, initial 0, no reflection) of the UTF-8
/// bytes of `data`, 0 to 65,535.
QUILLET_API std::int32_t CRC32(std::string_view data);

} // namespace quillet::General
