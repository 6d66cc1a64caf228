#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

/// Checks a byte stream fed in pieces for well-formed UTF-8 (no overlong forms, no
/// surrogates, nothing above U+10FFFF). A sequence may be split between two pieces.
class Utf8Validator
{
public:
    /// Takes the next piece; returns false (and stays false) once the stream is malformed.
    bool feed(std::string_view bytes);
    /// True when everything fed is well-formed and no sequence was left unfinished.
    bool finish() const { return m_valid && m_pending == 0; }
    bool valid() const { return m_valid; }

private:
    bool m_valid = true;
    int m_pending = 0;          // continuation bytes still expected
    unsigned char m_low = 0x80; // allowed range of the next continuation byte
    unsigned char m_high = 0xBF;
};

/// Text encodings of the files the program reads and writes.
namespace TextEncoding {

/// The UTF-8 byte-order mark.
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

/// Appends bytes of Windows-1252 text to out as UTF-8 (the five unassigned bytes become the
/// control characters of the same code, as web browsers read them).
void appendWindows1252AsUtf8(std::string_view bytes, std::string& out);

/// The text of a whole file's bytes: UTF-16 little or big endian when they begin with its
/// byte-order mark, else UTF-8 (a byte-order mark skipped), or Windows-1252 when the bytes are
/// not well-formed UTF-8.
QString decodeFileText(const QByteArray& bytes);

} // namespace TextEncoding
} // namespace corvane
