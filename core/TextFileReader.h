#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <string>

namespace corvane {

/// Reads a text file line by line as UTF-8, whatever it was saved as: a UTF-8 byte-order mark
/// is skipped, and a file that is not well-formed UTF-8 is read as Windows-1252. Lines end at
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

    /// The next line as UTF-8, without its line end; false at the end of the file. Throws 57
    /// when the file can no longer be read.
    bool readLine(std::string& line);
    /// Bytes consumed so far, line ends and byte-order mark included.
    long long consumed() const { return m_consumed; }
    /// Number of the line last read (from 1).
    long long lineNumber() const { return m_lineNumber; }

    /// Throws 57 when the file vanished or changed its length since it was opened.
    void checkUnchanged() const;

private:
    void scanWholeFile();
    bool fill();
    [[noreturn]] void failRead() const;

    QString m_path;
    QFile m_file;
    long long m_size = 0;
    bool m_windows1252 = false;
    std::string m_block;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    std::string m_raw;
    long long m_consumed = 0;
    long long m_lineNumber = 0;
};

} // namespace corvane
