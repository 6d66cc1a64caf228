#pragma once

#include <QList>
#include <QString>

namespace corvane {

/// What a broadcast does beyond pacing: how many connections send side by side, how long it
/// waits before each retry of a member that met a temporary failure, and what a permanent
/// refusal of a recipient does. The one row of SendingPolicy; every value defaults to the
/// behaviour of a single connection that stops at a refusal.
struct SendingPolicy
{
    static constexpr int MaxConnections = 10;

    int connections = 1;                  // 1 to MaxConnections
    QList<int> retryPauses{30, 120, 600}; // seconds before the first, second, … retry
    bool skipRefused = false;             // a refused recipient is suppressed and skipped

    bool operator==(const SendingPolicy&) const = default;
};

namespace SendingPolicyService {

/// The stored policy (the defaults when no row is stored).
SendingPolicy read();
/// Stores the policy in the one row of SendingPolicy. Throws Error for values out of range.
void save(const SendingPolicy& policy);

/// The pauses as typed: "30,120,600" (seconds, comma separated, spaces allowed; at most ten;
/// each 0 to 86400). False for anything else; an empty text is no retry at all.
bool parsePauses(const QString& text, QList<int>& pauses);
/// The text of pauses, as parsePauses reads it.
QString pausesText(const QList<int>& pauses);
/// The word of the refusal choice: "stop" or "skip"; false for any other word.
bool parseOnRefusal(const QString& word, bool& skipRefused);
QString onRefusalWord(bool skipRefused);

} // namespace SendingPolicyService
} // namespace corvane
