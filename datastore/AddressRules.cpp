#include "datastore/AddressRules.h"
#include "core/TextTrim.h"

namespace corvane::Connections_DB {
namespace {

bool inAddressSet(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ',';
}

// 1-based position of needle at or after the 1-based start, 0 when absent.
long long findFrom(const QString& text, QChar needle, long long start)
{
    if (start < 1 || start > text.size())
        return 0;
    return text.indexOf(needle, qsizetype(start - 1)) + 1;
}

} // namespace

bool IsValidEmail(const QString& text)
{
    const qsizetype n = text.size();
    // The earliest "@" that is followed by a set character leaves the most room for the ".".
    qsizetype at = -1;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i] == QLatin1Char('@') && inAddressSet(text[i + 1])) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return false;
    for (qsizetype j = at + 2; j + 1 < n; ++j) {
        if (text[j] == QLatin1Char('.') && inAddressSet(text[j + 1]))
            return true;
    }
    return false;
}

bool IsImportableEmail(std::string_view utf8)
{
    constexpr std::size_t MaxBytes = 254;
    constexpr std::string_view Forbidden = ",;|<>\"()[]\\:";
    const auto alnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (utf8.empty() || utf8.size() > MaxBytes)
        return false;
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // The cast keeps bytes of non-ASCII characters, negative where char is signed, from
        // passing as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F' ||
            Forbidden.find(c) != std::string_view::npos)
            return false;
        if (c == '@') {
            if (at != std::string_view::npos)
                return false;
            at = i;
        }
    }
    if (at == std::string_view::npos || at == 0 || at + 1 >= utf8.size() || !alnum(utf8[at + 1]))
        return false;
    const std::string_view domain = utf8.substr(at + 1);
    if (domain.back() == '.')
        return false;
    for (std::size_t i = 1; i + 1 < domain.size(); ++i) {
        if (domain[i] == '.' && alnum(domain[i + 1]))
            return true;
    }
    return false;
}

QString ExtractNextEmail(const QString& text, long long& start)
{
    if (start == 0)
        start = 1;
    const long long length = text.size();
    for (;;) {
        const long long atPos = findFrom(text, QLatin1Char('@'), start);
        if (atPos == 0) {
            start = length;
            return QString();
        }
        const long long wordStart = text.lastIndexOf(QLatin1Char(' '), qsizetype(atPos - 1)) + 1;
        long long wordEnd = findFrom(text, QLatin1Char(' '), atPos);
        if (wordEnd == 0)
            wordEnd = length + 1;
        QString word = text.mid(qsizetype(wordStart), qsizetype(wordEnd - wordStart - 1));
        const qsizetype firstAt = word.indexOf(QLatin1Char('@'));
        // A word with nothing before its first "@", or nothing after it, is passed over. wordEnd
        // lies beyond that "@", so the loop moves forward.
        if (firstAt == 0 || firstAt == word.size() - 1) {
            start = wordEnd;
            continue;
        }
        start = wordEnd;
        return trimSpaces(CleanEmail(word));
    }
}

QString withoutClosingPunctuation(const QString& address)
{
    static const QString Closing = QStringLiteral(".!?;:");
    qsizetype end = address.size();
    while (end > 0 && Closing.contains(address[end - 1]))
        --end;
    return address.left(end);
}

QString CleanEmail(QString& word)
{
    for (const QChar delimiter : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char(',')}) {
        const qsizetype p = word.indexOf(delimiter) + 1;
        const qsizetype a = word.indexOf(QLatin1Char('@')) + 1;
        if (p == 0)
            continue;
        if (p < a)
            word = word.mid(p);
        else
            word = word.left(p - 1);
    }
    return word;
}

} // namespace corvane::Connections_DB
