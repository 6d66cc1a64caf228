#include "delivery/HtmlTokens.h"

#include <QHash>

namespace corvane {
namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// The colon keeps a prefixed name such as "o:p" in one piece, so it is not mistaken for a shorter
// tag name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':') ||
           c == QLatin1Char('_');
}

const QHash<QString, char32_t>& namedReferences()
{
    static const QHash<QString, char32_t> names = {
        {QStringLiteral("amp"), U'&'},      {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},       {QStringLiteral("quot"), U'"'},
        {QStringLiteral("apos"), U'\''},    {QStringLiteral("nbsp"), 0xA0},
        {QStringLiteral("copy"), 0xA9},     {QStringLiteral("reg"), 0xAE},
        {QStringLiteral("trade"), 0x2122},  {QStringLiteral("euro"), 0x20AC},
        {QStringLiteral("pound"), 0xA3},    {QStringLiteral("yen"), 0xA5},
        {QStringLiteral("cent"), 0xA2},     {QStringLiteral("sect"), 0xA7},
        {QStringLiteral("deg"), 0xB0},      {QStringLiteral("plusmn"), 0xB1},
        {QStringLiteral("times"), 0xD7},    {QStringLiteral("divide"), 0xF7},
        {QStringLiteral("middot"), 0xB7},   {QStringLiteral("bull"), 0x2022},
        {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("mdash"), 0x2014},  {QStringLiteral("lsquo"), 0x2018},
        {QStringLiteral("rsquo"), 0x2019},  {QStringLiteral("ldquo"), 0x201C},
        {QStringLiteral("rdquo"), 0x201D},  {QStringLiteral("laquo"), 0xAB},
        {QStringLiteral("raquo"), 0xBB},    {QStringLiteral("shy"), 0xAD},
        {QStringLiteral("auml"), 0xE4},     {QStringLiteral("ouml"), 0xF6},
        {QStringLiteral("uuml"), 0xFC},     {QStringLiteral("Auml"), 0xC4},
        {QStringLiteral("Ouml"), 0xD6},     {QStringLiteral("Uuml"), 0xDC},
        {QStringLiteral("szlig"), 0xDF},    {QStringLiteral("eacute"), 0xE9},
        {QStringLiteral("egrave"), 0xE8},   {QStringLiteral("agrave"), 0xE0},
        {QStringLiteral("ccedil"), 0xE7},   {QStringLiteral("ntilde"), 0xF1},
    };
    return names;
}

// The character a reference names (without '&' and ';'), or 0.
char32_t referenceValue(QStringView name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex =
            name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
        const uint value = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return 0;
        return char32_t(value);
    }
    return namedReferences().value(name.toString(), 0);
}

} // namespace

// The pointer leads into this token's own list, so it must not be used after next() has refilled
// the token.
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
        // Tags inside script or style are not looked at, so "a<b" there stays text. Without a
        // closing tag the rest of the source is the content.
        qsizetype end = m_html.indexOf(m_rawTextEnd, m_position, Qt::CaseInsensitive);
        m_rawTextEnd.clear();
        if (end < 0)
            end = size;
        // An empty element has no text token; the code below then reads its end tag at once.
        if (end > m_position) {
            token.kind = HtmlToken::Kind::Text;
            token.length = end - m_position;
            m_position = end;
            return true;
        }
    }

    const QChar c = m_html[m_position];
    // A null QChar stands in at the end of the source; it matches none of the tests below, so a
    // final '<' becomes text.
    const QChar after = m_position + 1 < size ? m_html[m_position + 1] : QChar();
    if (c == QLatin1Char('<') && after.isLetter()) {
        readTag(token, false);
        return true;
    }
    if (c == QLatin1Char('<') && after == QLatin1Char('/') && m_position + 2 < size &&
        m_html[m_position + 2].isLetter()) {
        // Steps onto the '/', so that readTag() finds the name one character further on for both
        // kinds of tag. token.start still points at the '<', which keeps the length right.
        ++m_position;
        readTag(token, true);
        return true;
    }
    if (c == QLatin1Char('<') && (after == QLatin1Char('!') || after == QLatin1Char('?'))) {
        token.kind = HtmlToken::Kind::Comment;
        const bool comment = QStringView(m_html).mid(m_position, 4) == QLatin1String("<!--");
        // A comment ends only at "-->", so it may contain '>'; other declarations end at the first
        // '>'. When the end is missing, the rest of the source is taken.
        const qsizetype end = comment ? m_html.indexOf(QLatin1String("-->"), m_position + 4)
                                      : m_html.indexOf(QLatin1Char('>'), m_position);
        m_position = end < 0 ? size : end + (comment ? 3 : 1);
        token.length = m_position - token.start;
        return true;
    }
    // Text up to the next '<' that may start something.
    token.kind = HtmlToken::Kind::Text;
    // The search begins one character on, so a '<' that opened no tag is consumed here and each
    // call makes progress. "a < b" is one token, but text before "</ " ends there, so text tokens
    // can follow one another directly.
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
    // End tags go through this too, since it is what moves the position past the '>'.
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
                QStringView(m_html).mid(attribute.valueStart, attribute.valueLength));
        }
        if (!attribute.name.isEmpty())
            token.attributes << attribute;
    }
    m_position = at;
}

namespace HtmlText {

QString decodeReferences(QStringView text)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 1);
        const char32_t value = semicolon > i + 1 && semicolon - i <= 12
                                   ? referenceValue(text.mid(i + 1, semicolon - i - 1))
                                   : 0;
        if (value == 0) {
            out += c;
            ++i;
            continue;
        }
        out += QString::fromUcs4(&value, 1);
        i = semicolon + 1;
    }
    return out;
}

} // namespace HtmlText
} // namespace corvane
