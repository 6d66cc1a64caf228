// General: CSV field quoting and the field reader.

#include "quillet/General.h"

namespace quillet::General {

// Quotes values for CSV output and reads one numbered field back from delimited text. CSVProcess
// is AppendCSVField run on a fresh string, so both share one quoting rule. ParseStr works on its
// own: it rescans the text from the start on each call and keeps no position between calls.
std::string CSVProcess(std::string_view data)
{
    std::string out;
    AppendCSVField(out, data);
    return out;
}

void AppendCSVField(std::string& out, std::string_view data)
{
    if (data.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(data);
        return;
    }
    out.push_back('"');
    for (std::size_t start = 0;;) {
        const std::size_t quote = data.find('"', start);
        if (quote == std::string_view::npos) {
            out.append(data.substr(start));
            break;
        }
        // The copied part ends with the quote itself and the next line adds its twin, so a"b is
        // written as "a""b".
        out.append(data.substr(start, quote + 1 - start));
        out.push_back('"');
        start = quote + 1;
    }
    out.push_back('"');
}

std::string ParseStr(std::string_view workStr, std::int64_t tokenNum, std::string_view delimiter,
                     std::string_view encapChar)
{
    constexpr auto npos = std::string_view::npos;
    if (workStr.empty() || tokenNum < 0)
        return {};
    // Fields are numbered from 1, and 0 is read as 1.
    if (tokenNum == 0)
        tokenNum = 1;
    std::size_t start = 0;
    std::int64_t count = 0;
    std::string_view field;
    for (;;) {
        std::size_t delim = delimiter.empty() ? npos : workStr.find(delimiter, start);
        if (!encapChar.empty() && delim != npos) {
            const std::size_t open = workStr.find(encapChar, start);
            if (open != npos) {
                const std::size_t close = workStr.find(encapChar, open + encapChar.size());
                // A delimiter inside the enclosed part does not end the field.
                if (close != npos && open < delim && delim < close)
                    delim = workStr.find(delimiter, close);
            }
        }
        ++count;
        if (count == tokenNum) {
            field = delim == npos ? workStr.substr(start) : workStr.substr(start, delim - start);
            break;
        }
        // The text ran out before the wanted field: token 3 of "a,b" gives an empty string.
        if (delim == npos)
            return {};
        start = delim + delimiter.size();
    }
    if (encapChar.empty())
        return std::string(field);
    std::string out;
    out.reserve(field.size());
    std::size_t pos = 0;
    // Each encapsulator is dropped and the text between them kept.
    for (std::size_t hit; (hit = field.find(encapChar, pos)) != npos; pos = hit + encapChar.size())
        out.append(field.substr(pos, hit - pos));
    out.append(field.substr(pos));
    return out;
}

} // namespace quillet::General
