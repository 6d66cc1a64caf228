#pragma once

#include "quillet/Export.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// Lays short texts out into one key text by a template and takes such a key apart again.
/// In a template every letter or digit is a slot character (0-9 name slots 0-9, A-Z or a-z
/// slots 10-35) and every other character is a literal.
class QUILLET_API Formatting
{
public:
    Formatting() = default;

    /// The default template (empty for a new object).
    const std::string& Format() const noexcept { return m_format; }
    /// Sets the default template.
    void SetFormat(std::string format) { m_format = std::move(format); }

    /// Walks the template (`format`, or the default when empty): a literal is copied, a slot
    /// character takes the next character of its slot's text (elements 0-35 of `array1`), or
    /// a blank when that text is used up.
    std::string KeyEncode(const std::vector<std::string>& array1,
                          std::string_view format = {}) const;

    /// Elements 0 to the highest slot of the template: every letter or digit of `encoded` goes
    /// to the slot of the template character at its position (a literal there means slot 0);
    /// other characters and characters beyond the template are skipped. Throws Error 5 when
    /// `encoded` is shorter than the template or the template has no slot character.
    std::vector<std::string> KeyDecode(std::string_view encoded,
                                       std::string_view format = {}) const;

private:
    std::string m_format;
};

} // namespace quillet
