#include "compose/HtmlTokens.h"

#include "compose/HtmlEntityTable.h"

#include <algorithm>
#include <string_view>

namespace corvane {
namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':') ||
           c == QLatin1Char('_');
}

constexpr char32_t Replacement = 0xFFFD;
// The longest name of a character reference, ';' included.
constexpr qsizetype LongestName = 32;
// The longest of the old names that are also valid without ';' ("&eacute", "&middot").
constexpr qsizetype LongestBareName = 6;

bool isAsciiAlphanumeric(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// The entity of exactly that name, or nullptr.
const HtmlEntity* findEntity(std::string_view name)
{
    const std::span<const HtmlEntity> table = htmlEntities();
    const auto found = std::lower_bound(
        table.begin(), table.end(), name,
        [](const HtmlEntity& entity, std::string_view wanted) { return entity.name < wanted; });
    return found != table.end() && found->name == name ? &*found : nullptr;
}

// What a numeric reference stands for, as HTML reads it: code points that cannot be
// characters become U+FFFD, and the C1 controls the characters Windows-1252 has there (what a
// page that wrote "&#150;" meant).
char32_t numericValue(char32_t value)
{
    static constexpr char16_t Windows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return Replacement;
    if (value >= 0x80 && value <= 0x9F)
        return Windows1252[value - 0x80];
    return value;
}

// A numeric reference at text[at] ("&#…"): its character and the length it takes (the ';' is
// optional), or a length of 0 when no digit follows.
qsizetype readNumeric(QStringView text, qsizetype at, char32_t& value)
{
    qsizetype i = at + 2;
    const bool hex =
        i < text.size() && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'));
    if (hex)
        ++i;
    const qsizetype digitsStart = i;
    char32_t number = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        // Past the last code point the value only needs to stay too large.
        number = number > 0x10FFFF ? number : number * (hex ? 16 : 10) + char32_t(digit);
    }
    if (i == digitsStart)
        return 0;
    if (i < text.size() && text[i] == QLatin1Char(';'))
        ++i;
    value = numericValue(number);
    return i - at;
}

// A named reference at text[at] ("&name;"): the entity and the length it takes, or nullptr.
// The longest name that matches wins; an old name without ';' inside an attribute value is
// left as written when a letter, digit or '=' follows it, as in "?a=1&copy=2".
const HtmlEntity* readNamed(QStringView text, qsizetype at, HtmlText::ReferenceIn place,
                            qsizetype& length)
{
    char name[LongestName + 1];
    qsizetype run = 0;
    while (run < LongestName - 1 && at + 1 + run < text.size() &&
           isAsciiAlphanumeric(text[at + 1 + run])) {
        name[run] = char(text[at + 1 + run].unicode());
        ++run;
    }
    if (run == 0)
        return nullptr;
    const qsizetype after = at + 1 + run;
    if (after < text.size() && text[after] == QLatin1Char(';')) {
        name[run] = ';';
        if (const HtmlEntity* entity = findEntity(std::string_view(name, size_t(run) + 1))) {
            length = run + 2;
            return entity;
        }
    }
    for (qsizetype size = std::min(run, LongestBareName); size > 0; --size) {
        const HtmlEntity* entity = findEntity(std::string_view(name, size_t(size)));
        if (!entity)
            continue;
        const qsizetype next = at + 1 + size;
        if (place == HtmlText::ReferenceIn::Attribute && next < text.size() &&
            (isAsciiAlphanumeric(text[next]) || text[next] == QLatin1Char('=')))
            return nullptr;
        length = size + 1;
        return entity;
    }
    return nullptr;
}

} // namespace

const HtmlAttribute* HtmlToken::attribute(QStringView wanted) const
{
    for (const HtmlAttribute& a : attributes) {
        if (a.name == wanted)
            return &a;
    }
    return nullptr;
}

qsizetype HtmlTokenizer::skipSpace(qsizetype at) const
{
    while (at < m_html.size() && isSpace(m_html[at]))
        ++at;
    return at;
}

bool HtmlTokenizer::next(HtmlToken& token)
{
    token = HtmlToken();
    const qsizetype size = m_html.size();
    if (m_position >= size)
        return false;
    token.start = m_position;

    if (!m_rawTextEnd.isEmpty()) {
        qsizetype end = m_html.indexOf(m_rawTextEnd, m_position, Qt::CaseInsensitive);
        m_rawTextEnd.clear();
        if (end < 0)
            end = size;
        if (end > m_position) {
            token.kind = HtmlToken::Kind::Text;
            token.length = end - m_position;
            m_position = end;
            return true;
        }
    }

    const QChar c = m_html[m_position];
    const QChar after = m_position + 1 < size ? m_html[m_position + 1] : QChar();
    if (c == QLatin1Char('<') && after.isLetter()) {
        readTag(token, false);
        return true;
    }
    if (c == QLatin1Char('<') && after == QLatin1Char('/') && m_position + 2 < size &&
        m_html[m_position + 2].isLetter()) {
        ++m_position;
        readTag(token, true);
        return true;
    }
    if (c == QLatin1Char('<') && (after == QLatin1Char('!') || after == QLatin1Char('?'))) {
        token.kind = HtmlToken::Kind::Comment;
        const bool comment = QStringView(m_html).mid(m_position, 4) == QLatin1String("<!--");
        const qsizetype end = comment ? m_html.indexOf(QLatin1String("-->"), m_position + 4)
                                      : m_html.indexOf(QLatin1Char('>'), m_position);
        m_position = end < 0 ? size : end + (comment ? 3 : 1);
        token.length = m_position - token.start;
        return true;
    }
    // Text up to the next '<' that may start something.
    token.kind = HtmlToken::Kind::Text;
    qsizetype end = m_html.indexOf(QLatin1Char('<'), m_position + 1);
    while (end >= 0 && end + 1 < size) {
        const QChar n = m_html[end + 1];
        if (n.isLetter() || n == QLatin1Char('/') || n == QLatin1Char('!') || n == QLatin1Char('?'))
            break;
        end = m_html.indexOf(QLatin1Char('<'), end + 1);
    }
    m_position = end < 0 ? size : end;
    token.length = m_position - token.start;
    return true;
}

void HtmlTokenizer::readTag(HtmlToken& token, bool end)
{
    token.kind = end ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag;
    qsizetype at = m_position + 1;
    const qsizetype nameStart = at;
    while (at < m_html.size() && isNameChar(m_html[at]))
        ++at;
    token.name = m_html.mid(nameStart, at - nameStart).toLower();
    m_position = at;
    readAttributes(token);
    token.length = m_position - token.start;
    if (!end && (token.name == QLatin1String("script") || token.name == QLatin1String("style")))
        m_rawTextEnd = QStringLiteral("</") + token.name;
}

void HtmlTokenizer::readAttributes(HtmlToken& token)
{
    const qsizetype size = m_html.size();
    qsizetype at = m_position;
    for (;;) {
        at = skipSpace(at);
        if (at >= size)
            break;
        const QChar c = m_html[at];
        if (c == QLatin1Char('>')) {
            ++at;
            break;
        }
        if (c == QLatin1Char('/')) {
            ++at;
            continue;
        }
        const qsizetype nameStart = at;
        while (at < size && !isSpace(m_html[at]) && m_html[at] != QLatin1Char('>') &&
               m_html[at] != QLatin1Char('=') &&
               (m_html[at] != QLatin1Char('/') || at == nameStart))
            ++at;
        HtmlAttribute attribute;
        attribute.name = m_html.mid(nameStart, at - nameStart).toLower();
        const qsizetype equals = skipSpace(at);
        if (equals < size && m_html[equals] == QLatin1Char('=')) {
            at = skipSpace(equals + 1);
            const QChar quote = at < size ? m_html[at] : QChar();
            if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                qsizetype close = m_html.indexOf(quote, at + 1);
                if (close < 0)
                    close = size;
                attribute.valueStart = at + 1;
                attribute.valueLength = close - at - 1;
                at = std::min(size, close + 1);
            } else {
                attribute.valueStart = at;
                while (at < size && !isSpace(m_html[at]) && m_html[at] != QLatin1Char('>'))
                    ++at;
                attribute.valueLength = at - attribute.valueStart;
            }
            attribute.value = HtmlText::decodeReferences(
                QStringView(m_html).mid(attribute.valueStart, attribute.valueLength),
                HtmlText::ReferenceIn::Attribute);
        }
        if (!attribute.name.isEmpty())
            token.attributes << attribute;
    }
    m_position = at;
}

namespace HtmlText {

QString decodeReferences(QStringView text, ReferenceIn place)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        qsizetype length = 0;
        if (c == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] == QLatin1Char('#')) {
            char32_t value = 0;
            length = readNumeric(text, i, value);
            if (length > 0)
                out += QString::fromUcs4(&value, 1);
        } else if (c == QLatin1Char('&')) {
            if (const HtmlEntity* entity = readNamed(text, i, place, length)) {
                out += QString::fromUcs4(&entity->first, 1);
                if (entity->second != 0)
                    out += QString::fromUcs4(&entity->second, 1);
            }
        }
        if (length == 0) {
            out += c;
            ++i;
            continue;
        }
        i += length;
    }
    return out;
}

} // namespace HtmlText
} // namespace corvane
