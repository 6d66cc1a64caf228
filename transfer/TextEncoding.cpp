/*
 * Checks and converts the bytes of text files. Utf8Validator judges a stream piece by piece and
 * keeps its place between calls, so the pieces must arrive in file order. decodeFileText takes a
 * whole file at once: a UTF-16 mark decides first, then strict UTF-8 is tried, and only when that
 * fails are the bytes read as Windows-1252, through appendWindows1252AsUtf8.
 */
#include "transfer/TextEncoding.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace corvane {

// A character may be split between two calls: m_pending counts the continuation bytes still due,
// and m_low and m_high bound the next one. The result is also true when bytes ends inside a
// character. Once m_valid is false, later bytes are not looked at.
bool Utf8Validator::feed(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (m_valid && p < end) {
        if (m_pending == 0) {
            // Plain ASCII runs are the common case: skip them eight bytes at a time.
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                // The mask picks the top bit of each of the eight bytes, so the test holds in
                // either byte order. Up to seven ASCII bytes before the first other byte then go
                // through the loop singly.
                if (word & 0x8080808080808080ULL)
                    break;
                p += 8;
            }
            if (p == end)
                break;
            const unsigned char c = *p++;
            if (c < 0x80)
                continue;
            m_low = 0x80;
            m_high = 0xBF;
            // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte characters start
            // at 0xC2.
            if (c >= 0xC2 && c <= 0xDF) {
                m_pending = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_pending = 2;
                if (c == 0xE0)
                    m_low = 0xA0; // no overlong forms
                else if (c == 0xED)
                    m_high = 0x9F; // no surrogates
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_pending = 3;
                if (c == 0xF0)
                    m_low = 0x90;
                else if (c == 0xF4)
                    m_high = 0x8F; // nothing above U+10FFFF
            } else {
                // Reached by a continuation byte without a lead, by 0xC0 and 0xC1, and by 0xF5 and
                // above.
                m_valid = false;
            }
        } else {
            const unsigned char c = *p++;
            if (c < m_low || c > m_high) {
                m_valid = false;
                break;
            }
            // Only the first continuation byte has a narrowed range; the ones after it may be
            // anything from 0x80 to 0xBF.
            m_low = 0x80;
            m_high = 0xBF;
            --m_pending;
        }
    }
    return m_valid;
}

namespace TextEncoding {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of Windows-1252 equals Latin-1.
// clang-format off
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

void appendCodePoint(char16_t code, std::string& out)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        // For example 0x20AC gives E2 82 AC.
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

void appendWindows1252AsUtf8(std::string_view bytes, std::string& out)
{
    // A first guess at the size: one byte can become up to three, and out still grows when the
    // guess is too small.
    out.reserve(out.size() + bytes.size() + bytes.size() / 4);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80)
            out.push_back(byte);
        else if (c < 0xA0)
            appendCodePoint(HighControls[c - 0x80], out);
        else
            appendCodePoint(char16_t(c), out);
    }
}

QString decodeFileText(const QByteArray& bytes)
{
    // "Unicode" as Windows editors and spreadsheets save it: UTF-16 after a byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    QByteArray body = bytes;
    if (body.startsWith(QByteArray(Utf8Bom.data(), qsizetype(Utf8Bom.size()))))
        body.remove(0, qsizetype(Utf8Bom.size()));
    // Stateless makes a character cut off at the end of the file an error, instead of being held
    // back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    std::string converted;
    appendWindows1252AsUtf8(std::string_view(body.constData(), size_t(body.size())), converted);
    return QString::fromStdString(converted);
}

} // namespace TextEncoding
} // namespace corvane
