#include "compose/MimeEncoding.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace corvane::MimeEncoding {
namespace {

constexpr int MaxLine = 76;
constexpr int MaxLineOctets = 998; // RFC 5322: no line longer, whatever the text
const QByteArray CrLf = "\r\n";
const char Hex[] = "0123456789ABCDEF";

bool isPrintableAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return !text.contains(QLatin1String("=?"));
}

// One line of text (no line break inside) as quoted-printable lines ending with CR LF, written
// at out (which has room for it); returns the end of what was written. Bodies of every copy
// pass through here, so it writes characters straight into the buffer.
char* writeQuotedLine(char* out, const char* line, qsizetype size, int lineLength)
{
    int column = 0;
    const qsizetype lastIndex = size - 1;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // Most of a text is printable ASCII before the line's last character: the common case
        // takes one test.
        if (byte >= 33 && byte <= 126 && byte != '=' && i < lastIndex &&
            column + 1 <= lineLength - 1) {
            *out++ = char(byte);
            ++column;
            continue;
        }
        const bool last = i == lastIndex;
        const bool plain =
            (byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last);
        const int width = plain ? 1 : 3;
        const int room = last ? lineLength : lineLength - 1; // keep a column for the soft break
        if (column + width > room) {
            *out++ = '=';
            *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
        if (plain) {
            *out++ = char(byte);
        } else {
            *out++ = '=';
            *out++ = Hex[byte >> 4];
            *out++ = Hex[byte & 0x0F];
        }
        column += width;
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// UTF-8 of text cut into pieces of at most maxBytes, never inside a character.
QList<QByteArray> utf8Pieces(const QString& text, int firstMax, int nextMax)
{
    QList<QByteArray> pieces;
    QByteArray current;
    int max = firstMax;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length - 1;
        if (!current.isEmpty() && current.size() + bytes.size() > max) {
            pieces << current;
            current.clear();
            max = nextMax;
        }
        current += bytes;
    }
    if (!current.isEmpty() || pieces.isEmpty())
        pieces << current;
    return pieces;
}

int bytesForBase64Room(int room)
{
    return std::max(3, (room / 4) * 3);
}

// Encoded words for text (each at most 75 characters, RFC 2047), the first fitting after
// `used` columns, separated by spaces where the field may be folded.
QByteArray encodedWords(const QString& text, int used)
{
    const int wordFrame = 12; // "=?UTF-8?B?" and "?="
    const auto pieces = utf8Pieces(text, bytesForBase64Room(MaxLine - used - wordFrame),
                                   bytesForBase64Room(MaxLine - 1 - wordFrame));
    QByteArray out;
    for (const QByteArray& piece : pieces) {
        if (!out.isEmpty())
            out += ' ';
        out += "=?UTF-8?B?" + piece.toBase64() + "?=";
    }
    return out;
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t';
}

// True when every word of text (the runs between spaces) fits on a line of its own after
// folding, the first one after `used` columns: then the text can go as it is.
bool wordsFit(const QByteArray& text, int used)
{
    qsizetype limit = MaxLine - used;
    qsizetype wordStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ')
            continue;
        if (i - wordStart > limit)
            return false;
        limit = MaxLine - 1;
        wordStart = i + 1;
    }
    return true;
}

QByteArray quotedString(const QString& text)
{
    QByteArray out = "\"";
    for (char c : text.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

QByteArray quotedPrintable(const QByteArray& utf8, int lineLength)
{
    lineLength = std::clamp(lineLength, 4, MaxLine);
    // At most six characters per byte: "=XX" and, with the shortest lines, a soft break.
    QByteArray out(utf8.size() * 6 + 16, Qt::Uninitialized);
    char* write = out.data();
    const char* data = utf8.constData();
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = start;
        while (end < utf8.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        write = writeQuotedLine(write, data + start, end - start, lineLength);
        if (end < utf8.size() && data[end] == '\r' && end + 1 < utf8.size() &&
            data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    out.truncate(write - out.constData());
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(base64LinesSize(data.size()));
    for (qsizetype i = 0; i < encoded.size(); i += MaxLine)
        out += encoded.mid(i, MaxLine) + CrLf;
    return out;
}

qint64 base64LinesSize(qint64 size)
{
    const qint64 chars = (size + 2) / 3 * 4;
    const qint64 lines = (chars + MaxLine - 1) / MaxLine;
    return chars + 2 * lines;
}

QString cleanValue(const QString& value)
{
    QString out = value;
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c.unicode() == 0x85)
            c = QLatin1Char(' ');
    }
    return out;
}

QByteArray foldedField(const QByteArray& name, const QByteArray& value)
{
    QByteArray out;
    out.reserve(name.size() + value.size() + value.size() / 32 + 8);
    out += name;
    out += ':';
    qsizetype lineStart = 0;
    qsizetype at = 0;
    const qsizetype end = value.size();
    while (at < end) {
        // One unit: the white space before a word, and the word.
        qsizetype wordStart = at;
        while (wordStart < end && isWhiteSpace(value[wordStart]))
            ++wordStart;
        if (wordStart == end)
            break; // white space at the end carries nothing
        qsizetype wordEnd = wordStart;
        while (wordEnd < end && !isWhiteSpace(value[wordEnd]))
            ++wordEnd;
        // The first word follows the colon's space; white space too long for a line is one
        // space (it means nothing more in a header, and would make a line of nothing else).
        QByteArray space = value.mid(at, wordStart - at);
        if (at == 0 || space.size() >= MaxLine)
            space = " ";
        if (at > 0 && out.size() - lineStart + space.size() + (wordEnd - wordStart) > MaxLine) {
            out += CrLf;
            lineStart = out.size();
        }
        out += space;
        // A word too long even for the limit of 998 octets gets folds of its own; the rest of
        // the word goes in whole pieces.
        for (qsizetype i = wordStart; i < wordEnd;) {
            if (out.size() - lineStart >= MaxLineOctets) {
                out += "\r\n ";
                lineStart = out.size() - 1;
            }
            const qsizetype piece = std::min(wordEnd - i, MaxLineOctets - (out.size() - lineStart));
            out.append(value.constData() + i, piece);
            i += piece;
        }
        at = wordEnd;
    }
    if (out.size() == name.size() + 1)
        out += ' ';
    return out + CrLf;
}

QByteArray unstructuredField(const QByteArray& name, const QString& value)
{
    const QString clean = cleanValue(value);
    const int used = int(name.size()) + 2;
    const QByteArray body = isPrintableAscii(clean) && wordsFit(clean.toLatin1(), used)
                                ? clean.toLatin1()
                                : encodedWords(clean, used);
    return foldedField(name, body);
}

QByteArray addressField(const QByteArray& name, const QString& displayName, const QString& address)
{
    const QString cleanName = cleanValue(displayName).trimmed();
    const QByteArray cleanAddress = cleanValue(address).trimmed().toUtf8();
    if (cleanName.isEmpty())
        return foldedField(name, cleanAddress);
    const int used = int(name.size()) + 2;
    QByteArray phrase;
    if (isPrintableAscii(cleanName))
        phrase = quotedString(cleanName);
    if (phrase.isEmpty() || !wordsFit(phrase, used))
        phrase = encodedWords(cleanName, used);
    return foldedField(name, phrase + " <" + cleanAddress + ">");
}

QByteArray dateValue(const QDateTime& when)
{
    // A broadcast dates hundreds of copies within the same second: format each second once.
    thread_local qint64 lastSecond = std::numeric_limits<qint64>::min();
    thread_local int lastOffset = 0;
    thread_local QByteArray lastValue;
    const qint64 second = when.toSecsSinceEpoch();
    const int offsetSeconds = when.offsetFromUtc();
    if (second == lastSecond && offsetSeconds == lastOffset)
        return lastValue;
    const QLocale c = QLocale::c();
    const int offset = offsetSeconds / 60;
    const int absolute = std::abs(offset);
    lastValue = (c.toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) +
                 QStringLiteral(" %1%2%3")
                     .arg(offset < 0 ? '-' : '+')
                     .arg(absolute / 60, 2, 10, QLatin1Char('0'))
                     .arg(absolute % 60, 2, 10, QLatin1Char('0')))
                    .toLatin1();
    lastSecond = second;
    lastOffset = offsetSeconds;
    return lastValue;
}

QByteArray contentTypeFor(const QString& fileName)
{
    static const QHash<QString, QByteArray> types = {
        {"txt", "text/plain"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"csv", "text/csv"},
        {"xml", "application/xml"},
        {"rtf", "application/rtf"},
        {"pdf", "application/pdf"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"ico", "image/vnd.microsoft.icon"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"odp", "application/vnd.oasis.opendocument.presentation"},
        {"zip", "application/zip"},
        {"gz", "application/gzip"},
        {"7z", "application/x-7z-compressed"},
        {"json", "application/json"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"mp4", "video/mp4"},
        {"avi", "video/x-msvideo"},
        {"ics", "text/calendar"},
        {"vcf", "text/vcard"},
        {"eml", "message/rfc822"}};
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

QByteArray nameParameter(const QString& fileName)
{
    const QString clean = cleanValue(fileName);
    if (isPrintableAscii(clean))
        return "name=" + quotedString(clean);
    return "name=\"" + encodedWords(clean, 7) + "\"";
}

QByteArray filenameParameter(const QString& fileName)
{
    const QString clean = cleanValue(fileName);
    if (isPrintableAscii(clean))
        return "filename=" + quotedString(clean);
    return "filename*=UTF-8''" + clean.toUtf8().toPercentEncoding();
}

} // namespace corvane::MimeEncoding
