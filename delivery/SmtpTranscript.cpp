#include "delivery/SmtpTranscript.h"

namespace corvane {
namespace {

using Command = SmtpResult::CurlOutcome::Command;

Command commandOf(const QString& verb)
{
    if (verb == QLatin1String("EHLO") || verb == QLatin1String("HELO"))
        return Command::Ehlo;
    if (verb == QLatin1String("STARTTLS"))
        return Command::StartTls;
    if (verb == QLatin1String("AUTH"))
        return Command::Auth;
    if (verb == QLatin1String("MAIL"))
        return Command::Mail;
    if (verb == QLatin1String("RCPT"))
        return Command::Rcpt;
    if (verb == QLatin1String("DATA"))
        return Command::Data;
    return Command::Other;
}

// libcurl's note of each TLS record ("TLSv1.3 (OUT), TLS handshake, Client hello (1):") says
// nothing a user can act on and would push the dialogue out of the window's log.
bool isHandshakeRecord(const QString& line)
{
    const QString text = line.trimmed();
    return (text.startsWith(QLatin1String("TLSv")) || text.startsWith(QLatin1String("SSLv"))) &&
           (text.contains(QLatin1String(" (IN), ")) || text.contains(QLatin1String(" (OUT), ")));
}

} // namespace

void SmtpTranscript::beginOperation()
{
    m_quitting = false;
    m_lastCommand = Command::None;
    m_lastReplyCode = 0;
    m_lastReplyText.clear();
    m_replyContinues = false;
    m_authSent = false;
}

QStringList SmtpTranscript::lines(Direction direction, const QByteArray& data)
{
    QStringList out;
    // Cut at line ends before decoding (a line end is never part of a UTF-8 sequence): most
    // pieces are one line, and each message brings a dozen of them.
    for (qsizetype start = 0; start < data.size();) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        const qsizetype stop = end > start && data[end - 1] == '\r' ? end - 1 : end;
        const QString line = QString::fromUtf8(data.constData() + start, stop - start);
        start = end + 1;
        if (QStringView(line).trimmed().isEmpty())
            continue;
        QString shown;
        switch (direction) {
        case Direction::ToServer:
            shown = QStringLiteral("> ") + maskedCommand(line);
            break;
        case Direction::FromServer:
            noteReply(line);
            shown = QStringLiteral("< ") + line;
            break;
        case Direction::Note:
            if (isHandshakeRecord(line))
                continue;
            shown = QStringLiteral("* ") + line;
            break;
        }
        if (m_secret.size() >= 3)
            shown.replace(m_secret, QLatin1String(Mask));
        out << shown;
    }
    return out;
}

QString SmtpTranscript::maskedCommand(const QString& line)
{
    if (m_challengeOpen) {
        m_challengeOpen = false; // one answer per challenge; the next 334 opens another
        return QLatin1String(Mask);
    }
    const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
    if (verb == QLatin1String("QUIT")) {
        m_quitting = true; // a closing connection must not hide the step that failed
        return line;
    }
    m_lastCommand = commandOf(verb);
    if (m_lastCommand == Command::Auth) {
        m_authSent = true;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return words.size() > 2
                   ? words[0] + QLatin1Char(' ') + words[1] + QLatin1Char(' ') + QLatin1String(Mask)
                   : line;
    }
    return line;
}

void SmtpTranscript::noteReply(const QString& line)
{
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    if (!ok || m_quitting)
        return;
    // The lines of one reply ("550-5.7.708 …", "550 5.7.708 …") make one text.
    if (m_replyContinues && code == m_lastReplyCode)
        m_lastReplyText += QLatin1Char(' ') + line.mid(4);
    else
        m_lastReplyText = line;
    m_replyContinues = line.size() > 3 && line.at(3) == QLatin1Char('-');
    m_lastReplyCode = code;
    m_challengeOpen = code == 334;
    if (code == 354)
        m_lastCommand = Command::EndOfData; // the next reply answers the end of the message
    else if (m_lastCommand == Command::None)
        m_lastCommand = Command::Greeting;
}

} // namespace corvane
