/*
 * Guesses how a CSV file is written from sample lines, and turns a user's word into a separator.
 * detect drops blank lines, splits the rest with each known separator through the CsvRecord::split
 * that the import uses, and keeps the best fit. Only then does it look for a header, because the
 * address test needs the fields that the chosen separator yields.
 */
#include "transfer/CsvDialect.h"

#include "datastore/AddressRules.h"
#include "transfer/CsvRecord.h"
#include "transfer/ImportSupport.h"

#include <map>
#include <string>
#include <vector>

namespace corvane {
namespace {

// How well a separator splits the lines: the lines that have the most common field count,
// and that count.
struct Fit
{
    // Zeros mean that no line split into two or more fields. Such a fit beats no other, so the
    // default comma stays.
    int agreeing = 0;
    std::size_t fields = 0;

    bool betterThan(const Fit& other) const
    {
        return agreeing != other.agreeing ? agreeing > other.agreeing : fields > other.fields;
    }
};

Fit fitOf(const std::vector<std::string>& lines, char separator)
{
    std::map<std::size_t, int> counts;
    std::vector<std::string> fields;
    for (const std::string& line : lines) {
        CsvRecord::split(line, fields, separator);
        ++counts[fields.size()];
    }
    Fit fit;
    // A count of one means the separator never divided the line, so it is no evidence. Lines of 3,
    // 3, 1, 1 and 1 fields give {2, 3}, although the single-field lines are more numerous.
    for (const auto& [fieldCount, lineCount] : counts) {
        if (fieldCount >= 2 &&
            (lineCount > fit.agreeing || (lineCount == fit.agreeing && fieldCount > fit.fields)))
            fit = {lineCount, fieldCount};
    }
    return fit;
}

bool holdsAddress(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    CsvRecord::split(line, fields, separator);
    for (const std::string& field : fields) {
        // Trimmed first, as the import trims a field before the same test, so that the guess
        // agrees with what it accepts.
        if (Connections_DB::IsImportableEmail(ImportSupport::trimSpaces(field)))
            return true;
    }
    return false;
}

} // namespace

const QList<CsvDialect::Separator>& CsvDialect::separators()
{
    static const QList<Separator> known = {{',', QStringLiteral("Comma")},
                                           {';', QStringLiteral("Semicolon")},
                                           {'\t', QStringLiteral("Tab")},
                                           {'|', QStringLiteral("Vertical bar")}};
    return known;
}

CsvDialect CsvDialect::detect(const QStringList& lines, std::optional<char> separator)
{
    std::vector<std::string> texts;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            texts.push_back(line.toStdString());
    }
    CsvDialect dialect;
    Fit best;
    if (separator)
        dialect.separator = *separator;
    // A given separator leaves nothing to loop over. betterThan is strict, so at a full tie the
    // earlier candidate stays.
    for (const Separator& candidate : separator ? QList<Separator>() : separators()) {
        const Fit fit = fitOf(texts, candidate.character);
        if (fit.betterThan(best)) {
            best = fit;
            dialect.separator = candidate.character;
        }
    }
    // With one line there is no later address to compare with, so hasHeader stays false. The
    // search ends at the first later line that holds an address.
    if (texts.size() >= 2 && !holdsAddress(texts.front(), dialect.separator)) {
        for (std::size_t i = 1; i < texts.size() && !dialect.hasHeader; ++i)
            dialect.hasHeader = holdsAddress(texts[i], dialect.separator);
    }
    return dialect;
}

std::optional<char> CsvDialect::parseSeparator(const QString& text)
{
    const QString word = text.toLower();
    if (word == QLatin1String(",") || word == QLatin1String("comma"))
        return ',';
    if (word == QLatin1String(";") || word == QLatin1String("semicolon"))
        return ';';
    if (word == QLatin1String("\t") || word == QLatin1String("tab"))
        return '\t';
    if (word == QLatin1String("|") || word == QLatin1String("bar"))
        return '|';
    return std::nullopt;
}

} // namespace corvane
