#include "transport/PasswordRefusal.h"

#include <QRegularExpression>

namespace corvane::PasswordRefusal {

std::optional<QString> messageFor(const QString& transcriptLine)
{
    static const QRegularExpression microsoft(
        QStringLiteral("^<\\s*(535[ -]5\\.7\\.139|550[ -]5\\.7\\.30)\\b"));
    static const QRegularExpression google(QStringLiteral("^<\\s*534[ -]5\\.7\\.9\\b"));
    const QString line = transcriptLine.trimmed();
    QString provider;
    if (microsoft.match(line).hasMatch())
        provider = QStringLiteral("Microsoft");
    else if (google.match(line).hasMatch())
        provider = QStringLiteral("Google");
    else
        return std::nullopt;
    return QStringLiteral("This server no longer accepts passwords. Use Sign in with %1 in the "
                          "account's settings.")
        .arg(provider);
}

} // namespace corvane::PasswordRefusal
