#include "transport/SmtpLogLines.h"

#include "core/ControlEscape.h"

namespace corvane {

QString SmtpLogLines::oneLine(const QString& text)
{
    // The parts of a result text are sentences or halves of one: they join with one space,
    // never run together ("...server.Please..."), and without doubling a space already there.
    const QStringList parts = text.split(QStringLiteral("\r\n"));
    QString line = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (!line.isEmpty() && !part.isEmpty() && !line.endsWith(QLatin1Char(' ')) &&
            !part.startsWith(QLatin1Char(' ')))
            line += QLatin1Char(' ');
        line += part;
    }
    // What is left of control characters came from outside (a server's reply, an address):
    // shown escaped, it cannot end the line or drive a terminal.
    return escapeControls(line);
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
