#pragma once

#include "transport/SmtpServerSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

/// The largest message a mail server takes, as it says in its answer to EHLO (RFC 1870 SIZE).
namespace SmtpSizeLimit {

/// The limit the log lines of a session's dialogue show ("< 250-SIZE 10240000"); none when
/// the server gave no limit (or SIZE 0: no fixed limit).
std::optional<qint64> fromDialogue(const QStringList& lines);

/// Connects to the server as a run would (TLS, login), reads its limit and leaves; sends
/// nothing. None when the server gives none or cannot be reached within timeoutSeconds; then
/// problem (when given) says why.
std::optional<qint64> ask(SmtpServerSettings settings, int timeoutSeconds,
                          QString* problem = nullptr);

} // namespace SmtpSizeLimit
} // namespace corvane
