/*
 * Turns the raw bytes of a mail into a tree of parts that tests can inspect. Each part is cut at
 * its first empty line into fields and body; the body is decoded for reading, while its raw form
 * is searched for child parts, which go through the same steps. The root's direct children are
 * then copied to the top of the result. Header values stay encoded in the tree until a caller
 * decodes them, and Q-encoded words share the quoted-printable decoder with the bodies.
 */
#include "MimeParts.h"

#include <QRegularExpression>

namespace corvane::test {
namespace {

QList<QByteArray> splitMultipart(const QByteArray& type, const QByteArray& rawBody);

MailPart parsePart(const QByteArray& raw)
{
    MailPart part;
    // Without an empty line everything counts as header and the body stays empty.
    qsizetype split = raw.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? raw : raw.left(split);
    const QByteArray body = split < 0 ? QByteArray() : raw.mid(split + 4);
    QByteArray lastName;
    for (const QByteArray& line : head.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.isEmpty())
            continue;
        // A continuation needs a field before it; the name from the previous line says where to
        // append.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !lastName.isEmpty()) {
            part.headers[lastName] += l; // unfold: drop the CR LF, keep the white space
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        lastName = l.left(colon).trimmed().toLower();
        // A repeated field replaces the earlier value, so the last one wins.
        part.headers[lastName] = l.mid(colon + 1).trimmed();
    }
    const QByteArray encoding = part.header("content-transfer-encoding").toLower();
    if (encoding == "quoted-printable")
        part.body = decodeQuotedPrintable(body);
    else if (encoding == "base64")
        part.body = QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""));
    else
        part.body = body;
    // Children are cut from the undecoded body. For a type that is not multipart the list is
    // empty, which ends the recursion.
    for (const QByteArray& child : splitMultipart(part.header("content-type"), "\r\n" + body))
        part.parts << parsePart(child);
    return part;
}

// The raw parts of a multipart body (given with a CR LF in front, so that the first delimiter
// is found like the others).
QList<QByteArray> splitMultipart(const QByteArray& type, const QByteArray& body)
{
    QList<QByteArray> parts;
    // Only a boundary in double quotes is recognised.
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"([^\"]+)\""));
    const auto match = boundaryRe.match(QString::fromLatin1(type));
    if (!type.startsWith("multipart/") || !match.hasMatch())
        return parts;
    // The CR LF belongs to the delimiter, so the line break before it does not end up in the part.
    // With boundary b, "\r\n--b\r\nX\r\n--b--" gives the single part "X".
    const QByteArray delimiter = "\r\n--" + match.captured(1).toLatin1();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        start += 2; // CR LF after the delimiter
        const qsizetype next = body.indexOf(delimiter, start);
        // A last part with no delimiter after it is dropped.
        if (next < 0)
            break;
        parts << body.mid(start, next - start);
        pos = next;
    }
    return parts;
}

} // namespace

QByteArray MailPart::type() const
{
    return header("content-type").split(';').first().trimmed().toLower();
}

// The argument must be in lower case, because type() is. The pointer leads into this tree and is
// valid only while the tree lives unchanged.
const MailPart* MailPart::find(const QByteArray& contentType) const
{
    if (type() == contentType)
        return this;
    for (const MailPart& part : parts) {
        if (const MailPart* found = part.find(contentType))
            return found;
    }
    return nullptr;
}

QString ParsedMail::text() const
{
    return QString::fromUtf8(parts.isEmpty() ? top.body : parts.first().body);
}

ParsedMail parseMail(const QByteArray& raw)
{
    ParsedMail mail;
    mail.top = parsePart(raw);
    mail.parts = mail.top.parts;
    return mail;
}

QByteArray decodeQuotedPrintable(const QByteArray& encoded)
{
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A "=" at the end of a line is a soft break: it and the CR LF vanish.
        if (encoded.mid(i + 1, 2) == "\r\n") {
            i += 2;
            continue;
        }
        // "=3D" becomes the one byte 0x3D; the loop's own step then passes the last digit.
        out += char(encoded.mid(i + 1, 2).toInt(nullptr, 16));
        i += 2;
    }
    return out;
}

QString decodeHeader(const QByteArray& value)
{
    // The last group takes the white space after a word only if another "=?" follows, so the gap
    // between adjacent words is lost but a gap before ordinary text stays.
    static const QRegularExpression wordRe(
        QStringLiteral("=\\?UTF-8\\?([BQ])\\?([^?]*)\\?=(\\s+(?==\\?))?"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(value);
    QString out;
    // Bytes of adjacent words are gathered before they are read as UTF-8, since a character may be
    // split between them: "=C3" in one word and "=A9" in the next give one "é".
    QByteArray pending;
    qsizetype last = 0;
    auto it = wordRe.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() != last) {
            out += QString::fromUtf8(pending) + text.mid(last, m.capturedStart() - last);
            pending.clear();
        }
        const QByteArray data = m.captured(2).toLatin1();
        // In Q words "_" stands for a space. It is replaced before decoding, so that a real
        // underscore written as "=5F" survives.
        pending += m.captured(1).toUpper() == QLatin1String("B")
                       ? QByteArray::fromBase64(data)
                       : decodeQuotedPrintable(QByteArray(data).replace('_', ' '));
        last = m.capturedEnd();
    }
    return out + QString::fromUtf8(pending) + text.mid(last);
}

} // namespace corvane::test
