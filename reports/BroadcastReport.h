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

/// Copies the server accepted on one day (local time).
struct DayFigures
{
    QDate day;
    long long sent = 0;
};

/// The members still to send, and when the account's sending plan lets the last of them go
/// (invalid when the plan does not hold them back, or nothing is left).
struct RestFigures
{
    long long remaining = 0;
    QDateTime goesBy; // UTC
    QString stamp;    // goesBy as the command line prints it, in the plan's zone
    QString text;     // "Finishes on Wed about 11:20", as the windows say it
};

namespace BroadcastReport {

ReportFigures figures(const EntryKey& entry);
/// The domains the entry sent most copies to, most first, at most limit of them.
QList<DomainFigures> byDomain(const EntryKey& entry, int limit = 10);
/// The copies sent per minute, in time order (minutes without copies left out).
QList<MinuteFigures> sentPerMinute(const EntryKey& entry);

/// The copies sent per day, in day order (days without copies left out).
QList<DayFigures> sentPerDay(const EntryKey& entry);
/// The members of the list not yet sent (nor suppressed), and when the plan of the entry's
/// account lets them go, the plan's waits counted, at now.
RestFigures rest(const EntryKey& entry, const QDateTime& now);
/// One line per day: "YYYY-MM-DD", TAB, copies.
QStringList dayLines(const QList<DayFigures>& days);

/// The command line's lines: "sent: N", "skipped: N", "refused: N", "bounced: N",
/// "complaints: N", "unsubscribed: N".
QStringList lines(const ReportFigures& figures);
/// One line per domain: domain, TAB, sent, TAB, bounced, TAB, complaints.
QStringList domainLines(const QList<DomainFigures>& domains);

} // namespace BroadcastReport
} // namespace corvane
