#include "transfer/CsvRecord.h"

namespace corvane::CsvRecord {
namespace {

// Walks record field by field; take(c) receives every character that belongs to a field's
// value and next() is called at each separator. Returns true when the record ended inside an
// enclosed field.
template <typename Take, typename Next>
bool scan(std::string_view record, char separator, Take&& take, Next&& next)
{
    bool fieldStart = true;
    bool enclosed = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (enclosed) {
            if (c != '"') {
                take(c);
            } else if (i + 1 < record.size() && record[i + 1] == '"') {
                take('"');
                ++i;
            } else {
                enclosed = false;
            }
            continue;
        }
        if (c == separator) {
            next();
            fieldStart = true;
            continue;
        }
        if (c == '"' && fieldStart)
            enclosed = true;
        else
            take(c);
        fieldStart = false;
    }
    return enclosed;
}

} // namespace

bool endsInsideQuotes(std::string_view record, char separator)
{
    return scan(
        record, separator, [](char) {}, [] {});
}

void split(std::string_view record, std::vector<std::string>& fields, char separator)
{
    std::size_t count = 1;
    if (fields.empty())
        fields.emplace_back();
    fields[0].clear();
    scan(
        record, separator, [&](char c) { fields[count - 1].push_back(c); },
        [&] {
            if (fields.size() <= count)
                fields.emplace_back();
            fields[count].clear();
            ++count;
        });
    fields.resize(count);
}

} // namespace corvane::CsvRecord
