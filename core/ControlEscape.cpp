/*
 * Turns control characters and the two Unicode line separators into visible escapes, for UTF-16
 * text and for UTF-8 bytes. Both overloads walk the input once and share one test and one escape
 * writer, so a character looks the same from either. The byte version decodes and checks each
 * sequence itself, because it must show malformed bytes one by one.
 */
#include "ControlEscape.h"

namespace corvane {

namespace {

bool needsEscape(char32_t c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

void appendEscape(QString& out, char32_t c)
{
    switch (c) {
    case '\n':
        out += QLatin1String("\\n");
        return;
    case '\r':
        out += QLatin1String("\\r");
        return;
    case '\t':
        out += QLatin1String("\\t");
        return;
    default:
        break;
    }
    // Four digits are enough for the rest, since 0x2029 is the highest value needsEscape accepts.
    if (c < 0x80)
        out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else
        out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

QString escapeControls(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        char32_t c = unit.unicode();
        // A complete pair stands for a character above U+FFFF, which needs no escape; a lone
        // surrogate goes on to the test below and is copied too.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += unit;
            out += text[++i];
            continue;
        }
        if (needsEscape(c))
            appendEscape(out, c);
        else
            out += unit;
    }
    return out;
}

QByteArray escapeControls(const QByteArray& utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.constData());
    const qsizetype size = utf8.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xe  ? 3
                     : (lead >> 3) == 0x1e ? 4
                                           : 0;
        // A sequence cut off by the end of the input is invalid from the start, which keeps the
        // loop below from reading past the buffer.
        bool valid = length > 0 && i + length <= size;
        // The lead byte gives the top bits: for C2 85 that is 2, and (2 << 6) | 5 makes 0x85.
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1f
                     : length == 3 ? lead & 0x0f
                                   : lead & 0x07;
        for (int k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xc0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (bytes[i + k] & 0x3f);
        }
        // Overlong forms and surrogates are not UTF-8.
        if (valid &&
            ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) ||
             (length == 4 && (c < 0x10000 || c > 0x10ffff)) || (c >= 0xd800 && c <= 0xdfff)))
            valid = false;
        // Only the lead byte is used up, so a newline after a broken sequence is still seen: E2 0A
        // becomes \xe2\n.
        if (!valid) {
            out += QByteArray("\\x") + QByteArray::number(lead, 16).rightJustified(2, '0');
            ++i;
            continue;
        }
        if (needsEscape(c)) {
            QString escaped;
            appendEscape(escaped, c);
            out += escaped.toLatin1();
        } else {
            out.append(utf8.constData() + i, length);
        }
        i += length;
    }
    return out;
}

} // namespace corvane
