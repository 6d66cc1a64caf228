#include "core/TextEncoding.h"

#include <quillet/General.h>

#include <QStringDecoder>

#include <cstdint>
#include <cstring>
#include <vector>

namespace corvane {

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
                m_valid = false;
            }
        } else {
            const unsigned char c = *p++;
            if (c < m_low || c > m_high) {
                m_valid = false;
                break;
            }
            m_low = 0x80;
            m_high = 0xBF;
            --m_pending;
        }
    }
    return m_valid;
}

namespace TextEncoding {

// The code page's table lives once, in Quillet: its byte-array reader maps every byte of
// Windows-1252 (the five unassigned ones to the control characters of the same code).
void appendWindows1252AsUtf8(std::string_view bytes, std::string& out)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    out += quillet::General::BA2S(std::vector<std::uint8_t>(first, first + bytes.size()));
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
