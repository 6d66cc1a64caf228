#include "datastore/CaseFold.h"

#include <QChar>

namespace corvane::CaseFold {
namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

void append(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

} // namespace

QString key(const QString& text)
{
    // Addresses are nearly always ASCII: lower-casing A-Z is their whole folding.
    if (isAscii(text))
        return text.toLower();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        // One code point to one code point: QChar's folding is the simple one.
        append(out, QChar::toCaseFolded(c));
    }
    return out;
}

QString postgresDefinition()
{
    QString from;
    QString to;
    for (char32_t c = 0x80; c <= QChar::LastValidCodePoint; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const char32_t folded = QChar::toCaseFolded(c);
        if (folded != c) {
            append(from, c);
            append(to, folded);
        }
    }
    // translate() maps character for character. It compares each character with the whole
    // table, so ASCII text (the usual address) takes the short table of A-Z instead. Neither
    // depends on the database's locale (lower() would, for "I" in a Turkish one).
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION foldcase(t text) RETURNS text LANGUAGE sql IMMUTABLE "
               "STRICT PARALLEL SAFE AS $fold$SELECT CASE WHEN octet_length(t) = char_length(t) "
               "THEN translate(t, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') "
               "ELSE translate(translate(t, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
               "'abcdefghijklmnopqrstuvwxyz'), $from$%1$from$, $to$%2$to$) END$fold$")
        .arg(from, to);
}

} // namespace corvane::CaseFold
