#include "delivery/SmtpLogLines.h"

namespace corvane {

QString SmtpLogLines::oneLine(const QString& text)
{
    QString line = text;
    line.remove(QStringLiteral("\r\n"));
    return line;
}

QString SmtpLogLines::AddLogLine(const QString& text)
{
    const QString line = oneLine(text);
    m_lines.prepend(line);
    m_lastRemoved = -1;
    if (m_lines.size() > MaxLines) {
        m_lastRemoved = MaxLines - 1;
        m_lines.removeAt(m_lastRemoved);
    }
    return line;
}

} // namespace corvane
