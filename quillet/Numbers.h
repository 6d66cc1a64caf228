#pragma once

#include "quillet/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

/// Number routines of Quillet: tolerant parsing, formatting with the user's separators, base
/// conversion, Roman numerals, GUID texts and numbers written out in English words.
namespace quillet::Numbers {

/// Styles known to the library's type information; NumberToText takes its style as text.
enum NumToTextMode { useAnd = 1, useCheck = 2, useDollars = 4, useText = 8 };

/// The leading number of `text` with every comma removed (blanks, tabs and line feeds skipped;
/// "&H"/"&O" prefixes read hex/octal), clamped to ±900,000,000,000,000; 0 on any error.
QUILLET_API double ToDouble(std::string_view text);

/// The leading number of `text` (commas removed) with thousands separators and exactly
/// `precision` decimals, using the user's locale separators ("," and "." in the C locale);
/// "" on any error.
QUILLET_API std::string GetNumber(std::string_view text, int precision = 2);

/// GetNumber with 2 decimals after dropping a leading "$" (or the "$" of "-$").
QUILLET_API std::string GetCurrency(std::string_view text);

/// Base-36 value of `str` (upper-cased; digits are their value, other characters their code
/// minus 55). Nothing is refused.
QUILLET_API double ToB36Number(std::string_view str);

/// Base-36 digits of `number`, most significant first; "0" for 0 or a negative number.
QUILLET_API std::string ToB36String(std::int64_t number);

/// Roman numeral of `value` (thousands as repeated "M"); "" below 1.
QUILLET_API std::string Roman(std::int64_t value);

/// Value of a Roman numeral of upper-case M, D, C, L, X, V, I (a letter before a larger one
/// is subtracted); 0 for any other character or the empty text.
QUILLET_API std::int64_t RomanToNumber(std::string_view roman);

/// A new random (version 4) GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case; ""
/// if no randomness is available.
QUILLET_API std::string NewGUID();

/// `value` (digits of `base`, letter case ignored, blanks trimmed) written in `outputBase`;
/// "" for a base outside 2..36, a foreign digit or more than 14 decimal digits.
QUILLET_API std::string BaseConvert(std::string_view value, int base, int outputBase);

/// The number in English words in the style "and", "check", "dollar" (letter case ignored) or
/// plain (anything else); one of the "Error - ..." texts for bad input. Never throws.
QUILLET_API std::string NumberToText(std::string_view valueIn, std::string_view formatStyle = {});

} // namespace quillet::Numbers
