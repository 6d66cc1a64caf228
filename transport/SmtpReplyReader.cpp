#include "transport/SmtpReplyReader.h"

#include <utility>

namespace corvane {
namespace {

// A line no server needs; a longer one is a peer that is not speaking SMTP.
constexpr qsizetype MaxLine = 64 * 1024;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QString SmtpReply::text() const
{
    QString out = QString::number(code);
    for (const QByteArray& line : lines) {
        const QString part = QString::fromUtf8(line).trimmed();
        if (!part.isEmpty())
            out += QLatin1Char(' ') + part;
    }
    return out;
}

void SmtpReplyReader::feed(const QByteArray& bytes)
{
    if (m_offset > 0 && m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    m_buffer += bytes;
}

std::optional<SmtpReply> SmtpReplyReader::next()
{
    while (!m_malformed) {
        const qsizetype end = m_buffer.indexOf('\n', m_offset);
        if (end < 0) {
            if (m_buffer.size() - m_offset > MaxLine)
                m_malformed = true;
            return std::nullopt;
        }
        qsizetype stop = end;
        if (stop > m_offset && m_buffer[stop - 1] == '\r')
            --stop;
        const QByteArray line = m_buffer.mid(m_offset, stop - m_offset);
        m_offset = end + 1;
        if (m_offset > 4096 && m_offset * 2 > m_buffer.size()) {
            m_buffer.remove(0, m_offset);
            m_offset = 0;
        }
        if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]) ||
            (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            m_malformed = true;
            return std::nullopt;
        }
        const int code = line.left(3).toInt();
        if (!m_partial.lines.isEmpty() && code != m_partial.code) {
            m_malformed = true;
            return std::nullopt;
        }
        m_raw << line;
        m_partial.code = code;
        m_partial.lines << line.mid(4);
        if (line.size() > 3 && line[3] == '-')
            continue;
        return std::exchange(m_partial, SmtpReply{});
    }
    return std::nullopt;
}

QList<QByteArray> SmtpReplyReader::takeRawLines()
{
    return std::exchange(m_raw, {});
}

void SmtpReplyReader::clear()
{
    m_buffer.clear();
    m_offset = 0;
    m_partial = SmtpReply{};
    m_malformed = false;
    m_raw.clear();
}

} // namespace corvane
