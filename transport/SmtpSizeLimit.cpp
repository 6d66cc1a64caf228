#include "transport/SmtpSizeLimit.h"

#include "transport/SmtpResult.h"
#include "transport/SmtpSession.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvane::SmtpSizeLimit {

std::optional<qint64> fromDialogue(const QStringList& lines)
{
    static const QRegularExpression size(QStringLiteral("^<\\s*250[- ]SIZE(?:\\s+(\\d+))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::optional<qint64> limit;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = size.match(line.trimmed());
        if (match.hasMatch()) {
            const qint64 value = match.captured(1).toLongLong();
            limit = value > 0 ? std::optional<qint64>(value) : std::nullopt;
        }
    }
    return limit;
}

std::optional<qint64> ask(SmtpServerSettings settings, int timeoutSeconds, QString* problem)
{
    if (settings.timeoutSeconds <= 0 || settings.timeoutSeconds > timeoutSeconds)
        settings.timeoutSeconds = timeoutSeconds;
    SmtpSession session;
    QStringList lines;
    QObject::connect(
        &session, &SmtpSession::ConnectLog, &session,
        [&lines](const QString& text, int) { lines << text.split(QLatin1Char('\n')); });
    const int code = session.connectTo(settings);
    session.closeConnection();
    if (code != SmtpResult::Ok) {
        if (problem)
            *problem = SmtpResult::connectLogLine(code).value_or(
                QStringLiteral("the server could not be reached (result %1)").arg(code));
        return std::nullopt;
    }
    return fromDialogue(lines);
}

} // namespace corvane::SmtpSizeLimit
