#include "transport/SmtpLogLines.h"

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
