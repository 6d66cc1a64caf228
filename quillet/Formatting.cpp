/*
 * Builds a key by walking a template and filling its slot characters from numbered texts, and
 * takes a key apart by walking the template again. Both directions count code points, not bytes,
 * so one template character always stands for one key character. With template "AA-11", slot 10
 * holding "XY" and slot 1 holding "7", the key is "XY-7 " and decoding gives both texts back.
 * Decoding keeps only letters and digits, so blanks or punctuation in a slot's text are lost.
 */
#include "quillet/Formatting.h"

#include "quillet/Error.h"
#include "quillet/Utf8.h"

#include <algorithm>
#include <array>

namespace quillet {

namespace {

// Ten digits plus 26 letters; upper and lower case share a slot.
constexpr int kSlots = 36;

/// The slot a template character names, or -1 for a literal.
int slotOf(char32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A') + 10;
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a') + 10;
    return -1;
}

char32_t codeOf(std::string_view unit)
{
    std::size_t len = 1;
    return utf8::decode(unit, 0, len);
}

} // namespace

std::string Formatting::KeyEncode(const std::vector<std::string>& array1,
                                  std::string_view format) const
{
    const std::string_view templ = format.empty() ? std::string_view(m_format) : format;
    std::array<std::string_view, kSlots> remaining{};
    // These views are consumed from the front, so array1 stays unchanged. Slots without an element
    // stay empty and yield blanks.
    for (std::size_t i = 0; i < array1.size() && i < remaining.size(); ++i)
        remaining[i] = array1[i];
    std::string out;
    for (const std::string_view unit : utf8::chars(templ)) {
        const int slot = slotOf(codeOf(unit));
        if (slot < 0) {
            out += unit;
            continue;
        }
        std::string_view& text = remaining[static_cast<std::size_t>(slot)];
        if (text.empty()) {
            // The blank keeps later characters at their template positions, which KeyDecode()
            // depends on.
            out.push_back(' ');
            continue;
        }
        const std::size_t len = utf8::charLength(text, 0);
        out += text.substr(0, len);
        text.remove_prefix(len);
    }
    return out;
}

std::vector<std::string> Formatting::KeyDecode(std::string_view encoded,
                                               std::string_view format) const
{
    const std::string_view templ = format.empty() ? std::string_view(m_format) : format;
    const std::vector<std::string_view> templateChars = utf8::chars(templ);
    const std::vector<std::string_view> encodedChars = utf8::chars(encoded);
    int highest = -1;
    for (const std::string_view unit : templateChars)
        highest = std::max(highest, slotOf(codeOf(unit)));
    if (highest < 0)
        throw Error(Error::InvalidArgument, "The key template has no slot character");
    // The loop below indexes encodedChars by template position, so a shorter key would be read
    // past its end.
    if (encodedChars.size() < templateChars.size())
        throw Error(Error::InvalidArgument, "The key is shorter than its template");
    // Sized by slot number, not by slots in use: template "A1" gives 11 elements, of which only 1
    // and 10 can be filled.
    std::vector<std::string> result(static_cast<std::size_t>(highest) + 1);
    for (std::size_t j = 0; j < templateChars.size(); ++j) {
        const char32_t c = codeOf(encodedChars[j]);
        if (c == utf8::kInvalid || !utf8::isLetterOrDigit(c))
            continue;
        // slotOf() gives -1 for a literal, which would be no valid index.
        const int slot = std::max(0, slotOf(codeOf(templateChars[j])));
        result[static_cast<std::size_t>(slot)] += encodedChars[j];
    }
    return result;
}

} // namespace quillet
