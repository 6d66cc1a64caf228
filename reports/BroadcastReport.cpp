/*
 * Works out the report of one broadcast entry from the stored rows each time it is asked. Events
 * of the run carry the full entry key and are counted directly, while returns carry only the group
 * and are tied to the entry through the addresses in sendlist. rest() looks ahead instead,
 * combining the unsent addresses with the limits of the account's sending plan. The remaining
 * functions turn the resulting figures into text lines.
 */
#include "reports/BroadcastReport.h"

#include "broadcast/BroadcastSql.h"
#include "broadcast/PlanLedger.h"
#include "broadcast/PlanRules.h"
#include "broadcast/SendingPlan.h"
#include "datastore/Statement.h"

#include <QHash>

#include <algorithm>

namespace corvane::BroadcastReport {
namespace {

// The order fixes the meaning of the numbered parameters in the queries here: ?1 is the group, ?2
// the list and ?3 the message.
QVariantList keyOf(const EntryKey& entry)
{
    return {entry.group, entry.list, entry.message};
}

// Returns and unsubscribe requests of the group for addresses this entry sent to.
const QString ReturnsOfEntry =
    QStringLiteral("r.BroadGroup=?1 AND r.List_ID='' AND EXISTS (SELECT 1 FROM sendlist s WHERE "
                   "s.broadgroup=?1 AND s.list_id=?2 AND s.message=?3 AND s.emailadd=r.EmailAdd)");

long long countOf(const QString& sql, const EntryKey& entry)
{
    return BroadcastSql::count(sql, keyOf(entry));
}

// An unreadable or empty text gives an invalid time, which is passed on as it is; an entry without
// events therefore has invalid first and last times.
QDateTime fromUtc(const QString& text)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    return when.isValid() ? when.toLocalTime() : when;
}

} // namespace

ReportFigures figures(const EntryKey& entry)
{
    ReportFigures figures;
    // Yields one row for each kind, with its count and its earliest and latest time. A kind not
    // named below adds to no count but still widens the time span.
    Statement kinds = BroadcastSql::prepare(
        QStringLiteral("SELECT Kind, count(*), min([Date]), max([Date]) FROM BroadcastEvent "
                       "WHERE BroadGroup=?1 AND List_ID=?2 AND Message=?3 GROUP BY Kind"),
        keyOf(entry));
    QString first, last;
    while (kinds.step()) {
        const QString kind = kinds.text(0);
        const long long count = kinds.integer(1);
        if (kind == QLatin1String("sent"))
            figures.sent = count;
        else if (kind == QLatin1String("skipped"))
            figures.skipped = count;
        else if (kind == QLatin1String("refused"))
            figures.refused = count;
        else if (kind == QLatin1String("retried"))
            figures.retried = count;
        // Times are compared as text, which works because they share one UTC layout. The empty
        // start value sorts before any time, so the minimum needs the isEmpty() test while the
        // maximum does not.
        if (first.isEmpty() || kinds.text(2) < first)
            first = kinds.text(2);
        last = std::max(last, kinds.text(3));
    }
    figures.first = fromUtc(first);
    figures.last = fromUtc(last);

    // %1 takes the condition that ties a return to the entry and %2 the quoted kinds. Counting
    // distinct lower-cased addresses means that one address with three returns counts once.
    const QString addressesWith = QStringLiteral("SELECT count(DISTINCT lower(r.EmailAdd)) FROM "
                                                 "BroadcastEvent r WHERE %1 AND r.Kind IN (%2)");
    figures.hardBounces = countOf(addressesWith.arg(ReturnsOfEntry, "'hard'"), entry);
    figures.softBounces = countOf(addressesWith.arg(ReturnsOfEntry, "'soft'"), entry);
    // Queried separately because the hard and soft figures cannot simply be added: an address with
    // one soft and one hard return counts in both of them but only once here.
    figures.bounced = countOf(addressesWith.arg(ReturnsOfEntry, "'hard', 'soft'"), entry);
    figures.complaints = countOf(addressesWith.arg(ReturnsOfEntry, "'complaint'"), entry);
    // Unsubscribes reach the suppression list from the endpoint and from returns; each address
    // of the group counts once whichever way it came.
    figures.unsubscribed = countOf(
        QStringLiteral("SELECT count(*) FROM (SELECT lower(r.EmailAdd) FROM BroadcastEvent r WHERE "
                       "%1 AND r.Kind='unsubscribed' UNION SELECT lower(r.EmailAdd) FROM "
                       "Suppression r "
                       "WHERE r.Reason='unsubscribed' AND r.BroadGroup=?1 AND EXISTS (SELECT 1 "
                       "FROM sendlist s WHERE s.broadgroup=?1 AND s.list_id=?2 AND s.message=?3 "
                       "AND s.emailadd=r.EmailAdd)) AS unsubscribed")
            .arg(ReturnsOfEntry),
        entry);
    return figures;
}

// Runs two queries: the first chooses and orders the domains by copies sent, the second fills in
// their bounces and complaints.
QList<DomainFigures> byDomain(const EntryKey& entry, int limit)
{
    QList<DomainFigures> domains;
    // Maps a domain to its position in the list. The positions stay right because the list is only
    // appended to and never reordered.
    QHash<QString, qsizetype> index;
    // Domains with equal copies are ordered by name, so the choice under the limit is repeatable.
    // A limit of 0 or less is raised to 1.
    Statement runs = BroadcastSql::prepare(
        QStringLiteral("SELECT Domain, sum(CASE WHEN Kind='sent' THEN 1 ELSE 0 END) AS copies, "
                       "sum(CASE WHEN Kind='refused' THEN 1 ELSE 0 END) FROM BroadcastEvent "
                       "WHERE BroadGroup=?1 AND List_ID=?2 AND Message=?3 AND Kind IN ('sent', "
                       "'refused') GROUP BY Domain ORDER BY copies DESC, Domain LIMIT %1")
            .arg(std::max(1, limit)),
        keyOf(entry));
    while (runs.step()) {
        index.insert(runs.text(0), domains.size());
        // Bounces and complaints start at 0 and stay there for a domain the second query does not
        // return.
        domains.append({runs.text(0), runs.integer(1), runs.integer(2), 0, 0});
    }
    // A CASE without ELSE gives NULL for other kinds, and count() skips NULL, so each column
    // counts only the addresses of its own kinds.
    Statement returns = BroadcastSql::prepare(
        QStringLiteral(
            "SELECT r.Domain, count(DISTINCT CASE WHEN r.Kind IN ('hard', 'soft') "
            "THEN lower(r.EmailAdd) END), count(DISTINCT CASE WHEN r.Kind='complaint' THEN "
            "lower(r.EmailAdd) END) FROM BroadcastEvent r WHERE %1 GROUP BY r.Domain")
            .arg(ReturnsOfEntry),
        keyOf(entry));
    while (returns.step()) {
        const auto found = index.constFind(returns.text(0));
        // The second query has no limit, so it can return domains that the first one cut off;
        // these are left out.
        if (found == index.constEnd())
            continue;
        domains[*found].bounced = returns.integer(1);
        domains[*found].complaints = returns.integer(2);
    }
    return domains;
}

QList<MinuteFigures> sentPerMinute(const EntryKey& entry)
{
    QList<MinuteFigures> minutes;
    // The first 16 characters of the time reach as far as the minute, so grouping by them counts
    // copies per UTC minute. A minute in which nothing was sent has no row.
    Statement rows = BroadcastSql::prepare(
        QStringLiteral("SELECT substr([Date], 1, 16) AS minute, count(*) FROM BroadcastEvent "
                       "WHERE BroadGroup=?1 AND List_ID=?2 AND Message=?3 AND Kind='sent' "
                       "GROUP BY minute ORDER BY minute"),
        keyOf(entry));
    // The seconds and the "Z" cut off by substr are put back, so that fromUtc reads the text as
    // UTC and not as local time.
    while (rows.step())
        minutes.append({fromUtc(rows.text(0) + QStringLiteral(":00Z")), rows.integer(1)});
    return minutes;
}

// Days are summed from minutes instead of being grouped in SQL, because the stored dates are UTC
// and the report's days are local: a copy sent at 23:30 UTC belongs to the next day where the
// clock is two hours ahead.
QList<DayFigures> sentPerDay(const EntryKey& entry)
{
    QList<DayFigures> days;
    for (const MinuteFigures& minute : sentPerMinute(entry)) {
        const QDate day = minute.minute.toLocalTime().date();
        // Comparing with the last day alone is enough, since the minutes arrive in ascending
        // order.
        if (days.isEmpty() || days.back().day != day)
            days.append({day, 0});
        days.back().sent += minute.sent;
    }
    return days;
}

RestFigures rest(const EntryKey& entry, const QDateTime& now)
{
    RestFigures figures;
    // Counts the list's non-empty addresses that have no sendlist row for this entry and are not
    // suppressed. Suppression is matched on the case-folded address, sendlist on the address as
    // stored.
    figures.remaining = BroadcastSql::count(
        QStringLiteral("SELECT count(*) FROM Emails e WHERE e.List_ID=?2 AND e.EmailAdd <> '' "
                       "AND NOT EXISTS (SELECT 1 FROM sendlist r WHERE r.broadgroup=?1 AND "
                       "r.list_id=?2 AND r.message=?3 AND r.emailadd=e.EmailAdd) AND NOT EXISTS "
                       "(SELECT 1 FROM Suppression s WHERE s.EmailKey=FoldCase(e.EmailAdd))"),
        keyOf(entry));
    BroadcastEntry row;
    // The entry is looked up only when something remains. On this return and the next, only the
    // remaining count is filled in and the finish time and its texts keep their defaults.
    if (figures.remaining == 0 || !EntryService::find(entry, row))
        return figures;
    const SendingPlan plan = SendingPlans::read(row.deliveryAccount);
    if (!plan.hasLimits())
        return figures;
    // One UTC instant serves the history, the finish time and its wording, so the three cannot
    // disagree about what "now" is.
    const QDateTime utc = now.toUTC();
    figures.goesBy = PlanRules::finishTime(
        plan, PlanLedger().history(row.deliveryAccount, QString(), utc), utc, figures.remaining, 0);
    figures.stamp = PlanRules::stampText(plan, figures.goesBy);
    figures.text = PlanRules::finishText(plan, figures.goesBy, utc);
    return figures;
}

QStringList dayLines(const QList<DayFigures>& days)
{
    QStringList lines;
    for (const DayFigures& day : days)
        lines << QStringLiteral("%1\t%2").arg(day.day.toString(Qt::ISODate)).arg(day.sent);
    return lines;
}

// Gives the main totals in a fixed order; retries, the split into hard and soft bounces and the
// first and last times are not listed.
QStringList lines(const ReportFigures& figures)
{
    return {QStringLiteral("sent: %1").arg(figures.sent),
            QStringLiteral("skipped: %1").arg(figures.skipped),
            QStringLiteral("refused: %1").arg(figures.refused),
            QStringLiteral("bounced: %1").arg(figures.bounced),
            QStringLiteral("complaints: %1").arg(figures.complaints),
            QStringLiteral("unsubscribed: %1").arg(figures.unsubscribed)};
}

// Columns are separated by tabs: domain, sent, bounced, complaints. The refusals that byDomain
// also counts are not part of the line.
QStringList domainLines(const QList<DomainFigures>& domains)
{
    QStringList lines;
    for (const DomainFigures& domain : domains)
        lines << QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(domain.domain)
                     .arg(domain.sent)
                     .arg(domain.bounced)
                     .arg(domain.complaints);
    return lines;
}

} // namespace corvane::BroadcastReport
