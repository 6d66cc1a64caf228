#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

/// The delivery log shown by the broadcast status window: newest line first, at most 31 lines
/// (the 30 newest and the very first line of the session).
class SmtpLogLines
{
public:
    static constexpr int MaxLines = 31;

    /// text as one line of the log: the parts between CR LF pairs joined by one space (none
    /// added where a part already ends or begins with one, or is empty), any other control
    /// character shown escaped (\x1b, \n).
    static QString oneLine(const QString& text);

    /// Puts text as oneLine on top; once the list holds 32
    /// lines the line at index 30 is dropped, so the first line of the session stays at the
    /// bottom. Returns the line as added.
    QString AddLogLine(const QString& text);

    /// Index of the line dropped by the last AddLogLine, or -1 when none was (so a list widget
    /// can mirror the change: insert at 0, then remove that row).
    int lastRemovedIndex() const { return m_lastRemoved; }

    const QStringList& lines() const { return m_lines; }
    void clear()
    {
        m_lines.clear();
        m_lastRemoved = -1;
    }

private:
    QStringList m_lines;
    int m_lastRemoved = -1;
};

} // namespace corvane
