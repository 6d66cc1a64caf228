#include "run/SenderRefusal.h"

namespace corvane::SenderRefusals {
namespace {

using Kind = SenderRefusal::Kind;

// The providers' answers that are about the sender. A row matches a reply with its code (0:
// any), that holds its enhanced status code and, where the status alone also means something
// else, a phrase of the text (letter case ignored).
struct Row
{
    int code;
    const char* status;
    const char* phrase;
    Kind kind;
};

const Row Rows[] = {
    // Google: "550 5.4.5 Daily user sending quota exceeded."
    {550, "5.4.5", "quota", Kind::Quota},
    // Microsoft 365: the mailbox's recipients of the day are used.
    {554, "5.2.0", "SubmissionQuotaExceeded", Kind::Quota},
    // Google: "421 4.7.0 Try again later, closing connection. … rate limited"
    {421, "4.7.0", "rate limit", Kind::Rate},
    // Microsoft 365: too many connections of the mailbox at once.
    {432, "4.3.2", "thread limit", Kind::Rate},
    // Google, Microsoft: too many recipients in too short a time.
    {452, "4.5.3", "Too many recipients", Kind::Rate},
    // Microsoft 365: the sending IP or tenant is blocked for suspicious traffic.
    {550, "5.7.708", "", Kind::Blocked},
    // Microsoft: the account is blocked from sending (it sent spam).
    {550, "5.1.8", "bad outbound sender", Kind::Blocked},
    // Microsoft: the account or its domain is banned.
    {0, "5.7.511", "", Kind::Blocked},
};

// The enhanced status code stands right after the reply code: "550 5.4.5 …" or "550-5.4.5 …".
bool hasStatus(const QString& text, const QString& status)
{
    qsizetype from = 0;
    while ((from = text.indexOf(status, from)) >= 0) {
        const qsizetype end = from + status.size();
        const bool startsWord = from == 0 || !text.at(from - 1).isDigit();
        const bool endsWord = end == text.size() || !text.at(end).isDigit();
        if (startsWord && endsWord && (from == 0 || text.at(from - 1) != QLatin1Char('.')))
            return true;
        from = end;
    }
    return false;
}

} // namespace

SenderRefusal classify(int replyCode, const QString& replyText)
{
    for (const Row& row : Rows) {
        if (row.code != 0 && row.code != replyCode)
            continue;
        if (!hasStatus(replyText, QLatin1String(row.status)))
            continue;
        if (*row.phrase && !replyText.contains(QLatin1String(row.phrase), Qt::CaseInsensitive))
            continue;
        return {row.kind};
    }
    return {};
}

int fallbackWaitSeconds(SenderRefusal::Kind kind)
{
    switch (kind) {
    case Kind::Quota:
        return 3600;
    case Kind::Rate:
        return 60;
    case Kind::None:
    case Kind::Blocked:
        return 0;
    }
    return 0;
}

QString blockedMessage(const QString& account, const QString& replyText)
{
    return QStringLiteral("The account %1 is blocked by its server, which refuses to send for "
                          "it: %2")
        .arg(account, replyText.simplified());
}

} // namespace corvane::SenderRefusals
