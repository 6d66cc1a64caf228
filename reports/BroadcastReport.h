#pragma once

#include "broadcast/EntryService.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// What became of a broadcast entry, over all its runs: from the runs themselves (sent,
/// skipped, refused, retried) and, joined by the entry's group and the addresses it sent to,
/// from returns processing and unsubscribe requests. Bounces, complaints and unsubscribes count
/// addresses, each once.
struct ReportFigures
{
    long long sent = 0;
    long long skipped = 0;
    long long refused = 0;
    long long retried = 0;
    long long hardBounces = 0;
    long long softBounces = 0;
    long long bounced = 0; // addresses with a hard or a soft bounce
    long long complaints = 0;
    long long unsubscribed = 0;
    QDateTime first; // the first and last event of the runs (invalid when none)
    QDateTime last;
};

/// The same per recipient domain.
struct DomainFigures
{
    QString domain;
    long long sent = 0;
    long long refused = 0;
    long long bounced = 0;
    long long complaints = 0;
};

/// Copies the server accepted in one minute of a run (local time).
struct MinuteFigures
{
    QDateTime minute;
    long long sent = 0;
};

namespace BroadcastReport {

ReportFigures figures(const EntryKey& entry);
/// The domains the entry sent most copies to, most first, at most limit of them.
QList<DomainFigures> byDomain(const EntryKey& entry, int limit = 10);
/// The copies sent per minute, in time order (minutes without copies left out).
QList<MinuteFigures> sentPerMinute(const EntryKey& entry);

/// The command line's lines: "sent: N", "skipped: N", "refused: N", "bounced: N",
/// "complaints: N", "unsubscribed: N".
QStringList lines(const ReportFigures& figures);
/// One line per domain: domain, TAB, sent, TAB, bounced, TAB, complaints.
QStringList domainLines(const QList<DomainFigures>& domains);

} // namespace BroadcastReport
} // namespace corvane
