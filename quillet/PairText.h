#pragma once

// Internal: the pair text shared by Pairs and General::PairEncode/PairDecode.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::detail {

/// "[" and "]" written twice.
std::string escapeBrackets(std::string_view text);

/// Appends "[" + key + "]" CR LF value CR LF, both escaped, when the key is not empty.
void appendPair(std::string& out, std::string_view key, std::string_view value);

/// Decodes a pair text as written (its last value runs to the end of the text).
void decodePairs(std::string_view text, std::vector<std::string>& keys,
                 std::vector<std::string>& values);

/// 1-based byte position of the first single `find` at or after byte `startPos`; 0 if none.
std::int64_t findSingle(std::string_view expression, std::string_view find, std::int64_t startPos,
                        bool returnFirstPos);

} // namespace quillet::detail
