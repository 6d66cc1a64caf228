#pragma once

#include "delivery/SmtpResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corvane {

/// Turns the raw dialogue with the server into log lines with the login hidden, and keeps
/// track of the last command and reply (to tell which step a server refused).
/// Lines read "> command" (sent), "< reply" (received) or "* note" (libcurl's own notes).
/// Hidden: the argument of AUTH and every line the client sends in answer to a 334 challenge.
class SmtpTranscript
{
public:
    enum class Direction { Note, FromServer, ToServer };

    /// The log lines for one piece of the dialogue (split at line ends, empty lines dropped).
    QStringList lines(Direction direction, const QByteArray& data);

    /// A secret that must never appear in a line (the password): replaced by "****" wherever
    /// it shows up, as a last guard.
    void setSecret(const QString& secret) { m_secret = secret; }

    /// Starts the bookkeeping of a new operation (the masking state is kept).
    void beginOperation();

    SmtpResult::CurlOutcome::Command lastCommand() const { return m_lastCommand; }
    int lastReplyCode() const { return m_lastReplyCode; }
    /// The last reply's text, its lines joined by spaces ("550 5.4.5 Daily user sending …").
    const QString& lastReplyText() const { return m_lastReplyText; }
    bool authSent() const { return m_authSent; }

    static constexpr const char* Mask = "****";

private:
    QString maskedCommand(const QString& line);
    void noteReply(const QString& line);

    QString m_secret;
    bool m_challengeOpen = false;
    bool m_quitting = false;
    SmtpResult::CurlOutcome::Command m_lastCommand = SmtpResult::CurlOutcome::Command::None;
    int m_lastReplyCode = 0;
    QString m_lastReplyText;
    bool m_replyContinues = false; // the last line received was one of several ("250-…")
    bool m_authSent = false;
};

} // namespace corvane
