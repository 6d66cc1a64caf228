#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

/// One complete reply of an SMTP server: its code and the text of every line (without the code
/// and the separator), as RFC 5321 frames them.
struct SmtpReply
{
    int code = 0;
    QList<QByteArray> lines;

    /// The reply as one line: "550 5.1.1 No such user", multi-line replies joined by blanks.
    QString text() const;
    bool isPositive() const { return code >= 200 && code < 400; }
};

/// Cuts the bytes a server sends into replies, however they arrive: a reply split across
/// reads, a multi-line reply byte by byte, several replies in one read (pipelining). A line is
/// "NNN-text" while more follow and "NNN text" (or "NNN") at the end; anything else, or a
/// continuation with another code, makes the stream malformed.
class SmtpReplyReader
{
public:
    /// Takes bytes as they came from the socket.
    void feed(const QByteArray& bytes);
    /// The next complete reply, or nothing while none is complete (or the stream is malformed).
    std::optional<SmtpReply> next();
    /// True once a line was not a reply line; nothing after it is read.
    bool malformed() const { return m_malformed; }
    /// The raw lines of the replies handed out by next() since the last call (for the log).
    QList<QByteArray> takeRawLines();
    void clear();

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    SmtpReply m_partial;
    bool m_malformed = false;
    QList<QByteArray> m_raw;
};

} // namespace corvane
