#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QStringDecoder;

namespace corvane {

/// Reads a text file line by line as UTF-8, whatever it was saved as: a UTF-8 byte-order mark
/// is skipped, a file that begins with a UTF-16 byte-order mark (little or big endian) is read
/// as UTF-16, and a file that is not well-formed UTF-8 is read as Windows-1252. Lines end at
/// CR, CR LF or LF. Opening checks the whole file first, so a file it refuses is refused
/// before anything is done with it. Failures throw corvane::Error.
class TextFileReader
{
public:
    /// Longest line accepted, in bytes.
    static constexpr long long MaxLineBytes = 1024 * 1024;

    /// Opens and checks the file: missing (53), unreadable (75), binary content or a line
    /// longer than MaxLineBytes (321).
    explicit TextFileReader(const QString& path);
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    /// Length of the file in bytes when it was opened.
    long long size() const { return m_size; }
    /// True when the content is read as Windows-1252 (it is not well-formed UTF-8).
    bool readsAsWindows1252() const { return m_windows1252; }
    /// True when the file is UTF-16 (it begins with a UTF-16 byte-order mark).
    bool readsAsUtf16() const { return m_utf16 != Utf16::None; }

    /// The next line as UTF-8, without its line end; false at the end of the file. Throws 57
    /// when the file can no longer be read.
    bool readLine(std::string& line);
    /// The line end of the line last read: "\r\n", "\r", "\n", or "" at the end of the file.
    std::string_view lastLineEnd() const { return m_lastLineEnd; }
    /// Bytes of the file consumed so far, line ends and byte-order mark included.
    long long consumed() const { return m_consumed; }
    /// Number of the line last read (from 1).
    long long lineNumber() const { return m_lineNumber; }

    /// Throws 57 when the file vanished or changed its length since it was opened.
    void checkUnchanged() const;

private:
    enum class Utf16 { None, LittleEndian, BigEndian };

    void detectUtf16();
    // Puts the file after its byte-order mark, with a fresh decoder.
    void startUtf16();
    void scanWholeFile();
    // Checks one piece of the text (as UTF-8) for NUL characters and overlong lines.
    void scanPiece(const char* begin, const char* end);
    bool fill();
    bool fillUtf16();
    // Advances m_consumed by the file bytes that the UTF-8 text [begin, begin + length) took.
    void consume(const char* begin, std::size_t length);
    [[noreturn]] void failRead() const;

    QString m_path;
    QFile m_file;
    long long m_size = 0;
    bool m_windows1252 = false;
    Utf16 m_utf16 = Utf16::None;
    std::unique_ptr<QStringDecoder> m_decoder; // UTF-16 files only
    QByteArray m_encoded;                      // UTF-16 bytes read, before decoding
    QString m_carry; // the first half of a character cut between two blocks
    std::string_view m_lastLineEnd;
    // State of the line scan
    long long m_runLength = 0;
    long long m_scanLine = 1;
    bool m_afterCr = false;
    std::string m_block;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    std::string m_raw;
    long long m_consumed = 0;
    long long m_lineNumber = 0;
};

} // namespace corvane
