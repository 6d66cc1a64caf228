// General: CSV field quoting and the field reader.

#include "quillet/General.h"

namespace quillet::General {

std::string CSVProcess(std::string_view data)
{
    if (data.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(data);
    std::string out;
    out.reserve(data.size() + 8);
    out.push_back('"');
    for (const char c : data) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
    return out;
}

std::string ParseStr(std::string_view workStr, std::int64_t tokenNum, std::string_view delimiter,
                     std::string_view encapChar)
{
    constexpr auto npos = std::string_view::npos;
    if (workStr.empty() || tokenNum < 0)
        return {};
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
        if (delim == npos)
            return {};
        start = delim + delimiter.size();
    }
    if (encapChar.empty())
        return std::string(field);
    std::string out;
    out.reserve(field.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = field.find(encapChar, pos)) != npos; pos = hit + encapChar.size())
        out.append(field.substr(pos, hit - pos));
    out.append(field.substr(pos));
    return out;
}

} // namespace quillet::General
