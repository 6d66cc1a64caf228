/*
 * Stores the sending policy in one row and converts its parts to and from text: pauses as a
 * comma-separated list, the refusal choice as a word. The same parsers serve both directions of
 * storage, but with different strictness. read tolerates bad stored values by clamping them or
 * keeping the defaults, while save throws before it writes anything.
 */
#include "broadcast/SendingPolicy.h"

#include "broadcast/BroadcastSql.h"
#include "core/Error.h"
#include "datastore/Statement.h"

#include <QStringList>

#include <algorithm>

namespace corvane::SendingPolicyService {
namespace {

constexpr int MaxPauses = 10;
constexpr int MaxPauseSeconds = 86400;

} // namespace

// Works on a local list and assigns pauses only on success, so a failed call leaves the caller's
// list untouched. "30, 120" gives 30 and 120; "30,,120" fails on its empty middle part.
bool parsePauses(const QString& text, QList<int>& pauses)
{
    QList<int> parsed;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        for (const QString& part : trimmed.split(QLatin1Char(','))) {
            const QString number = part.trimmed();
            bool ok = !number.isEmpty();
            // isDigit also accepts digits of other scripts, so the code point is limited to ASCII
            // as well. A minus sign fails here too, which rules out negative pauses.
            for (const QChar c : number)
                ok = ok && c.isDigit() && c.unicode() < 128;
            // toInt resets ok, so a run of digits too long for an int is refused as well.
            const int seconds = ok ? number.toInt(&ok) : 0;
            if (!ok || seconds > MaxPauseSeconds)
                return false;
            parsed << seconds;
        }
    }
    if (parsed.size() > MaxPauses)
        return false;
    pauses = parsed;
    return true;
}

QString pausesText(const QList<int>& pauses)
{
    QStringList parts;
    for (const int seconds : pauses)
        parts << QString::number(seconds);
    return parts.join(QLatin1Char(','));
}

bool parseOnRefusal(const QString& word, bool& skipRefused)
{
    if (word == QLatin1String("stop"))
        skipRefused = false;
    else if (word == QLatin1String("skip"))
        skipRefused = true;
    else
        return false;
    return true;
}

QString onRefusalWord(bool skipRefused)
{
    return skipRefused ? QStringLiteral("skip") : QStringLiteral("stop");
}

SendingPolicy read()
{
    SendingPolicy policy;
    Statement row = BroadcastSql::prepare(QStringLiteral(
        "SELECT Connections, RetryPauses, OnRefusal FROM SendingPolicy ORDER BY rowid LIMIT 1"));
    if (!row.step())
        return policy;
    // A stored 0 becomes 1 and a stored 25 becomes 10.
    policy.connections = std::clamp(int(row.integer(0)), 1, SendingPolicy::MaxConnections);
    QList<int> pauses;
    // Null and empty differ: null keeps the default pauses, while empty text parses to an empty
    // list, meaning no retries. Text that does not parse also keeps the defaults.
    if (!row.isNull(1) && parsePauses(row.text(1), pauses))
        policy.retryPauses = pauses;
    bool skip = false;
    if (parseOnRefusal(row.text(2), skip))
        policy.skipRefused = skip;
    return policy;
}

void save(const SendingPolicy& policy)
{
    if (policy.connections < 1 || policy.connections > SendingPolicy::MaxConnections)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The number of connections must be 1 to %1.")
                        .arg(SendingPolicy::MaxConnections));
    QList<int> checked;
    // Writing the list out and parsing it back applies the limits on count, sign and size without
    // stating them twice; the parsed copy is not used further.
    if (!parsePauses(pausesText(policy.retryPauses), checked))
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The pauses before a retry must be at most %1 numbers of "
                                   "seconds, each at most %2.")
                        .arg(MaxPauses)
                        .arg(MaxPauseSeconds));
    const QVariantList values = {policy.connections, pausesText(policy.retryPauses),
                                 onRefusalWord(policy.skipRefused)};
    BroadcastSql::atomically([&] {
        const long long changed = BroadcastSql::run(
            QStringLiteral("UPDATE SendingPolicy SET Connections=?, RetryPauses=?, OnRefusal=? "
                           "WHERE rowid=(SELECT min(rowid) FROM SendingPolicy)"),
            values);
        // No row was updated, so the table is empty and the first row is inserted.
        if (changed == 0)
            BroadcastSql::run(QStringLiteral("INSERT INTO SendingPolicy (Connections, "
                                             "RetryPauses, OnRefusal) VALUES (?, ?, ?)"),
                              values);
    });
}

} // namespace corvane::SendingPolicyService
