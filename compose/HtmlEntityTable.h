#pragma once

#include <span>

namespace corvane {

/// One named character reference of HTML: its name as written after '&' (with the ';' when the
/// name has one; a few old names are also valid without it) and the one or two code points it
/// stands for.
struct HtmlEntity
{
    const char* name;
    char32_t first;
    char32_t second; // 0 when the reference is one character
};

/// Every named character reference of HTML (the WHATWG table, 2,231 names), sorted by name in
/// byte order.
std::span<const HtmlEntity> htmlEntities();

} // namespace corvane
