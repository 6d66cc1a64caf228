#pragma once

// Internal helpers shared by the Quillet sources: walking UTF-8 text by characters (code
// points), case folding and the Windows-1252 code page. A byte that does not start a valid
// UTF-8 sequence counts as one character of its own, so invalid input is never cut, lost or
// read past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::utf8 {

/// Marks a byte that does not begin a valid UTF-8 sequence.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

/// Decodes the character that starts at byte `i` (< size); `len` receives its length in bytes
/// (1 for an invalid byte, whose result is kInvalid).
char32_t decode(std::string_view s, std::size_t i, std::size_t& len) noexcept;

/// Length in bytes of the character that starts at byte `i` (1 for an invalid byte).
std::size_t charLength(std::string_view s, std::size_t i) noexcept;

/// Number of characters in `s`.
std::size_t length(std::string_view s) noexcept;

/// Byte offset reached by stepping `count` characters from byte `from`; clamped to the size.
std::size_t advance(std::string_view s, std::size_t from, std::size_t count) noexcept;

/// The characters `start` (from 0) to `start + count - 1` of `s`, fewer at the end.
std::string_view mid(std::string_view s, std::size_t start, std::size_t count) noexcept;

/// The first `count` characters of `s`.
std::string_view left(std::string_view s, std::size_t count) noexcept;

/// The last `count` characters of `s`.
std::string_view right(std::string_view s, std::size_t count);

/// Splits `s` into its characters, each a view of its bytes.
std::vector<std::string_view> chars(std::string_view s);

/// Appends the UTF-8 form of `cp` (a code point up to U+10FFFF) to `out`.
void append(std::string& out, char32_t cp);

/// True when `s` is entirely well-formed UTF-8.
bool isValid(std::string_view s) noexcept;

/// Lower-case form of `cp` for case-insensitive comparison (ASCII, Latin-1, Latin Extended-A,
/// Greek and Cyrillic capitals); other characters are returned unchanged.
char32_t foldCase(char32_t cp) noexcept;

/// `s` with every character folded by foldCase; invalid bytes are kept as they are.
std::string fold(std::string_view s);

/// True for the ASCII letters and digits and the letters of Latin-1, Latin Extended, Greek and
/// Cyrillic.
bool isLetterOrDigit(char32_t cp) noexcept;

/// Converts Windows-1252 bytes to UTF-8 (the five unassigned bytes map to U+0081 etc.).
std::string fromWindows1252(std::string_view bytes);

/// The Windows-1252 byte for `cp`, or '?' when the code page has no such character.
std::uint8_t toWindows1252(char32_t cp) noexcept;

/// Turns the bytes of a text file into UTF-8: skips a byte-order mark, and reads text that
/// is not valid UTF-8 as Windows-1252.
std::string fromFileBytes(std::string_view bytes);

} // namespace quillet::utf8
