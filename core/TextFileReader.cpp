#include "core/TextFileReader.h"

#include "core/Error.h"
#include "core/FileErrors.h"
#include "core/TextEncoding.h"

#include <QFileInfo>

#include <cstring>

namespace corvane {
namespace {

constexpr std::size_t BlockBytes = 1024 * 1024;

// First CR or LF in [p, end), or end.
const char* findLineEnd(const char* p, const char* end)
{
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n')
            return p;
    }
    return end;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

TextFileReader::TextFileReader(const QString& path)
    : m_path(path)
    , m_file(path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        throw Error(FileError::FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    }
    if (info.isDir()) {
        throw Error(FileError::PathAccess,
                    QStringLiteral("The file '%1' cannot be read: it is a folder.").arg(path));
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        throw Error(
            FileError::PathAccess,
            QStringLiteral("The file '%1' cannot be read: %2").arg(path, m_file.errorString()));
    }
    m_size = m_file.size();
    m_block.resize(BlockBytes);
    scanWholeFile();
}

TextFileReader::~TextFileReader() = default;

void TextFileReader::scanWholeFile()
{
    Utf8Validator utf8;
    long long runLength = 0; // bytes since the last line end
    long long line = 1;
    bool afterCr = false; // the LF of a CR LF ends no further line
    for (;;) {
        const qint64 got = m_file.read(m_block.data(), qint64(m_block.size()));
        if (got < 0)
            failRead();
        if (got == 0)
            break;
        const char* begin = m_block.data();
        const char* end = begin + got;
        if (std::memchr(begin, 0, std::size_t(got))) {
            throw Error(FileError::BadFileFormat,
                        QStringLiteral("The file '%1' is not a text file.").arg(fileName(m_path)));
        }
        utf8.feed(std::string_view(begin, std::size_t(got)));
        for (const char* p = begin; p < end;) {
            const char* stop = findLineEnd(p, end);
            runLength += stop - p;
            if (runLength > MaxLineBytes) {
                throw Error(FileError::BadFileFormat,
                            QStringLiteral("Line %1 of the file '%2' is longer than %3 bytes.")
                                .arg(line)
                                .arg(fileName(m_path))
                                .arg(MaxLineBytes));
            }
            if (stop < end) {
                if (!(*stop == '\n' && afterCr && stop == p))
                    ++line;
                afterCr = *stop == '\r';
                runLength = 0;
                ++stop;
            } else if (stop > p) {
                afterCr = false;
            }
            p = stop;
        }
    }
    m_windows1252 = !utf8.finish();
    if (!m_file.seek(0))
        failRead();
    m_pos = m_len = 0;
    if (!m_windows1252 && fill() && m_len >= TextEncoding::Utf8Bom.size() &&
        std::string_view(m_block.data(), TextEncoding::Utf8Bom.size()) == TextEncoding::Utf8Bom) {
        m_pos = TextEncoding::Utf8Bom.size();
        m_consumed = m_pos;
    }
}

bool TextFileReader::fill()
{
    m_pos = 0;
    const qint64 got = m_file.read(m_block.data(), qint64(m_block.size()));
    if (got < 0)
        failRead();
    m_len = std::size_t(got);
    return m_len > 0;
}

bool TextFileReader::readLine(std::string& line)
{
    line.clear();
    std::string& target = m_windows1252 ? m_raw : line;
    target.clear();
    bool any = false;
    for (;;) {
        if (m_pos == m_len && !fill())
            break;
        any = true;
        const char* begin = m_block.data() + m_pos;
        const char* end = m_block.data() + m_len;
        const char* stop = findLineEnd(begin, end);
        target.append(begin, std::size_t(stop - begin));
        m_pos += std::size_t(stop - begin);
        m_consumed += stop - begin;
        if (target.size() > std::size_t(MaxLineBytes))
            checkUnchanged(); // only a file changed since the scan gets here
        if (stop == end)
            continue;
        const char terminator = *stop;
        ++m_pos;
        ++m_consumed;
        if (terminator == '\r' && (m_pos < m_len || fill()) && m_block[m_pos] == '\n') {
            ++m_pos;
            ++m_consumed;
        }
        break;
    }
    if (!any)
        return false;
    ++m_lineNumber;
    if (m_windows1252)
        TextEncoding::appendWindows1252AsUtf8(m_raw, line);
    return true;
}

void TextFileReader::checkUnchanged() const
{
    const QFileInfo now(m_path);
    if (!now.exists() || now.size() != m_size || m_consumed > m_size) {
        throw Error(
            FileError::DeviceIo,
            QStringLiteral("The file '%1' changed or vanished while it was read.").arg(m_path));
    }
}

void TextFileReader::failRead() const
{
    throw Error(
        FileError::DeviceIo,
        QStringLiteral("The file '%1' could not be read: %2").arg(m_path, m_file.errorString()));
}

} // namespace corvane
