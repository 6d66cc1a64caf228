/*
 * Splits raw mail into header fields and a body, and decodes and divides that body on request. The
 * constructor runs linesOf() and readFields() once, so a reader holds only its unfolded fields and
 * a body with LF line ends. parts() builds a further reader from each piece of a multipart body,
 * so a nested multipart is read by the same code, one level per call. fieldBlocks() reuses
 * readFields() for bodies that are themselves lists of fields.
 */
#include "returns/MailReader.h"

#include <QRegularExpression>

namespace corvane {
namespace {

using Fields = QList<std::pair<QByteArray, QString>>;

// Reads "Name: value" lines from first up to the next empty line (whose index is left in
// next); continuation lines (starting with white space) are joined to the field before them.
Fields readFields(const QList<QByteArray>& lines, qsizetype first, qsizetype& next)
{
    Fields fields;
    // Stops on the blank line itself, or at lines.size() when there is none; callers go on from
    // next in either case.
    for (next = first; next < lines.size(); ++next) {
        const QByteArray& line = lines[next];
        if (line.trimmed().isEmpty())
            break;
        if ((line.startsWith(' ') || line.startsWith('\t')) && !fields.isEmpty()) {
            fields.last().second += QLatin1Char(' ') + QString::fromUtf8(line.trimmed());
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        fields.append({line.left(colon).trimmed().toLower(),
                       QString::fromUtf8(line.mid(colon + 1).trimmed())});
    }
    return fields;
}

QList<QByteArray> linesOf(const QByteArray& raw)
{
    QList<QByteArray> lines = raw.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QByteArray quotedPrintable(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A "=" at a line's end is a soft break: it vanishes together with the LF, CR or CR LF
        // after it, and the two lines join.
        if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
            i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;
            continue;
        }
        bool ok = false;
        // Two hex digits make one byte: "=3D" gives 0x3D, a "=". When they do not parse, the "="
        // is kept as text.
        const int value = text.mid(i + 1, 2).toInt(&ok, 16);
        if (ok) {
            out += char(value);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

MailReader::MailReader(const QByteArray& raw)
{
    const QList<QByteArray> lines = linesOf(raw);
    qsizetype next = 0;
    m_fields = readFields(lines, 0, next);
    // next is the blank line, so the body starts one after it. Without a blank line next is past
    // the end and the body comes out empty.
    m_body = lines.mid(next + 1).join('\n');
}

QString MailReader::field(const QByteArray& name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto& [fieldName, value] : m_fields) {
        if (fieldName == wanted)
            return value;
    }
    return QString();
}

QString MailReader::contentType() const
{
    const QString type = field("Content-Type").section(QLatin1Char(';'), 0, 0).trimmed();
    return type.isEmpty() ? QStringLiteral("text/plain") : type.toLower();
}

QString MailReader::typeParameter(const QByteArray& name) const
{
    const QRegularExpression pattern(
        QStringLiteral(";\\s*%1\\s*=\\s*(\"([^\"]*)\"|[^;\\s]+)")
            .arg(QRegularExpression::escape(QString::fromLatin1(name))),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(field("Content-Type"));
    if (!match.hasMatch())
        return QString();
    // Group 2 is null unless the value was quoted, and group 1 would still carry the quotes:
    // boundary="a b" gives a b, charset=utf-8 gives utf-8.
    return match.captured(2).isNull() ? match.captured(1) : match.captured(2);
}

QByteArray MailReader::body() const
{
    const QString encoding = field("Content-Transfer-Encoding").toLower();
    if (encoding == QLatin1String("base64"))
        return QByteArray::fromBase64(m_body);
    if (encoding == QLatin1String("quoted-printable"))
        return quotedPrintable(m_body);
    return m_body;
}

QList<MailReader> MailReader::parts() const
{
    QList<MailReader> result;
    const QByteArray boundary = typeParameter("boundary").toUtf8();
    if (!contentType().startsWith(QLatin1String("multipart/")) || boundary.isEmpty())
        return result;
    const QByteArray delimiter = "--" + boundary;
    QByteArray current;
    bool inPart = false;
    for (const QByteArray& line : linesOf(m_body)) {
        if (line.startsWith(delimiter)) {
            if (inPart)
                result.append(MailReader(current));
            current.clear();
            // The closing delimiter has "--" after the boundary; what follows it belongs to no
            // part, just as the lines before the first delimiter do not.
            inPart = !line.mid(delimiter.size()).startsWith("--");
            if (!inPart)
                break;
            continue;
        }
        if (inPart)
            current += line + '\n';
    }
    if (inPart && !current.isEmpty())
        result.append(MailReader(current));
    return result;
}

QList<Fields> MailReader::fieldBlocks(const QByteArray& text)
{
    // One pass over the lines, whatever the number of blocks: a report may name thousands.
    QList<Fields> blocks;
    const QList<QByteArray> lines = linesOf(text);
    qsizetype at = 0;
    while (at < lines.size()) {
        if (lines[at].trimmed().isEmpty()) {
            ++at;
            continue;
        }
        qsizetype next = at;
        // lines[at] is not blank here, so readFields() moves next on by at least one line and the
        // loop ends.
        Fields block = readFields(lines, at, next);
        if (!block.isEmpty())
            blocks.append(std::move(block));
        at = next;
    }
    return blocks;
}

QString MailReader::bareAddress(const QString& value)
{
    QString text = value.trimmed();
    // The last "<" is used, as a display name before the address may hold one too.
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = text.indexOf(QLatin1Char('>'), open);
    if (open >= 0 && close > open)
        return text.mid(open + 1, close - open - 1).trimmed();
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        text = text.mid(semicolon + 1).trimmed();
    return text.section(QLatin1Char(' '), 0, 0);
}

} // namespace corvane
