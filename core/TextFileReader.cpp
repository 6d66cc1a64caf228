/*
 * Reads a text file line by line and hands the lines out as UTF-8, from UTF-8, UTF-16 or
 * Windows-1252. The constructor first scans the whole file to settle the encoding and to refuse
 * binary content and overlong lines, then rewinds for readLine. Lines are cut from a block that
 * fill reloads; UTF-16 is converted block by block, Windows-1252 line by line. The count of
 * consumed bytes is kept in the file's own encoding, so that it can be compared with the file
 * size.
 */
#include "core/TextFileReader.h"

#include "core/Error.h"
#include "core/FileErrors.h"
#include "core/TextEncoding.h"

#include <QFileInfo>
#include <QStringDecoder>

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
    // A missing file and a folder are told apart before opening, so that each gets its own
    // message.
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
    // The scan reads as many bytes as the block holds, so the block needs its size first.
    m_block.resize(BlockBytes);
    scanWholeFile();
}

TextFileReader::~TextFileReader() = default;

void TextFileReader::detectUtf16()
{
    char mark[2];
    if (m_file.read(mark, 2) == 2) {
        if (mark[0] == '\xFF' && mark[1] == '\xFE')
            m_utf16 = Utf16::LittleEndian;
        else if (mark[0] == '\xFE' && mark[1] == '\xFF')
            m_utf16 = Utf16::BigEndian;
    }
    // The mark is read only to choose the encoding; the plain scan has to start at the first byte
    // again.
    if (!m_file.seek(0))
        failRead();
}

// Runs before the scan and again before the reading. The new decoder and the emptied carry leave
// nothing over from the first pass, and both passes start behind the two-byte mark, which counts
// as consumed.
void TextFileReader::startUtf16()
{
    m_decoder = std::make_unique<QStringDecoder>(
        m_utf16 == Utf16::LittleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    m_carry.clear();
    if (!m_file.seek(2))
        failRead();
    m_consumed = 2;
}

// Run length, line number and the CR flag live on between calls, so a line or a CR LF pair split
// between two pieces is counted correctly.
void TextFileReader::scanPiece(const char* begin, const char* end)
{
    // UTF-16 arrives here already converted to UTF-8, so the zero bytes of its plain letters do
    // not trip this test.
    if (std::memchr(begin, 0, std::size_t(end - begin))) {
        throw Error(FileError::BadFileFormat,
                    QStringLiteral("The file '%1' is not a text file.").arg(fileName(m_path)));
    }
    for (const char* p = begin; p < end;) {
        const char* stop = findLineEnd(p, end);
        m_runLength += stop - p;
        if (m_runLength > MaxLineBytes) {
            throw Error(FileError::BadFileFormat,
                        QStringLiteral("Line %1 of the file '%2' is longer than %3 bytes.")
                            .arg(m_scanLine)
                            .arg(fileName(m_path))
                            .arg(MaxLineBytes));
        }
        if (stop < end) {
            // An LF directly after a CR belongs to the same line end: in "a\r\n\nb" the CR and the
            // second LF each add a line, the first LF none.
            if (!(*stop == '\n' && m_afterCr && stop == p))
                ++m_scanLine;
            m_afterCr = *stop == '\r';
            m_runLength = 0;
            ++stop;
        } else if (stop > p) {
            // Text after the CR ends the pair, so an LF opening the next piece counts as a line
            // end of its own.
            m_afterCr = false;
        }
        p = stop;
    }
}

void TextFileReader::scanWholeFile()
{
    detectUtf16();
    if (m_utf16 != Utf16::None) {
        // After the mark, UTF-16 comes in units of two bytes, so an odd number left over cannot be
        // such text.
        if ((m_size - 2) % 2 != 0) {
            throw Error(FileError::BadFileFormat,
                        QStringLiteral("The file '%1' is not a text file.").arg(fileName(m_path)));
        }
        startUtf16();
        while (fillUtf16())
            scanPiece(m_block.data(), m_block.data() + m_len);
        startUtf16();
        m_pos = m_len = 0;
        return;
    }
    Utf8Validator utf8;
    for (;;) {
        const qint64 got = m_file.read(m_block.data(), qint64(m_block.size()));
        if (got < 0)
            failRead();
        if (got == 0)
            break;
        scanPiece(m_block.data(), m_block.data() + got);
        utf8.feed(std::string_view(m_block.data(), std::size_t(got)));
    }
    // The result is asked for only here, because a sequence left unfinished at the end of the file
    // also makes it Windows-1252.
    m_windows1252 = !utf8.finish();
    if (!m_file.seek(0))
        failRead();
    m_pos = m_len = 0;
    // This loads the first block for readLine too; a byte-order mark is skipped by moving the
    // position past it.
    if (!m_windows1252 && fill() && m_len >= TextEncoding::Utf8Bom.size() &&
        std::string_view(m_block.data(), TextEncoding::Utf8Bom.size()) == TextEncoding::Utf8Bom) {
        m_pos = TextEncoding::Utf8Bom.size();
        m_consumed = m_pos;
    }
}

bool TextFileReader::fillUtf16()
{
    m_pos = m_len = 0;
    for (;;) {
        m_encoded.resize(qsizetype(BlockBytes));
        const qint64 got = m_file.read(m_encoded.data(), m_encoded.size());
        if (got < 0)
            failRead();
        if (got == 0)
            return false;
        QString text = m_carry + m_decoder->decode(QByteArrayView(m_encoded.constData(), got));
        m_carry.clear();
        // A character written as two UTF-16 units may be cut between two blocks.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            m_carry = text.back();
            text.chop(1);
        }
        const QByteArray utf8 = text.toUtf8();
        m_block.assign(utf8.constData(), std::size_t(utf8.size()));
        m_len = m_block.size();
        // A block may yield only a carried half character; reading on keeps that from looking like
        // the end of the file.
        if (m_len > 0)
            return true;
    }
}

void TextFileReader::consume(const char* begin, std::size_t length)
{
    if (m_utf16 == Utf16::None) {
        m_consumed += static_cast<long long>(length);
        return;
    }
    // Every character below U+10000 took one 16-bit unit of the file, the others two.
    long long units = 0;
    // Counts lead bytes and skips continuation bytes: the euro sign has three bytes in UTF-8 but
    // is one unit, so 2 bytes of the file; a character with a lead byte from F0 up is two units,
    // so 4.
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(begin[i]);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    m_consumed += 2 * units;
}

bool TextFileReader::fill()
{
    if (m_utf16 != Utf16::None)
        return fillUtf16();
    m_pos = 0;
    const qint64 got = m_file.read(m_block.data(), qint64(m_block.size()));
    if (got < 0)
        failRead();
    m_len = std::size_t(got);
    return m_len > 0;
}

// Returns false only when nothing at all was left. An empty line gives true with an empty string,
// and a last line without a terminator is returned with an empty m_lastLineEnd.
bool TextFileReader::readLine(std::string& line)
{
    line.clear();
    m_lastLineEnd = {};
    // Windows-1252 bytes are collected raw and converted once the line is complete; other text
    // goes straight into the result.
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
        consume(begin, std::size_t(stop - begin));
        if (target.size() > std::size_t(MaxLineBytes))
            checkUnchanged(); // only a file changed since the scan gets here
        // The block ran out before a line end, so the line goes on in the next one.
        if (stop == end)
            continue;
        const char terminator = *stop;
        ++m_pos;
        consume(stop, 1);
        m_lastLineEnd = terminator == '\r' ? "\r" : "\n";
        // When the CR was the last byte of the block, fill loads the next one to look for its LF.
        // That overwrites the block, so the terminator was copied before and the text is addressed
        // through m_pos again.
        if (terminator == '\r' && (m_pos < m_len || fill()) && m_block[m_pos] == '\n') {
            consume(m_block.data() + m_pos, 1);
            ++m_pos;
            m_lastLineEnd = "\r\n";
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
    // Consuming more than the size measured at opening shows that the file grew, even if its
    // present size matches.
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
