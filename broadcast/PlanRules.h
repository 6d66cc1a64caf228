#pragma once

#include "broadcast/SendingPlan.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <vector>

namespace corvane {

/// What holds a copy back.
enum class PlanHold {
    None,       // it may go now
    MinuteRate, // the copies of the last minute
    HourRate,   // the copies of the last hour
    DailyQuota, // the recipients of the last 24 hours
    WarmUp,     // today's cap of the warm-up
    Window,     // outside the sending window
    Domain,     // the copies to the member's domain in the last minute
    Refusal,    // the server said the account's quota or rate is used (see SenderRefusal)
};

/// The answer to "may a copy go now, and if not, until when": until is the first moment at
/// which every rule of the plan lets it go, hold the rule that set that moment and limit its
/// figure (the quota, the cap, the rate).
struct PlanVerdict
{
    PlanHold hold = PlanHold::None;
    QDateTime until; // UTC; invalid when hold is None
    long long limit = 0;

    bool allows() const { return hold == PlanHold::None; }
};

/// The times at which the account's copies went out, for the rules to count: every copy of
/// the last 24 hours, and those of the member's receiving domain within the last minute; each
/// in milliseconds since 1970 (UTC), oldest first.
struct PlanHistory
{
    std::vector<qint64> sent;
    std::vector<qint64> domainSent;
};

/// The arithmetic of a sending plan, on a time given by the caller (an injected clock):
/// nothing here reads the time or the database, so one history and one moment always give
/// the same answer.
namespace PlanRules {

/// Whether a copy may go at now, given what went out before; when not, the first moment it
/// may (a moment at which no rule holds it back, supposing nothing else goes out meanwhile).
PlanVerdict check(const SendingPlan& plan, const PlanHistory& history, const QDateTime& now);

/// When the last of remaining more copies will have gone, when each goes as soon as the plan
/// allows and at least gapMs after the one before (the run's own pace; 0 when not known). The
/// waits of the plan are counted; the rate per domain is not (it holds back single domains).
QDateTime finishTime(const SendingPlan& plan, PlanHistory history, const QDateTime& now,
                     long long remaining, qint64 gapMs);
/// "Finishes on Wed about 11:20", in the plan's zone (as momentText).
QString finishText(const SendingPlan& plan, const QDateTime& finish, const QDateTime& now);

/// The most copies of the 24 hours before now: the quota or, during the warm-up, the day's cap
/// when it is smaller; 0 when neither limits it.
long long dailyLimit(const SendingPlan& plan, const QDateTime& now);
/// The warm-up's cap for the plan's zone's day of now; 0 when no warm-up holds that day.
long long warmupCap(const SendingPlan& plan, const QDateTime& now);
/// The plan's zone (the system's when it names none).
QTimeZone zoneOf(const SendingPlan& plan);

/// "Waiting: the daily quota of Microsoft 365 (10,000) is used; sending resumes on Tue 09:14",
/// the until time shown in the plan's zone (as momentText).
QString waitingText(const SendingPlan& plan, const PlanVerdict& verdict, const QDateTime& now);
/// "Tue 09:14" (within a week of now) or "2027-02-01 09:14": when, in the plan's zone.
QString momentText(const SendingPlan& plan, const QDateTime& when, const QDateTime& now);
/// "2027-02-01 09:14:00 Europe/Paris": the machine-readable form the command line prints.
QString stampText(const SendingPlan& plan, const QDateTime& when);

} // namespace PlanRules
} // namespace corvane
